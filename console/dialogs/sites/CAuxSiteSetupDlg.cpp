/*
 * Places or edits an auxiliary site and keeps the record of taken alarms in step with it. ShowSite
 * spreads a site over the controls, the change handlers keep dependent groups consistent, and
 * SaveSite gathers the controls through FillSite. A site can hold two alarms, a contact and a
 * status alarm: Register claims them and Unregister releases them, so that both lists can mark and
 * refuse taken ones. In the contact, status alarm, camera, monitor and preset lists position 0 is
 * "None", and the site stores the position. m_bNew marks a site still to be created; the save that
 * creates it clears the flag.
 */
#include "console/dialogs/sites/CAuxSiteSetupDlg.h"

#include "console/devices/AlarmState.h"
#include "console/devices/AlarmStateTable.h"
#include "console/dialogs/common/ComboEntries.h"
#include "console/dialogs/common/NumberMark.h"
#include "console/dialogs/sites/CAuxButtonFunctionDlg.h"
#include "console/dialogs/sites/SiteDialogSupport.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CAuxSite.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace {

using Self = CAuxSiteSetupDlg;
using mor::devices::AlarmState::StatusContact;

// Bound for alarm and site numbers. Checking against it before a cast to uint16_t keeps a negative
// or large number from wrapping onto a valid key.
constexpr int kMaxNumbers = 512;
constexpr int kMonitors = 64;
// Presets 0 to 62 follow "None", so 63 is also the last list position that ShowSite accepts.
constexpr int kPresets = 63;

// Controls shown and hidden with the site once a number is chosen.
constexpr UINT kSiteControls[] = {
    Self::IDC_MONITOR,
    Self::IDC_LABEL3,
    Self::IDC_WORD6,
    Self::IDC_WORD3,
    Self::IDC_LABEL2,
    Self::IDC_DESCRIPTION,
    Self::IDC_LABEL1,
    Self::IDC_CAMERA,
    Self::IDC_LABEL4,
    Self::IDC_CONTACT,
    Self::IDC_CONTACT_EXTRA2,
    Self::IDC_CONTACT_LABEL,
    Self::IDC_CONTACT_NO,
    Self::IDC_CONTACT_EXTRA1,
    Self::IDC_CALL_CAMERA,
    Self::IDC_PRESET_LABEL,
    Self::IDC_PRESET,
    Self::IDC_ALARM_BUTTON,
    Self::IDC_SUPERVISED_LABEL,
    Self::IDC_STATUS_LABEL3,
    Self::IDC_STATUS_LABEL4,
    Self::IDC_STATUS_LABEL1,
    Self::IDC_STATUS_NO,
    Self::IDC_SITE_EXTRA,
    Self::IDC_CONTACT_NC,
    Self::IDC_SUPERVISED_ON,
    Self::IDC_SUPERVISED_OFF,
    Self::IDC_STATUS_NC,
    Self::IDC_STATUS_HIGH,
    Self::IDC_STATUS_LOW,
};
// Shown for status kinds only. Several of these are in kSiteControls too, so ShowControls(true)
// reveals them and ShowStatusGroup has to run afterwards to hide them again.
constexpr UINT kStatusControls[] = {
    Self::IDC_STATUS_ALARM,  Self::IDC_STATUS_NO,     Self::IDC_STATUS_NC,
    Self::IDC_STATUS_HIGH,   Self::IDC_STATUS_LOW,    Self::IDC_STATUS_OPT1,
    Self::IDC_STATUS_OPT2,   Self::IDC_STATUS_LABEL1, Self::IDC_STATUS_LABEL2,
    Self::IDC_STATUS_LABEL3, Self::IDC_STATUS_LABEL4,
};
// Enabled and disabled with the choice of a contact. The three supervision controls depend on
// Normally Closed as well.
constexpr UINT kContactControls[] = {
    Self::IDC_CONTACT_EXTRA1,   Self::IDC_WORD6,
    Self::IDC_CONTACT_EXTRA2,   Self::IDC_CONTACT_LABEL,
    Self::IDC_SUPERVISED_LABEL, Self::IDC_CONTACT_NO,
    Self::IDC_CONTACT_NC,       Self::IDC_SUPERVISED_OFF,
    Self::IDC_SUPERVISED_ON,
};
// These need both a contact and a camera; while either is "None" they stay disabled.
constexpr UINT kCameraControls[] = {
    Self::IDC_WORD3,   Self::IDC_CALL_CAMERA,  Self::IDC_MONITOR_LABEL,
    Self::IDC_MONITOR, Self::IDC_PRESET_LABEL, Self::IDC_PRESET,
};
// Check boxes that act as a pair: one of the two is checked.
constexpr std::pair<UINT, UINT> kPartners[] = {
    {Self::IDC_CONTACT_NO, Self::IDC_CONTACT_NC},
    {Self::IDC_SUPERVISED_OFF, Self::IDC_SUPERVISED_ON},
    {Self::IDC_STATUS_NO, Self::IDC_STATUS_NC},
    {Self::IDC_STATUS_HIGH, Self::IDC_STATUS_LOW},
    {Self::IDC_STATUS_OPT1, Self::IDC_STATUS_OPT2},
};

// "None" takes position 0, so position and button number coincide, and m_Word3 can store the
// position as it is.
std::vector<std::string> AlarmButtonEntries() {
    std::vector<std::string> entries{"None"};
    for (int n = 1; n <= CAuxButtonFunctionDlg::kButtons; ++n) {
        entries.push_back(mor::Format("Button %d", n));
    }
    return entries;
}

} // namespace

const DialogTemplate& CAuxSiteSetupDlg::Template() {
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kBox = WS_TABSTOP;
    // Built on first use and then shared. The lists without Items are filled in OnInitDialog,
    // where the alarm and camera counts and the marks are known.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Auxiliary Site Setup",
        .cx = 400,
        .cy = 290,
        .controls = {
            Static(IDC_LABEL4, "Site #", {8, 8, 60, 9}),
            Combo(IDC_SITE, {8, 18, 60, 12}, kList),
            Static(IDC_LABEL1, "Description", {80, 8, 200, 9}),
            Edit(IDC_DESCRIPTION, {80, 18, 200, 13}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
            Static(IDC_LABEL2, "Contact", {8, 40, 60, 9}),
            Combo(IDC_CONTACT, {8, 50, 60, 12}, kList),
            Static(IDC_CONTACT_LABEL, "Contact Input", {80, 40, 110, 9}),
            Check(IDC_CONTACT_NO, "Normally Open", {80, 50, 110, 10}, kBox),
            Check(IDC_CONTACT_NC, "Normally Closed", {80, 62, 110, 10}, kBox),
            Static(IDC_SUPERVISED_LABEL, "Supervision", {200, 40, 90, 9}),
            Check(IDC_SUPERVISED_OFF, "Unsupervised", {200, 50, 90, 10}, kBox),
            Check(IDC_SUPERVISED_ON, "Supervised", {200, 62, 90, 10}, kBox),
            Check(IDC_WORD6, "Access Report", {80, 76, 110, 10}, kBox),
            Check(IDC_CONTACT_EXTRA1, "Entry Delay", {200, 76, 90, 10}, kBox),
            Check(IDC_CONTACT_EXTRA2, "Exit Delay", {200, 88, 90, 10}, kBox),
            Static(IDC_LABEL3, "Alarm Button", {8, 100, 60, 9}),
            Combo(IDC_ALARM_BUTTON, {8, 110, 60, 12}, kList).Items(AlarmButtonEntries()),
            Static(IDC_STATIC, "Camera", {80, 100, 110, 9}),
            Combo(IDC_CAMERA, {80, 110, 110, 12}, kList),
            Check(IDC_CALL_CAMERA, "Call Camera", {200, 110, 90, 10}, kBox),
            Check(IDC_WORD3, "Record", {200, 122, 90, 10}, kBox),
            Static(IDC_MONITOR_LABEL, "Monitor", {8, 132, 60, 9}),
            Combo(IDC_MONITOR, {8, 142, 60, 12}, kList),
            Static(IDC_PRESET_LABEL, "Preset", {80, 132, 60, 9}),
            Combo(IDC_PRESET, {80, 142, 60, 12}, kList),
            Static(IDC_STATUS_LABEL1, "Status Alarm", {8, 170, 60, 9}),
            Combo(IDC_STATUS_ALARM, {8, 180, 60, 12}, kList),
            Static(IDC_STATUS_LABEL2, "Status Input", {80, 170, 90, 9}),
            Check(IDC_STATUS_NO, "Normally Open", {80, 180, 90, 10}, kBox),
            Check(IDC_STATUS_NC, "Normally Closed", {80, 192, 90, 10}, kBox),
            Static(IDC_STATUS_LABEL3, "Active State", {180, 170, 90, 9}),
            Check(IDC_STATUS_HIGH, "Active Open", {180, 180, 90, 10}, kBox),
            Check(IDC_STATUS_LOW, "Active Closed", {180, 192, 90, 10}, kBox),
            Static(IDC_STATUS_LABEL4, "Report", {80, 206, 90, 9}),
            Check(IDC_STATUS_OPT1, "On Change", {80, 216, 90, 10}, kBox),
            Check(IDC_STATUS_OPT2, "On Alarm", {180, 216, 90, 10}, kBox),
            Static(IDC_NO_PICTURE, "No Picture", {300, 250, 60, 9}),
            PushButton(IDC_SITE_EXTRA, "Status", {300, 8, 90, 14}, WS_TABSTOP),
            PushButton(IDC_BUTTONS, "Aux. Buttons", {300, 28, 90, 14}, WS_TABSTOP),
            PushButton(IDOK, "OK", {8, 270, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP),
            PushButton(IDCANCEL, "Cancel", {70, 270, 50, 14}, WS_TABSTOP),
        }};
    return kTemplate;
}

namespace {

constexpr CSize kStatusPictureSize{64, 48};

// A status lamp in its housing, lit green above and red below, with the kind under it.
void RegisterStatusPictures() {
    static std::once_flag once;
    // Runs once per process, however many dialogs are painted. Each image is registered under
    // kStatusPictureBase + kind, the number by which OnPaint looks it up.
    std::call_once(once, [] {
        for (int kind = 61; kind <= 68; ++kind) {
            if (!CAuxSiteSetupDlg::IsStatusKind(kind)) {
                continue;
            }
            // The drawing function copies kind, so it does not depend on the loop variable still
            // existing when it is called.
            mor::afx::RegisterDrawnImage(
                mor::afx::ResourceKind::Bitmap,
                CAuxSiteSetupDlg::kStatusPictureBase + static_cast<UINT>(kind), kStatusPictureSize,
                [kind](CDC& dc) {
                    dc.FillSolidRect(0, 0, kStatusPictureSize.cx, kStatusPictureSize.cy,
                                     RGB(192, 192, 192));
                    CPen frame(PS_SOLID, 1, RGB(0, 0, 0));
                    CPen* oldPen = dc.SelectObject(&frame);
                    CBrush green(RGB(0, 200, 0));
                    CGdiObject* oldBrush = dc.SelectObject(static_cast<CGdiObject*>(&green));
                    dc.Rectangle(1, 1, kStatusPictureSize.cx - 1, kStatusPictureSize.cy - 1);
                    dc.Ellipse(8, 6, 28, 26);
                    CBrush red(RGB(220, 0, 0));
                    dc.SelectObject(static_cast<CGdiObject*>(&red));
                    dc.Ellipse(36, 6, 56, 26);
                    // The original brush and pen go back before the local ones are destroyed,
                    // since a GDI object must not be deleted while it is selected. oldBrush comes
                    // from the first selection; selecting red would only have returned the green
                    // brush.
                    dc.SelectObject(oldBrush);
                    dc.SelectObject(oldPen);
                    dc.SetBkMode(TRANSPARENT);
                    dc.SetTextColor(RGB(0, 0, 0));
                    dc.TextOut(8, 30, mor::Format("Status %d", kind));
                });
        }
    });
}

} // namespace

// Six kinds pass: 61, 62, 64, 65, 67 and 68. They get the status controls, a status alarm in word
// 7, a mode in word 1 and a drawn picture; other kinds get the "No Picture" label.
bool CAuxSiteSetupDlg::IsStatusKind(int kind) {
    return kind >= 61 && kind <= 68 && kind != 63 && kind != 66;
}

CAuxSiteSetupDlg::CAuxSiteSetupDlg(ConsoleServices& services, CWnd* pParent)
    : CSiteSetupDlg(Template(), services, pParent) {
    MapNotify(IDC_SITE, CBN_SELENDOK, &CAuxSiteSetupDlg::OnSelchangeSite);
    MapNotify(IDC_CONTACT, CBN_SELENDOK, &CAuxSiteSetupDlg::OnSelchangeContact);
    MapNotify(IDC_CAMERA, CBN_SELENDOK, &CAuxSiteSetupDlg::OnSelchangeCamera);
    MapNotify(IDC_STATUS_ALARM, CBN_SELENDOK, &CAuxSiteSetupDlg::OnSelchangeStatusAlarm);
    MapCommand(IDC_BUTTONS, &CAuxSiteSetupDlg::OnButtons);
    // Each box of a pair reports its own id to OnPartner. The id is copied in the capture because
    // a structured binding cannot be captured by its plain name before C++20.
    for (const auto& [first, second] : kPartners) {
        MapCommandFn(first, BN_CLICKED, [this, id = first] { OnPartner(id); });
        MapCommandFn(second, BN_CLICKED, [this, id = second] { OnPartner(id); });
    }
}

// Gives null when there is no document, the number is out of range, the key is free or the entry
// is of another class.
CAuxSite* CAuxSiteSetupDlg::FindSite(int number) const {
    if (!m_pDoc || number < 0 || number >= kMaxNumbers) {
        return nullptr;
    }
    return dynamic_cast<CAuxSite*>(m_pDoc->m_AuxSites.Get(static_cast<uint16_t>(number)));
}

// An alarm is taken if an alarm contact has it, on or off the map, if an auxiliary site holds it
// as its contact, or if its state carries StatusContact. The last covers status alarms, which are
// not in m_AlarmToAuxSite. Alarms of the site being edited count too, so OnSelchangeContact makes
// its own exception.
bool CAuxSiteSetupDlg::IsAlarmInUse(int alarm) const {
    if (!m_pDoc || alarm < 0 || alarm >= kMaxNumbers) {
        return false;
    }
    const auto key = static_cast<uint16_t>(alarm);
    const auto word = m_services.AlarmStates().Get(alarm);
    return m_pDoc->m_AlarmSites.Get(key) || m_pDoc->m_OffMapAlarms.Get(key) ||
           m_pDoc->m_AlarmToAuxSite.contains(key) || (word && (*word & StatusContact));
}

// Both lists hold the same alarms after "None", so alarm 4 is position 5 in each, and the two are
// updated together.
void CAuxSiteSetupDlg::MarkAlarm(int alarm, bool marked) {
    if (alarm < 0) {
        return;
    }
    const std::string text = NumberWithMark(static_cast<unsigned>(alarm), marked);
    for (UINT id : {IDC_CONTACT, IDC_STATUS_ALARM}) {
        ReplaceEntry(*GetDlgItem<CComboBox>(static_cast<int>(id)), alarm + 1, text);
    }
}

BOOL CAuxSiteSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BeginWaitCursor();
    m_pDoc = m_services.Document();
    for (UINT id : {IDC_CONTACT, IDC_CAMERA, IDC_MONITOR, IDC_PRESET, IDC_STATUS_ALARM}) {
        GetDlgItem<CComboBox>(static_cast<int>(id))->AddString("None");
    }
    const int alarms = std::clamp(m_services.AlarmCount(), 0, kMaxNumbers);
    const int cameras = std::clamp(m_services.CameraCount(), 0, kMaxNumbers);
    auto* contacts = GetDlgItem<CComboBox>(IDC_CONTACT);
    auto* statusAlarms = GetDlgItem<CComboBox>(IDC_STATUS_ALARM);
    auto* cameraList = GetDlgItem<CComboBox>(IDC_CAMERA);
    auto* sites = GetDlgItem<CComboBox>(IDC_SITE);
    // One loop fills the lists, each up to its own limit; monitors run from 1 to 64, hence the
    // bound of kMonitors + 1. Other methods rely on the resulting positions: alarm, camera or
    // preset n is at n + 1, monitor n at n, and a site number at its own value, because the site
    // list has no "None".
    for (int v = 0; v < std::max({alarms, cameras, kMonitors + 1}); ++v) {
        const auto number = static_cast<unsigned>(v);
        if (v < alarms) {
            const std::string line = NumberWithMark(number, IsAlarmInUse(v));
            contacts->AddString(line);
            statusAlarms->AddString(line);
        }
        if (v < cameras) {
            const CSite* camera =
                m_pDoc ? dynamic_cast<const CSite*>(m_pDoc->m_Cameras.Get(static_cast<uint16_t>(v)))
                       : nullptr;
            cameraList->AddString(NumberWithTitle(number, camera ? camera->m_String3 : ""));
            sites->AddString(NumberWithMark(number, FindSite(v) != nullptr));
        }
        if (v > 0 && v <= kMonitors) {
            GetDlgItem<CComboBox>(IDC_MONITOR)->AddString(std::to_string(v));
        }
        if (v < kPresets) {
            GetDlgItem<CComboBox>(IDC_PRESET)->AddString(std::to_string(v));
        }
    }
    sites->SetFocus();
    // A number beyond the end of the list is treated like no number at all.
    if (m_nSite < 0 || m_nSite >= sites->GetCount()) {
        m_nSite = -1;
        // Nothing but the number list is usable until a number is chosen.
        ShowControls(false);
        ShowSite(nullptr);
    } else {
        // The order matters: ShowSite hides the status controls that ShowControls has just
        // revealed, and it reads the selection of the site list to learn whether a number is
        // chosen.
        ShowControls(true);
        sites->SetCurSel(m_nSite);
        ShowSite(FindSite(m_nSite));
    }
    EndWaitCursor();
    return FALSE;
}

void CAuxSiteSetupDlg::ShowControls(bool show) {
    for (UINT id : kSiteControls) {
        GetDlgItem(static_cast<int>(id))->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    // Both buttons save the site m_nSite, so they stay disabled until there is one.
    GetDlgItem(IDOK)->EnableWindow(show);
    GetDlgItem(IDC_BUTTONS)->EnableWindow(show);
}

void CAuxSiteSetupDlg::ShowStatusGroup(bool show) {
    for (UINT id : kStatusControls) {
        GetDlgItem(static_cast<int>(id))->ShowWindow(show ? SW_SHOW : SW_HIDE);
    }
    if (!show) {
        // FillSite reads these controls even while they are hidden, so choices left over from a
        // status site are cleared.
        for (UINT id : {IDC_STATUS_NO, IDC_STATUS_NC, IDC_STATUS_HIGH, IDC_STATUS_LOW,
                        IDC_STATUS_OPT1, IDC_STATUS_OPT2}) {
            SetChecked(id, false);
        }
        Select(IDC_STATUS_ALARM, 0);
    }
    // The label and the picture share one place: the label stands in for kinds without a picture,
    // and neither appears before a number is chosen.
    const bool numbered = GetDlgItem<CComboBox>(IDC_SITE)->GetCurSel() >= 0;
    GetDlgItem(IDC_NO_PICTURE)->ShowWindow(numbered && !show ? SW_SHOW : SW_HIDE);
    // The picture is painted on the dialog itself and is not a control, so a change of kind has to
    // ask for the repaint.
    const CRect picture = StatusPictureRect();
    InvalidateRect(&picture, TRUE);
}

// Takes the corner from the "No Picture" label, which keeps its position while hidden, and the
// size in pixels from the bitmap. Without the label's window the rectangle is empty.
CRect CAuxSiteSetupDlg::StatusPictureRect() const {
    const CWnd* label = GetDlgItem(IDC_NO_PICTURE);
    if (!label || !label->m_hWnd) {
        return CRect();
    }
    CRect rect;
    label->GetWindowRect(&rect);
    ScreenToClient(&rect);
    return CRect(rect.TopLeft(), kStatusPictureSize);
}

void CAuxSiteSetupDlg::OnPaint() {
    // Must exist before the early return: its constructor begins the paint and so validates the
    // area. Without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    const bool numbered = GetDlgItem<CComboBox>(IDC_SITE)->GetCurSel() >= 0;
    if (!numbered || !IsStatusKind(m_nKind)) {
        return;
    }
    RegisterStatusPictures();
    const CRect place = StatusPictureRect();
    if (const AfxImage* picture = mor::afx::FindImage(
            mor::afx::ResourceKind::Bitmap, kStatusPictureBase + static_cast<UINT>(m_nKind))) {
        dc.DrawImage(place.left, place.top, picture);
    }
}

// Resets values as well as enabling: on, the contact starts as Normally Closed and Supervised;
// off, the boxes are cleared and the camera options go too. Callers with stored values must
// therefore set them after this call. Turning it on leaves the camera options alone, so callers
// enable those separately when a camera is selected.
void CAuxSiteSetupDlg::EnableContactGroup(bool enable) {
    for (UINT id : kContactControls) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
    if (enable) {
        SetChecked(IDC_CONTACT_NC, true);
        SetChecked(IDC_SUPERVISED_ON, true);
        SetChecked(IDC_SUPERVISED_OFF, false);
        SetChecked(IDC_CONTACT_NO, false);
    } else {
        for (UINT id : {IDC_CONTACT_NC, IDC_SUPERVISED_OFF, IDC_SUPERVISED_ON, IDC_CONTACT_NO,
                        IDC_WORD3, IDC_WORD6}) {
            SetChecked(id, false);
        }
        EnableCameraGroup(false);
    }
}

// Sets defaults too: enabling checks both boxes and selects "None" in both lists, while disabling
// clears the boxes and leaves the lists without a selection.
void CAuxSiteSetupDlg::EnableCameraGroup(bool enable) {
    for (UINT id : kCameraControls) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(enable);
    }
    SetChecked(IDC_WORD3, enable);
    SetChecked(IDC_CALL_CAMERA, enable);
    Select(IDC_MONITOR, enable ? 0 : -1);
    Select(IDC_PRESET, enable ? 0 : -1);
}

void CAuxSiteSetupDlg::ShowSite(const CAuxSite* site) {
    const bool numbered = GetDlgItem<CComboBox>(IDC_SITE)->GetCurSel() >= 0;
    if (!site) {
        // A site not created yet has no record to read its kind from, so m_nKind decides. A status
        // site starts as Normally Closed, Active Open and On Change.
        const bool status = IsStatusKind(m_nKind) && numbered;
        ShowStatusGroup(status);
        if (status) {
            SetChecked(IDC_STATUS_NO, false);
            SetChecked(IDC_STATUS_NC, true);
            SetChecked(IDC_STATUS_HIGH, true);
            SetChecked(IDC_STATUS_LOW, false);
            SetChecked(IDC_STATUS_OPT1, true);
            SetChecked(IDC_STATUS_OPT2, false);
        }
        for (UINT id : {IDC_CAMERA, IDC_ALARM_BUTTON, IDC_CONTACT, IDC_STATUS_ALARM}) {
            Select(id, 0);
        }
        SetDlgItemText(IDC_DESCRIPTION, "");
        m_nContact = 0;
        EnableContactGroup(false);
        return;
    }
    // From here on m_nKind is the kind of the site shown. The previous site must be saved before
    // this, or FillSite would treat it as this kind.
    m_nKind = site->m_Word1;
    const bool status = IsStatusKind(m_nKind);
    ShowStatusGroup(status);
    const uint16_t word0 = site->GetWord(0);
    const uint16_t word1 = site->GetWord(1);
    if (status) {
        // A clear bit checks the first box of its pair and a set bit the second: 0x100 in word 0
        // means Normally Closed, 0x200 the second report box.
        SetChecked(IDC_STATUS_NO, !(word0 & 0x100));
        SetChecked(IDC_STATUS_NC, (word0 & 0x100) != 0);
        SetChecked(IDC_STATUS_OPT1, !(word0 & 0x200));
        SetChecked(IDC_STATUS_OPT2, (word0 & 0x200) != 0);
        // The mode is the high byte of word 1, and four modes share two boxes: 1 and 4 check
        // Active Open, 2 and 3 Active Closed, any other value neither. Word 0x301 gives mode 3, so
        // Active Closed.
        const int mode = word1 >> 8;
        SetChecked(IDC_STATUS_HIGH, mode == 1 || mode == 4);
        SetChecked(IDC_STATUS_LOW, mode == 2 || mode == 3);
    }
    const int alarms = GetDlgItem<CComboBox>(IDC_CONTACT)->GetCount();
    // A stored position beyond the list falls back to "None". With 100 alarms the list has 101
    // entries, so 100 is kept and 101 becomes 0.
    const auto position = [alarms](int word) { return word < alarms ? word : 0; };
    Select(IDC_STATUS_ALARM, status ? position(site->GetWord(7)) : 0);
    Select(IDC_CAMERA,
           site->m_Word4 < GetDlgItem<CComboBox>(IDC_CAMERA)->GetCount() ? site->m_Word4 : 0);
    Select(IDC_ALARM_BUTTON, site->m_Word3 <= CAuxButtonFunctionDlg::kButtons ? site->m_Word3 : 0);
    m_nContact = position(site->GetWord(2));
    Select(IDC_CONTACT, m_nContact);
    SetDlgItemText(IDC_DESCRIPTION, site->m_String3);
    if (m_nContact == 0) {
        // This call clears the IDC_WORD6 box, so the box is set from word 6 only afterwards, here
        // and in the branch with a contact.
        EnableContactGroup(false);
        SetChecked(IDC_WORD6, site->GetWord(6) != 0);
        return;
    }
    EnableContactGroup(true);
    SetChecked(IDC_WORD6, site->GetWord(6) != 0);
    // Supervision belongs to a normally closed contact. For a normally open one both boxes are
    // cleared and disabled, whatever word 1 holds.
    const bool closed = (word0 & 1) != 0;
    SetChecked(IDC_CONTACT_NO, !closed);
    SetChecked(IDC_CONTACT_NC, closed);
    SetChecked(IDC_SUPERVISED_OFF, closed && !(word1 & 1));
    SetChecked(IDC_SUPERVISED_ON, closed && (word1 & 1));
    for (UINT id : {IDC_SUPERVISED_OFF, IDC_SUPERVISED_ON, IDC_SUPERVISED_LABEL}) {
        GetDlgItem(static_cast<int>(id))->EnableWindow(closed);
    }
    if (Selected(IDC_CAMERA) > 0) {
        EnableCameraGroup(true);
        // The stored values replace the defaults that EnableCameraGroup has just set, so they must
        // follow it.
        SetChecked(IDC_WORD3, site->GetWord(3) != 0);
        SetChecked(IDC_CALL_CAMERA, site->GetWord(4) != 0);
        Select(IDC_MONITOR, site->GetWord(5) <= kMonitors ? site->GetWord(5) : 0);
        Select(IDC_PRESET, site->GetWord(8) <= kPresets ? site->GetWord(8) : 0);
    } else {
        EnableCameraGroup(false);
    }
}

// Makes a pair of check boxes act like radio buttons: the clicked box is set even if the click had
// just cleared it, so a click cannot leave its pair empty.
void CAuxSiteSetupDlg::OnPartner(UINT id) {
    for (const auto& [first, second] : kPartners) {
        if (id == first || id == second) {
            SetChecked(id, true);
            SetChecked(id == first ? second : first, false);
        }
    }
    if (id == IDC_CONTACT_NO || id == IDC_CONTACT_NC) {
        const bool closed = id == IDC_CONTACT_NC;
        for (UINT label : {IDC_SUPERVISED_OFF, IDC_SUPERVISED_ON, IDC_SUPERVISED_LABEL}) {
            GetDlgItem(static_cast<int>(label))->EnableWindow(closed);
        }
        // Normally Closed starts as Supervised and Normally Open clears both boxes, in line with
        // the rule in ShowSite.
        SetChecked(IDC_SUPERVISED_ON, closed);
        SetChecked(IDC_SUPERVISED_OFF, false);
    }
}

// When editing, the chosen number must have a site. When placing, a free number moves the new site
// there and starts again from the defaults; a taken one is refused unless a number was chosen
// before, under which the new site can first be created. Each refusal puts the list back to the
// previous number, where -1 clears the selection.
void CAuxSiteSetupDlg::OnSelchangeSite() {
    const int previous = m_nSite;
    auto* sites = GetDlgItem<CComboBox>(IDC_SITE);
    const std::optional<int> chosen = NewChoice(IDC_SITE, previous, IDCANCEL);
    if (!chosen) {
        return;
    }
    const int number = *chosen;
    const CAuxSite* site = FindSite(number);
    if (!m_bNew) {
        if (!site) {
            AfxMessageBox("No Such Auxiliary Site Exists. Try Again");
            sites->SetCurSel(previous);
            return;
        }
        // The save comes before m_nSite and the controls change, because SaveSite reads the
        // controls. Any answer but Yes drops the edits to the previous site.
        if (previous >= 0 &&
            AfxMessageBox(mor::Format("Save Setup Of Previous Auxiliary # %d ?", previous),
                          MB_YESNO) == IDYES) {
            SaveSite(previous);
        }
    } else if (site) {
        if (previous < 0) {
            AfxMessageBox("Site Number Already Assigned. Select Another");
            sites->SetCurSel(previous);
            return;
        }
        if (AfxMessageBox(mor::Format("Save Setup Of Previous Auxiliary # %d ?", previous),
                          MB_YESNO) != IDYES) {
            sites->SetCurSel(previous);
            return;
        }
        SaveSite(previous); // creates the placed site there; from now on this one is edited
    }
    m_nSite = number;
    ShowControls(true);
    ShowSite(FindSite(number));
    GetDlgItem(IDCANCEL)->SetFocus();
}

void CAuxSiteSetupDlg::OnSelchangeContact() {
    const int p = GetDlgItem<CComboBox>(IDC_CONTACT)->GetCurSel();
    if (p == m_nContact) {
        return;
    }
    if (p <= 0) {
        EnableContactGroup(false);
        m_nContact = 0;
        return;
    }
    // The empty iterator for a missing document is never compared, since ownContact tests m_pDoc
    // first.
    const auto holder = m_pDoc ? m_pDoc->m_AlarmToAuxSite.find(static_cast<uint16_t>(p - 1))
                               : decltype(m_pDoc->m_AlarmToAuxSite)::iterator{};
    // A site may take back its own contact. If it is registered for alarm 5 (position 6) and the
    // user has meanwhile picked position 9, alarm 5 still counts as taken until the next save, but
    // its holder is this site.
    const bool ownContact =
        m_pDoc && holder != m_pDoc->m_AlarmToAuxSite.end() && holder->second == FindSite(m_nSite);
    // The contact and the status alarm of one site must differ. A status choice is not registered
    // before it is saved, so the list itself is compared as well.
    if ((IsAlarmInUse(p - 1) && !ownContact) || p == Selected(IDC_STATUS_ALARM)) {
        AfxMessageBox("Contact Already Selected. Choose Another");
        Select(IDC_CONTACT, m_nContact);
        return;
    }
    // Another contact starts from the default input settings. If a camera is already selected, its
    // options are enabled again, since they are disabled while the contact is "None".
    EnableContactGroup(true);
    if (Selected(IDC_CAMERA) > 0) {
        EnableCameraGroup(true);
    }
    m_nContact = p;
}

void CAuxSiteSetupDlg::OnSelchangeCamera() {
    if (Selected(IDC_CAMERA) == 0) {
        EnableCameraGroup(false);
    } else if (m_nContact > 0) {
        // Without a contact the options stay disabled; OnSelchangeContact enables them once one is
        // chosen.
        EnableCameraGroup(true);
    }
}

void CAuxSiteSetupDlg::OnSelchangeStatusAlarm() {
    const int p = Selected(IDC_STATUS_ALARM);
    if (p > 0 && (IsAlarmInUse(p - 1) || p == Selected(IDC_CONTACT))) {
        AfxMessageBox("Alarm Already Assigned. Select Another");
        // Falls back to "None" because no earlier status choice is remembered, unlike the contact,
        // which has m_nContact.
        Select(IDC_STATUS_ALARM, 0);
    }
}

// Copies the controls into the record but leaves the alarm bookkeeping to Register, which works
// from words 2 and 7. Location, kind, number and map name are set for a new site only; an existing
// one keeps its own.
void CAuxSiteSetupDlg::FillSite(CAuxSite& site, int number, bool isNew) {
    const bool status = IsStatusKind(m_nKind);
    if (isNew) {
        site.m_Location = m_pPlacePoint;
        site.m_String1 = "Auxiliary";
        site.m_Word1 = static_cast<uint16_t>(m_nKind);
        site.m_Word2 = static_cast<uint16_t>(number);
        // Only a site created here takes this map's name: an existing one may lie on another
        // map, and a wrong name would let the next clean-up of orphans delete it.
        site.m_String2 = m_strMapName;
        site.m_Byte = CAuxSite::kTypeTag;
    }
    site.m_String3 = GetDlgItemText(IDC_DESCRIPTION);
    site.m_Word3 = static_cast<uint16_t>(Selected(IDC_ALARM_BUTTON));
    site.m_Word4 = static_cast<uint16_t>(Selected(IDC_CAMERA));
    // A normally closed contact with a normally closed status input and the second report box
    // gives 1 + 0x100 + 0x200 = 0x301.
    site.SetWord(static_cast<uint16_t>((Checked(IDC_CONTACT_NC) ? 1 : 0) |
                                       (Checked(IDC_STATUS_NO) ? 0 : 0x100) |
                                       (Checked(IDC_STATUS_OPT2) ? 0x200 : 0)),
                 0);
    // Writes only modes 1 and 3, though ShowSite also reads 4 and 2; a kind without status gets 0.
    // Supervised with mode 3 gives 1 | 0x300 = 0x301.
    const int mode = status ? (Checked(IDC_STATUS_HIGH) ? 1 : 3) : 0;
    site.SetWord(static_cast<uint16_t>((Checked(IDC_SUPERVISED_ON) ? 1 : 0) | (mode << 8)), 1);
    // m_nContact is the last position that passed the check in OnSelchangeContact.
    site.SetWord(static_cast<uint16_t>(m_nContact), 2);
    site.SetWord(Checked(IDC_WORD3) ? 1 : 0, 3);
    site.SetWord(Checked(IDC_CALL_CAMERA) ? 1 : 0, 4);
    site.SetWord(static_cast<uint16_t>(Selected(IDC_MONITOR)), 5);
    site.SetWord(Checked(IDC_WORD6) ? 1 : 0, 6);
    site.SetWord(static_cast<uint16_t>(status ? Selected(IDC_STATUS_ALARM) : 0), 7);
    site.SetWord(static_cast<uint16_t>(Selected(IDC_PRESET)), 8);
}

// Claims the alarms named by the words the site holds now, so FillSite must have run. The words
// are list positions: contact word 6 stands for alarm 5. The map keeps a pointer to the site,
// which must stay valid while the entry exists.
void CAuxSiteSetupDlg::Register(CAuxSite& site) {
    const int contact = site.GetWord(2);
    if (contact > 0 && contact <= kMaxNumbers) {
        m_pDoc->m_AlarmToAuxSite[static_cast<uint16_t>(contact - 1)] = &site;
        MarkAlarm(contact - 1, true);
    }
    const int status = site.GetWord(7);
    if (status > 0 && m_services.AlarmStates().SetBits(status - 1, StatusContact)) {
        MarkAlarm(status - 1, true);
    }
}

// Releases the alarms named by the words from before the edit, so it must run before FillSite
// overwrites them. Otherwise an alarm the site gives up would stay taken.
void CAuxSiteSetupDlg::Unregister(const CAuxSite& site) {
    const int contact = site.GetWord(2);
    if (contact > 0 && contact <= kMaxNumbers) {
        const auto key = static_cast<uint16_t>(contact - 1);
        const auto held = m_pDoc->m_AlarmToAuxSite.find(key);
        // An entry that points to another site is left alone. The mark below is worked out anew
        // and not just removed, because the alarm may be in use elsewhere.
        if (held != m_pDoc->m_AlarmToAuxSite.end() && held->second == &site) {
            m_pDoc->m_AlarmToAuxSite.erase(held);
        }
        MarkAlarm(contact - 1, IsAlarmInUse(contact - 1));
    }
    const int status = site.GetWord(7);
    if (status > 0 && m_services.AlarmStates().ClearBits(status - 1, StatusContact)) {
        MarkAlarm(status - 1, IsAlarmInUse(status - 1));
    }
}

void CAuxSiteSetupDlg::SaveSite(int number) {
    if (!m_pDoc || number < 0 || number >= kMaxNumbers) {
        return;
    }
    // Register and Unregister rewrite entries of both lists through MarkAlarm, so the selections
    // are noted here and put back at the end.
    const int contact = Selected(IDC_CONTACT);
    const int statusAlarm = Selected(IDC_STATUS_ALARM);
    {
        CLocatorDoc::CollectionChange change(*m_pDoc);
        CAuxSite* site = FindSite(number);
        if (m_bNew && !site) {
            // From here on the site exists, so the next save takes the other branch and changes it
            // in place.
            m_bNew = 0;
            site = new CAuxSite();
            FillSite(*site, number, true);
            site_dialog::FileOnCurrentMap(*m_pDoc, m_pDoc->m_AuxSites,
                                          static_cast<uint16_t>(number), site);
            ReplaceEntry(*GetDlgItem<CComboBox>(IDC_SITE), number,
                         NumberWithMark(static_cast<unsigned>(number), true));
            Register(*site);
            // The null sender means that no view is left out of the update; the new site goes
            // along as the hint.
            m_pDoc->UpdateAllViews(nullptr, 0, site);
        } else if (site) {
            Unregister(*site);
            FillSite(*site, number, false);
            Register(*site);
        }
    }
    // The block above has ended, so the change object is gone before the selections are restored
    // and the file is written.
    Select(IDC_CONTACT, contact);
    Select(IDC_STATUS_ALARM, statusAlarm);
    site_dialog::SaveIconicFile(*m_pDoc);
}

void CAuxSiteSetupDlg::OnButtons() {
    if (AfxMessageBox("Current Site Settings Will Be Saved", MB_OKCANCEL) != IDOK) {
        return;
    }
    // The button dialog looks its site up by number in the document, so a new site must be stored
    // before it opens. If there is still no site under the number, it does not open.
    SaveSite(m_nSite);
    if (!FindSite(m_nSite)) {
        return;
    }
    CAuxButtonFunctionDlg buttons(m_services, this);
    buttons.m_strCaption = mor::Format("Site %d Auxiliary Button Setup", m_nSite);
    buttons.m_nSiteNumber = m_nSite;
    buttons.m_nOwnerKind = CAuxButtonFunctionDlg::OwnerAuxSite;
    buttons.DoModal();
}

void CAuxSiteSetupDlg::OnOK() {
    // Enter elsewhere (the description above all) does not close the dialog.
    if (CWnd::GetFocus() != GetDlgItem(IDOK)) {
        return;
    }
    // Any answer but Yes keeps the dialog open with the edits still in the controls.
    if (AfxMessageBox("Save Current Settings ?", MB_YESNO) != IDYES) {
        return;
    }
    SaveSite(m_nSite);
    EndDialog(IDOK);
}
