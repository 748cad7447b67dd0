/*
 * Runs the two-page wizard that creates or edits a universal multiplexer. The function names and
 * the caption are registered as strings once and then looked up by id. The sheet works through a
 * reference to the caller's holder, and both pages reach the object and the document through the
 * sheet. RunUnivMuxSheet owns that holder, and hands the object on or drops it according to how
 * the wizard ends.
 */
#include "console/dialogs/univmux/CUnivMuxSheet.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CUnivMux.h"
#include "platform/afx/Resources.h"

#include <mutex>

namespace {

constexpr const char* kNewMuxName = "Universal Mux";

struct NamedFunction {
    UINT id;
    const char* name;
};
// The menu page loads these names by walking the ids from first to last, and FunctionCode reads
// the code of a new entry out of the brackets, so changing a name can change that code.
constexpr NamedFunction kFunctionNames[] = {
    {350, "Live (11H)"},
    {351, "Up (16H)"},
    {352, "Zoom (15H)"},
    {353, "Tape (14H)"},
    {354, "Down (17H)"},
    {355, "Left (18H)"},
    {356, "Right (19H)"},
    {357, "Sequence (13H)"},
    {358, "Full (1AH)"},
    {359, "Reset (1BH)"},
    {360, "Function (1CH)"},
    {361, "Monitor(Monitor)"},
    {362, "Advance View (1EH)"},
    {363, "Page (12H)"},
    {364, "PIP (1DH)"},
    {365, "2X2 (1EH)"},
    {366, "Dual-Quad (1FH)"},
    {367, "Triple-Quad (20H)"},
    {368, "Quad-Quad (21H)"},
    {369, "3x3A (22H)"},
    {370, "3x3B (23H)"},
    {371, "4x4 (24H)"},
    {372, "9x2 (25H)"},
    {373, "PIP Top Left (2AH)"},
    {374, "PIP Top Right (2BH)"},
    {375, "PIP Bttm Left (2CH)"},
    {376, "PIP Bttm Right (2DH)"},
    {377, "4PTL (2AH)"},
    {378, "4PTR (2BH)"},
    {379, "4PBL (2CH)"},
    {380, "4PBR (2DH)"},
    {381, "8 + 2 (2EH)"},
    {382, "12 + 1 (2FH)"},
    {383, "4 + 3 (30H)"},
};
// This checks the count alone, 383 - 350 + 1 = 34; the ids themselves must be kept consecutive by
// hand.
static_assert(std::size(kFunctionNames) ==
              CUnivMuxSheet::kLastFunction - CUnivMuxSheet::kFirstFunction + 1);

std::string Caption(UINT id) {
    // The constructor needs the caption for its base class, before its own body runs, so the
    // strings must be registered here.
    CUnivMuxSheet::RegisterStrings();
    return AfxLoadString(id);
}

} // namespace

void CUnivMuxSheet::RegisterStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        mor::afx::RegisterString(IDS_CAPTION, "Setup Universal Mux");
        for (const NamedFunction& function : kFunctionNames) {
            mor::afx::RegisterString(function.id, function.name);
        }
    });
}

std::string CUnivMuxSheet::FunctionName(UINT id) {
    RegisterStrings();
    // An id outside the range gives an empty name, for which FunctionCode has no code and no menu
    // entry is made.
    return id >= kFirstFunction && id <= kLastFunction ? AfxLoadString(id) : std::string();
}

CUnivMuxSheet::CUnivMuxSheet(CLocatorDoc& doc, std::unique_ptr<CUnivMux>& holder, UINT nIDCaption,
                             CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(Caption(nIDCaption), pParentWnd, iSelectPage), m_DataPage(*this),
      m_MenuPage(*this), m_doc(doc), m_holder(holder) {
    AddPage(&m_DataPage);
    AddPage(&m_MenuPage);
}

CUnivMuxSheet::~CUnivMuxSheet() = default;

BOOL CUnivMuxSheet::OnInitDialog() {
    const BOOL result = CPropertySheet::OnInitDialog();
    CLocatorDoc::LayoutWizardButtons(this, kWidthReduction);
    // An object already in the holder is kept. Until this point a new multiplexer doesn't exist,
    // which is why the pages check Mux() for null.
    if (!m_holder) {
        m_holder = std::make_unique<CUnivMux>(CPoint(0, 0), kNewMuxName, 0, 0, "", "", "", 0, 0,
                                              CMonitorSite::kTypeTag);
        m_bCreated = true;
    }
    return result;
}

bool CUnivMuxSheet::BothPagesTouched() const {
    return m_DataPage.m_bTouched && m_MenuPage.m_bTouched;
}

std::unique_ptr<CUnivMux> RunUnivMuxSheet(CLocatorDoc& doc, const CUnivMux* edited, CWnd* parent) {
    std::unique_ptr<CUnivMux> holder = edited != nullptr ? edited->Clone() : nullptr;
    // Taken before the sheet can run, because both pages set the mark while the operator works.
    const BOOL wasModified = doc.IsModified();
    CUnivMuxSheet sheet(doc, holder, CUnivMuxSheet::IDS_CAPTION, parent, 0);
    sheet.SetWizardMode();
    // On this path the holder deletes the working copy, or the new object, when the function
    // returns.
    if (sheet.DoModal() != ID_WIZFINISH_RESULT || !holder) {
        doc.SetModifiedFlag(wasModified);
        return nullptr;
    }
    return holder;
}
