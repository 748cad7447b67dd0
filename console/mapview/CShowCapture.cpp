#include "console/mapview/CShowCapture.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/CLogEntry.h"
#include "platform/afx/DC.h"
#include "platform/imaging/Picture.h"

void CShowCapture::OnInitialUpdate() {
    CMemoView::OnInitialUpdate();
    // The view paints a picture; the report's text has no place here.
    GetEditCtrl().ShowWindow(SW_HIDE);
}

void CShowCapture::OnDraw(CDC* pDC) {
    const auto* doc = dynamic_cast<const CLocatorDoc*>(GetDocument());
    if (!pDC || !doc || doc->m_nDisplayKind != kStoredStill) {
        return;
    }
    // Loaded for each paint and let go after it: the file may change between paints.
    mor::imaging::Picture still;
    if (!m_notice.Load(still, doc->m_strCaptureFile,
                       [](const std::string& line) { CLogEntry{line}; })) {
        return;
    }
    CRect client;
    GetClientRect(&client);
    still.SetDisplayRect(client);
    still.Draw(*pDC);
}
