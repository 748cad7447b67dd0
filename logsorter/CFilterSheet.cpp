/*
 * Joins the two filter pages into one sheet and turns their members into a FilterSettings for the
 * document. Prepare resets the range page before a showing, exchanges bring the controls into the
 * members, and OnApplyNow hands the result to ApplyFilter while the sheet stays open.
 */
#include "logsorter/CFilterSheet.h"

#include "logsorter/CSortavoDoc.h"
#include "logsorter/CTraceEntry.h"
#include "platform/afx/Prompts.h"

#include <exception>

namespace mor::logsorter {

CFilterSheet::CFilterSheet(CSortavoDoc* pDoc) : CPropertySheet("Filter"), m_pDoc(pDoc) {
    AddPage(&m_text);
    AddPage(&m_range);
    MapCommandFn(ID_APPLY_NOW, BN_CLICKED, [this] { OnApplyNow(); });
}

void CFilterSheet::Prepare(bool selectionAvailable) {
    m_range.SetSelectionAvailable(selectionAvailable ? TRUE : FALSE);
    // 1 is the Selection button and 0 is No Range. The user name is not reset, so it carries over.
    m_range.m_nRangeChoice = selectionAvailable ? 1 : 0;
    m_range.m_nSource = 0;
    m_range.m_nFromLine = 0;
    m_range.m_nToLine = 0;
}

FilterSettings CFilterSheet::Values() const {
    FilterSettings v;
    v.m_bNoWordFilter = m_text.m_bNoWordFilter != 0;
    v.m_bAlarm = m_text.m_bAlarm != 0;
    v.m_bAccess = m_text.m_bAccess != 0;
    v.m_bMemo = m_text.m_bMemo != 0;
    v.m_bCapture = m_text.m_bCapture != 0;
    v.m_strWords = m_text.m_strWords;
    v.m_bCaseSensitive = m_text.m_bCaseSensitive != 0;
    v.m_nOperation = m_text.m_nOperation;
    v.m_nRangeChoice = m_range.m_nRangeChoice;
    v.m_nFromLine = m_range.m_nFromLine;
    v.m_nToLine = m_range.m_nToLine;
    v.m_strUserName = m_range.m_strUserName;
    v.m_nSource = m_range.m_nSource;
    return v;
}

void CFilterSheet::OnApplyNow() {
    try {
        CPropertyPage* page = GetActivePage();
        // Only the active page is exchanged here; the other one contributes its members as they
        // stand. A failed exchange returns before the filter is applied, and both pages keep their
        // modified marks.
        if (page && !page->UpdateData(TRUE)) {
            return;
        }
        if (m_pDoc) {
            m_pDoc->ApplyFilter(Values());
        }
        m_text.SetModified(FALSE);
        m_range.SetModified(FALSE);
    } catch (const std::exception&) {
        AfxMessageBox(kApplyFailedMessage, MB_OK);
        CTraceEntry trace(kApplyFailedMessage);
    }
}

} // namespace mor::logsorter
