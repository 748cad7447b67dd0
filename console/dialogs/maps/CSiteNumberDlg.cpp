/*
 * Offers the free camera numbers in a drop-down list and hands the one picked to the document.
 * OnInitDialog fills the list, DoDataExchange carries the picked text into m_strNumber, and
 * RunRenumberDialog parses that text and asks the document to renumber the camera. The dialog
 * class itself only reads the document.
 */
#include "console/dialogs/maps/CSiteNumberDlg.h"

#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DataExchange.h"

#include <algorithm>
#include <charconv>

namespace {
constexpr UINT kNoId = static_cast<UINT>(-1);
} // namespace

const DialogTemplate& CSiteNumberDlg::Template() {
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Site Number",
        .cx = 140,
        .cy = 62,
        .controls = {
            Static(kNoId, "New number", {8, 10, 44, 9}),
            Combo(IDC_NUMBERS, {56, 8, 60, 120}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            PushButton(IDOK, "OK", {14, 40, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {76, 40, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

CSiteNumberDlg::CSiteNumberDlg(ConsoleServices& services, CWnd* pParent)
    : CDialog(Template(), pParent), m_services(services) {}

BOOL CSiteNumberDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    auto* numbers = GetDlgItem<CComboBox>(IDC_NUMBERS);
    const CLocatorDoc* doc = m_services.Document();
    if (doc && numbers) {
        // The smaller of the two limits ends the list. With a limit of 4 and cameras filed under 1
        // and 2, the list offers "0" and "3".
        const int count = std::min(m_services.CameraCount(), CLocatorDoc::kSiteKeys);
        for (int n = 0; n < count; ++n) {
            if (doc->m_Cameras.Get(static_cast<uint16_t>(n)) == nullptr) {
                // The combo box has no CBS_SORT, so the numbers stay in the order added; sorting
                // as text would put "10" before "2".
                numbers->AddString(std::to_string(n));
            }
        }
    }
    return TRUE;
}

void CSiteNumberDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_CBString(pDX, IDC_NUMBERS, m_strNumber);
}

bool RunRenumberDialog(ConsoleServices& services, CBaseCameraSite* camera, CWnd* parent) {
    CLocatorDoc* doc = services.Document();
    if (doc == nullptr || camera == nullptr) {
        return false;
    }
    CSiteNumberDlg dialog(services, parent);
    if (dialog.DoModal() != IDOK || dialog.m_strNumber.empty()) {
        return false;
    }
    unsigned number = 0;
    const std::string& text = dialog.m_strNumber;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number that fits 16 bits. "12" passes, "12a" stops before the end
    // and is refused, and "70000" parses but is refused here, since the cast below would turn it
    // into 4464.
    if (error != std::errc() || end != text.data() + text.size() || number > 0xFFFF) {
        return false;
    }
    return doc->RenumberCamera(camera, static_cast<uint16_t>(number));
}
