/*
 * Builds the recorder window, keeps its video control linked and turns button clicks and menu
 * commands into calls on that control. State lives in m_nLinkFlags: the connected, connecting and
 * recorded bits and one of three screen bits, which UpdateButtonStates and PlaceControls read
 * back. A handler that changes the mode therefore changes the flags first and refreshes the
 * buttons afterwards. OnInitDialog must run before the rest, since it attaches the control, the
 * camera grid and the buttons. Closing goes the other way: the window only posts a request to its
 * view and does not destroy itself.
 */
#include "console/dialogs/recorders/CRecorderLinkDlg.h"

#include "console/dialogs/recorders/CStartTimeDlg.h"
#include "console/dialogs/recorders/RecorderButtonBitmaps.h"
#include "console/dialogs/recorders/RecorderTexts.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CVorn.h"
#include "platform/afx/DisplayInfo.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"
#include "platform/afx/Static.h"
#include "platform/base/Format.h"
#include "platform/win/Clock.h"

#include <algorithm>
#include <utility>

namespace {

// The bitmap of each button 1040 + i.
constexpr std::array<int, CRecorderLinkDlg::kButtons> kBitmapOfButton = {
    0, 1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 16, 8, 9, 10, 17};
constexpr UINT kLiveButton = 1052;
constexpr UINT kRecordedButton = 1053;
constexpr UINT kPlayButton = 1040;
constexpr UINT kSmallButton = 1054;
constexpr UINT kLargeButton = 1055;
constexpr UINT kAllButton = 1056;
constexpr UINT kBack1MinuteButton = 1048;
constexpr UINT kBack5MinutesButton = 1049;
constexpr UINT kBack15MinutesButton = 1050;
constexpr UINT kFromStartButton = 1051;
constexpr UINT kPrintButton = 1057;
// Buttons below these indexes are released in recorded mode, disabled in live mode.
constexpr int kReleasedInRecorded = 13;
// Both limits are array indexes, not control ids. Index 13 is button 1053, so recorded mode
// releases 1040 to 1052 and leaves 1053 alone; index 12 is 1052, so live mode disables 1040 to
// 1051 and keeps the live button usable.
constexpr int kDisabledInLive = 12;
constexpr int kControlMargin = 10;
constexpr int kButtonSize = 24;
constexpr int kButtonsPerRow = 9;
// A window without its control keeps the control's place at this size.
constexpr int kPlaceholderWidth = 358;
constexpr int kPlaceholderHeight = 240;
// Rounds up to whole rows: (18 + 9 - 1) / 9 gives 2, and a nineteenth button would give 3.
constexpr int kButtonRows = (CRecorderLinkDlg::kButtons + kButtonsPerRow - 1) / kButtonsPerRow;
// Nine buttons of 24 pixels with a gap of 2 after each, less the gap after the last: 9 * 26 - 2 =
// 232.
constexpr int kButtonRowsWidth = kButtonsPerRow * (kButtonSize + 2) - 2;
constexpr int kButtonsGap = 6;
constexpr int kGridGap = 4;
// The camera list's heading and three rows.
constexpr int kGridHeight = 85;
// The input, camera number and map columns, the list's borders and room for a vertical scroll
// bar when more than three cameras are wired: the camera name takes the rest.
constexpr int kGridFixedColumnsWidth = 196;

std::vector<DialogControl> LinkControls() {
    std::vector<DialogControl> controls;
    // Sixteen cameras of a PAL recorder, four rows of pictures with their labels, fit the
    // control (358 x 323 pixels); an NTSC recorder's smaller pictures fit too.
    controls.push_back(
        ActiveX(CRecorderLinkDlg::IDC_VIDMORA, C_Vidmora::kClassId, {6, 6, 239, 199}, WS_TABSTOP));
    // A recorder's name or the control's text may hold '&'.
    controls.push_back(
        Static(CRecorderLinkDlg::IDC_NO_CONTROL, "", {6, 6, 239, 199}, SS_NOPREFIX | SS_SUNKEN)
            .Hidden());
    // These places are in dialog units and only provisional, as PlaceControls moves the buttons in
    // pixels. Index 9 starts the second row (column 0, row 1) and takes bitmap 12, since the table
    // and not the index picks the picture.
    for (int i = 0; i < CRecorderLinkDlg::kButtons; ++i) {
        const int column = i % kButtonsPerRow;
        const int row = i / kButtonsPerRow;
        controls.push_back(PushButton(CRecorderLinkDlg::IDC_FIRST_BUTTON + static_cast<UINT>(i),
                                      mor::Format("BTTN_VM_%d", kBitmapOfButton[i]),
                                      {6 + column * 16, 190 + row * 16, 16, 15},
                                      BS_OWNERDRAW | WS_TABSTOP));
    }
    controls.push_back(GridControl(CRecorderLinkDlg::IDC_CAMERAS, {6, 226, 240, 54}));
    return controls;
}

} // namespace

const DialogTemplate& CRecorderLinkDlg::Template() {
    // Built at the first call and kept for the rest of the program, so the reference handed to
    // CDialog stays valid for each window made from it.
    static const DialogTemplate kTemplate{
        .id = IDD,
        .caption = "Vidmora Window",
        .cx = 252,
        .cy = 286,
        .controls = LinkControls(),
        // Centred in the work area: below the console's top bar, wholly on the screen.
        .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_CENTER,
    };
    return kTemplate;
}

CRecorderLinkDlg::CRecorderLinkDlg(ConsoleServices& services, CWnd* view, CVorn* recorder)
    : CDialog(Template(), nullptr), m_pRecorder(recorder), m_pView(view), m_services(services) {
    RegisterRecorderTexts();
    RegisterRecorderButtonBitmaps();
    MapNotify(kPlayButton, BN_CLICKED, &CRecorderLinkDlg::OnPlay);
    MapCommand(ID_PLAY, &CRecorderLinkDlg::OnPlay);
    // Stop (1046) is left out of the ranges because it must not enter recorded mode. 1047 is
    // mapped as a range of one so that its handler also receives the button's id.
    MapNotifyRange(1041, 1045, BN_CLICKED, &CRecorderLinkDlg::OnTransportButton);
    MapNotify(1046, BN_CLICKED, &CRecorderLinkDlg::OnStop);
    MapCommand(ID_STOP, &CRecorderLinkDlg::OnStop);
    MapNotifyRange(1047, 1047, BN_CLICKED, &CRecorderLinkDlg::OnTransportButton);
    MapNotify(kBack1MinuteButton, BN_CLICKED, &CRecorderLinkDlg::OnBack1Minute);
    MapNotify(kBack5MinutesButton, BN_CLICKED, &CRecorderLinkDlg::OnBack5Minutes);
    MapNotify(kBack15MinutesButton, BN_CLICKED, &CRecorderLinkDlg::OnBack15Minutes);
    MapNotify(kFromStartButton, BN_CLICKED, &CRecorderLinkDlg::OnGoToTime);
    MapNotify(kLiveButton, BN_CLICKED, &CRecorderLinkDlg::OnLiveVideo);
    MapNotify(kRecordedButton, BN_CLICKED, &CRecorderLinkDlg::OnRecorded);
    MapNotify(kPrintButton, BN_CLICKED, &CRecorderLinkDlg::OnPrint);
    MapNotifyRange(kSmallButton, kAllButton, BN_CLICKED, &CRecorderLinkDlg::OnScreenModeButton);
    MapCommand(ID_DISCONNECT, &CRecorderLinkDlg::OnDisconnect);
    // The callback holds a bare pointer to this window, so it may not outlive it; the destructor
    // takes it off again.
    m_Vidmora.m_onCallFailed = [this](const std::string& member) { OnCallFailed(member); };
}

CRecorderLinkDlg::~CRecorderLinkDlg() {
    // m_Vidmora is destroyed after this body, and after the members declared below it that
    // OnCallFailed uses. A call failing that late must not reach them.
    m_Vidmora.m_onCallFailed = nullptr;
}

BOOL CRecorderLinkDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pRecorder) {
        SetWindowText(mor::Format("Vorn %s, IP Address %s", m_pRecorder->m_String4.c_str(),
                                  m_pRecorder->m_String3.c_str()));
    }
    // Without the control m_Vidmora stays unattached. Its null m_hWnd is what ConnectToRecorder,
    // ControlRect, PlaceControls and ShowPictures test later on.
    if (GetDlgItem(IDC_VIDMORA)) {
        m_Vidmora.SubclassDlgItem(IDC_VIDMORA, this);
    } else if (CWnd* note = GetDlgItem(IDC_NO_CONTROL)) {
        // The window stays, and says why it shows no pictures.
        std::string reason = C_Vidmora::CreationFailure();
        note->SetWindowText("The video reader control could not be created" +
                            (reason.empty() ? std::string(".") : ": " + reason));
        note->MoveWindow(kControlMargin, kControlMargin, kPlaceholderWidth, kPlaceholderHeight);
        note->ShowWindow(SW_SHOW);
        CLogEntry("Vorn window without its control:", reason);
    }

    m_Grid.SubclassDlgItem(IDC_CAMERAS, this);
    m_Grid.m_pOwner = nullptr;
    m_Grid.m_nRowKind = CRecorderGrid::RowKind::LinkedCameras;
    m_Grid.RegisterComboControl();
    int cameras = 0;
    if (m_pRecorder) {
        // The list may hold null slots, which take no row and so are not counted. FillCameraRows
        // skips the same ones, which keeps its rows within this count.
        cameras = static_cast<int>(std::count_if(m_pRecorder->m_LinkedCameras.begin(),
                                                 m_pRecorder->m_LinkedCameras.end(),
                                                 [](const CBaseCameraSite* c) { return c; }));
    }
    // Two cameras still give three rows, five give five.
    m_nGridRows = std::max(cameras, 3);
    m_Grid.SetDataRowCount(static_cast<ROWCOL>(m_nGridRows));
    m_Grid.SetColCount(CRecorderGrid::kColumns);
    for (ROWCOL col = 1; col <= CRecorderGrid::kColumns; ++col) {
        // The heading texts must have consecutive ids in column order: column 1 loads
        // kCameraHeadingText itself, column 4 the id three higher.
        m_Grid.SetValue(0, col, AfxLoadString(kCameraHeadingText + col - 1));
    }
    CRect grid;
    m_Grid.GetClientRect(&grid);
    const int widths[] = {0, 35, 60, std::max(20, grid.Width() - 156), 80};
    for (ROWCOL col = 0; col <= CRecorderGrid::kColumns; ++col) {
        m_Grid.SetColWidth(col, widths[col]);
    }
    FillCameraRows();

    m_ToolTip.Create(this);
    m_ToolTip.Activate(TRUE);
    for (int i = 0; i < kButtons; ++i) {
        // The index ties three things together: button i has the id 1040 + i and the tip text
        // kRecorderButtonTipText + i. A new button or tip must keep that order in both.
        const UINT id = IDC_FIRST_BUTTON + static_cast<UINT>(i);
        m_Buttons[i].AutoLoad(id, this);
        m_ToolTip.AddTool(&m_Buttons[i], AfxLoadString(kRecorderButtonTipText + i));
    }
    // No screen bit is set yet, so this places the control and the buttons but leaves the grid and
    // the window at their template size.
    PlaceControls(false);
    UpdateButtonStates(FALSE);
    return TRUE;
}

// Must be called while the recorder object still exists, as its name and address are copied from
// it here. A second call does nothing, so the copies from the first one survive.
void CRecorderLinkDlg::ForgetRecorder() {
    if (!m_pRecorder) {
        return;
    }
    m_strForgottenName = m_pRecorder->m_String4;
    m_strForgottenAddress = m_pRecorder->m_String3;
    m_pRecorder = nullptr;
}

bool CRecorderLinkDlg::TakeRecorderAgain(CVorn* recorder) {
    // Both name and address must match exactly, and a window that still has a recorder takes no
    // other. The title and the camera rows are not rebuilt here.
    if (m_pRecorder || !recorder || recorder->m_String4 != m_strForgottenName ||
        recorder->m_String3 != m_strForgottenAddress) {
        return false;
    }
    m_pRecorder = recorder;
    return true;
}

void CRecorderLinkDlg::FillCameraRows() {
    if (!m_pRecorder) {
        return;
    }
    ROWCOL row = 1;
    for (const CBaseCameraSite* camera : m_pRecorder->m_LinkedCameras) {
        // The row number moves on only for a real camera, so the slots A, null, B fill rows 1 and
        // 2 with no blank row between them.
        if (!camera) {
            continue;
        }
        m_Grid.SetRowTexts(row, std::to_string(camera->m_nRecorderInput),
                           std::to_string(camera->m_Word2), camera->m_String3, camera->m_String2);
        ++row;
    }
    // The list only shows the wiring; the recorder setup changes it.
    for (ROWCOL r = 1; r <= static_cast<ROWCOL>(m_nGridRows); ++r) {
        for (ROWCOL col = 1; col <= CRecorderGrid::kColumns; ++col) {
            // The present style is read first so that only the read-only mark changes. The loop
            // runs over the filler rows too, since an empty row could otherwise be typed into.
            GridCellStyle style = m_Grid.GetStyle(r, col);
            style.readOnly = true;
            m_Grid.SetStyle(r, col, style);
        }
    }
}

BOOL CRecorderLinkDlg::PreTranslateMessage(MSG* pMsg) {
    // The tip control has no other way to see the mouse messages meant for the buttons, so it gets
    // each message before the dialog handles it.
    m_ToolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

// An empty text is the sign of success for ConnectToRecorder, so a new failure code must give some
// text. Results 1 and 2 both count as connected; 0 and unlisted values get the general message.
std::string CRecorderLinkDlg::ConnectFailureText(short result) {
    switch (result) {
    case 1:
    case 2:
        return {};
    case 3:
        return "Could not connect to Vorn: it is busy with another connection.";
    case 4:
        return "Could not connect to Vorn: the connection was cancelled.";
    case 5:
        return "Could not connect to Vorn: the password was refused.";
    default:
        return "Could not connect to Vorn";
    }
}

void CRecorderLinkDlg::ConnectToRecorder() {
    // Connect pumps messages: a click or a menu command may ask again meanwhile.
    if (IsConnecting() || IsConnected()) {
        return;
    }
    if (!m_Vidmora.m_hWnd) {
        AfxMessageBox(ConnectFailureText(0));
        return;
    }
    if (m_bLinkLost) {
        // What the control kept of the lost link goes before it links again.
        m_bDisconnecting = true;
        // Events the control raises during this call find m_bDisconnecting set, and OnControlEvent
        // then does not take them for a newly lost link.
        m_Vidmora.Disconnect();
        m_bDisconnecting = false;
    }
    // Set before Connect, because OnControlEvent, OnCancel and a second call can run inside it and
    // have to see the attempt. The end-of-link note is cleared with it, so that an earlier attempt
    // cannot spoil this one.
    m_nLinkFlags |= LinkConnecting;
    m_bLinkEndedWhileConnecting = false;
    // Connect takes pointers, so it gets local copies and m_strHost cannot be altered through
    // them.
    std::string host = m_strHost;
    long port = kRemotePort;
    const short result = m_Vidmora.Connect(&host, &port);
    // Cleared before a message box can open: while the bit is set, the window refuses to close and
    // ignores further connects.
    m_nLinkFlags &= ~static_cast<UINT>(LinkConnecting);
    const std::string failure = ConnectFailureText(result);
    if (failure.empty()) {
        // A new link starts in recorded mode. The bits are added with OR, which keeps the screen
        // mode chosen earlier.
        m_nLinkFlags |= LinkConnected | LinkRecorded;
        m_bLinkLost = false;
        ShowPictures();
        // The link was made and lost within the same call. OnLinkEnded runs only now because it
        // takes back the connected bit just set and hides the pictures just shown; it also
        // refreshes the buttons, hence the early return.
        if (std::exchange(m_bLinkEndedWhileConnecting, false)) {
            OnLinkEnded();
            return;
        }
    } else {
        CLogEntry("Vorn connection failed, result", static_cast<unsigned>(result));
        AfxMessageBox(failure);
    }
    UpdateButtonStates(FALSE);
}

void CRecorderLinkDlg::OnCallFailed(const std::string& member) {
    CLogEntry("Vidmora call failed:", member);
    if (m_bCallFailureTold) {
        return;
    }
    // Set before the box opens, since the box pumps messages and another failing call could
    // otherwise open a second one. It is not reset, so the operator is told once for each window
    // object.
    m_bCallFailureTold = true;
    AfxMessageBox("The video reader control did not carry out " + member +
                  ". The window stays open; the log file names each call that failed.");
}

// Gives the place in the window's own coordinates. A control 200 pixels wide is centred over the
// 232 of the buttons: 10 + (232 - 200) / 2 = 26. One 358 wide starts at the margin, 10.
CRect CRecorderLinkDlg::ControlRect() const {
    CRect control(0, 0, kPlaceholderWidth, kPlaceholderHeight);
    if (m_Vidmora.m_hWnd) {
        m_Vidmora.GetClientRect(&control);
    }
    // A picture narrower than the rows of buttons stands in the middle above them.
    const int left = kControlMargin + std::max(0, kButtonRowsWidth - control.Width()) / 2;
    return CRect(CPoint(left, kControlMargin), CSize(control.Width(), control.Height()));
}

void CRecorderLinkDlg::PlaceControls(bool sizeWindow) {
    // The control has taken the size of its layout: the window is laid out around it.
    const CRect control = ControlRect();
    if (m_Vidmora.m_hWnd) {
        m_Vidmora.MoveWindow(control);
        // What stands in the pictures' place when the link ended takes their place exactly.
        if (CWnd* note = GetDlgItem(IDC_NO_CONTROL)) {
            note->MoveWindow(control);
        }
    }
    // With a control 240 high, its bottom is at 250, the button rows start at 256 and 282, the
    // buttons end at 306 and the grid starts at 310.
    const int below = control.bottom + kButtonsGap;
    for (int i = 0; i < kButtons; ++i) {
        if (m_Buttons[i].m_hWnd) {
            m_Buttons[i].MoveWindow(kControlMargin + (i % kButtonsPerRow) * (kButtonSize + 2),
                                    below + (i / kButtonsPerRow) * (kButtonSize + 2), kButtonSize,
                                    kButtonSize);
        }
    }
    const int buttonsBottom = below + kButtonRows * (kButtonSize + 2) - 2;
    // Read from the flags, so SetScreenMode has to set its bit before it calls this method.
    const bool withGrid = (m_nLinkFlags & (LinkMediumScreen | LinkMultiScreen)) != 0;
    const int width = std::max(control.Width(), kButtonRowsWidth);
    if (withGrid) {
        // The list takes the window's width under the buttons: its heading and three rows
        // show without scroll bars.
        const int widths[] = {0, 35, 60, std::max(20, width - kGridFixedColumnsWidth), 80};
        for (ROWCOL col = 0; col <= CRecorderGrid::kColumns; ++col) {
            m_Grid.SetColWidth(col, widths[col]);
        }
        m_Grid.MoveWindow(kControlMargin, buttonsBottom + kGridGap, width, kGridHeight);
    }
    if (!sizeWindow) {
        return;
    }
    const int bottom = withGrid ? buttonsBottom + kGridGap + kGridHeight : buttonsBottom;
    SetWindowPos(nullptr, 0, 0, width + 2 * kControlMargin, bottom + kControlMargin,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Grown where it stood, it may reach past the screen's edge: it moves back, its title bar
    // kept on the screen so that it can always be moved and closed.
    mor::afx::KeepInWorkArea(*this);
}

void CRecorderLinkDlg::SetScreenMode(UINT mode) {
    if (mode != ID_SCREEN_SMALL && mode != ID_SCREEN_LARGE && mode != ID_SCREEN_ALL) {
        return;
    }
    // The three bits exclude one another, so all are cleared before one is set. The connection
    // bits are not touched.
    const UINT screenBits = LinkSmallScreen | LinkMediumScreen | LinkMultiScreen;
    m_nLinkFlags &= ~screenBits;
    if (mode == ID_SCREEN_SMALL) {
        m_Vidmora.SetFull_Screen_Mode(2);
        m_nLinkFlags |= LinkSmallScreen;
        m_Grid.ShowWindow(SW_HIDE);
    } else {
        m_Vidmora.SetFull_Screen_Mode(1);
        if (mode == ID_SCREEN_ALL) {
            m_Vidmora.SetMulti_Screen_Mode(30);
        }
        m_nLinkFlags |= mode == ID_SCREEN_ALL ? LinkMultiScreen : LinkMediumScreen;
    }
    // Runs after the calls on the control, whose size it measures, and before the grid is shown,
    // so that the grid does not appear in its old place.
    PlaceControls(true);
    if (mode != ID_SCREEN_SMALL) {
        m_Grid.ShowWindow(SW_SHOW);
    }
    UpdateButtonStates(TRUE);
}

void CRecorderLinkDlg::PlayCamera(UINT n) {
    // The sum is meant to wrap at 16 bits. For input 3 the view passes 33138; 33138 + 32400 =
    // 65538, which is 2 after the cut to uint16_t. Casting to short comes last.
    m_Vidmora.SetPlayCamera(static_cast<short>(static_cast<uint16_t>(n + 32400)));
}

// With modeOnly set, only the three screen buttons are refreshed. Otherwise the connection decides
// first, and an unconnected window returns early with its screen buttons as they were.
void CRecorderLinkDlg::UpdateButtonStates(BOOL modeOnly) {
    if (!modeOnly) {
        if (!IsConnected()) {
            // Nothing plays before a connection: the transport buttons wait for it.
            for (UINT id = IDC_FIRST_BUTTON; id <= IDC_LAST_BUTTON; ++id) {
                if (id == kSmallButton || id == kLargeButton || id == kAllButton) {
                    continue;
                }
                Button(id).SetPressed(FALSE);
                Button(id).EnableWindow(FALSE);
            }
            // The focus goes to the window itself so that it does not stay on a button that has
            // just been disabled.
            SetFocus();
            return;
        }
        const bool recorded = (m_nLinkFlags & LinkRecorded) != 0;
        // Live mode enables nothing itself. Buttons 1052, 1053 and 1057 work there because the
        // refresh after connecting, always in recorded mode, has enabled all 18.
        for (int i = 0; i < kButtons; ++i) {
            CBitmapButton& button = m_Buttons[i];
            if (recorded) {
                button.EnableWindow(TRUE);
                if (i < kReleasedInRecorded) {
                    button.SetPressed(FALSE);
                }
            } else if (i < kDisabledInLive) {
                button.EnableWindow(FALSE);
                button.SetPressed(FALSE);
            }
        }
        if (recorded) {
            Button(kRecordedButton).SetPressed(TRUE);
        } else {
            Button(kLiveButton).SetPressed(TRUE);
            Button(kRecordedButton).SetPressed(FALSE);
        }
    }
    const UINT shown = (m_nLinkFlags & LinkSmallScreen)    ? kSmallButton
                       : (m_nLinkFlags & LinkMediumScreen) ? kLargeButton
                       : (m_nLinkFlags & LinkMultiScreen)  ? kAllButton
                                                           : 0;
    // Zero means no screen mode has been set, and the three buttons then keep their look.
    if (shown != 0) {
        for (UINT id : {kSmallButton, kLargeButton, kAllButton}) {
            Button(id).SetPressed(id == shown);
        }
    }
    SetFocus();
}

void CRecorderLinkDlg::EnterRecordedMode(UINT id) {
    m_nLinkFlags |= LinkRecorded;
    // Releases 1040 to 1052, so the caller's button can be pressed only after it; in the other
    // order it would pop up again at once.
    UpdateButtonStates(FALSE);
    Button(id).SetPressed(TRUE);
    Button(kRecordedButton).SetPressed(TRUE);
}

void CRecorderLinkDlg::OnPlay() {
    EnterRecordedMode(kPlayButton);
    m_Vidmora.Play();
}

void CRecorderLinkDlg::OnTransportButton(UINT nID) {
    EnterRecordedMode(nID);
    switch (nID) {
    case 1041:
        m_Vidmora.Reverse_Play();
        break;
    case 1042:
        m_Vidmora.Fast_Forward();
        break;
    case 1043:
        m_Vidmora.Rewind();
        break;
    case 1044:
        m_Vidmora.Field_Advance();
        break;
    case 1045:
        m_Vidmora.Field_Reverse();
        break;
    case 1047:
        m_Vidmora.Pause();
        break;
    default:
        break;
    }
}

void CRecorderLinkDlg::OnStop() {
    // The recorded bit stays as it is. In recorded mode the refresh then releases the transport
    // button that was down.
    m_Vidmora.Stop_Play();
    UpdateButtonStates(FALSE);
}

void CRecorderLinkDlg::OnLiveVideo() {
    // Clearing the bit first makes the refresh disable the transport buttons. OnRecorded sets it
    // again, which enables them.
    m_nLinkFlags &= ~static_cast<UINT>(LinkRecorded);
    UpdateButtonStates(FALSE);
    Button(kLiveButton).SetPressed(TRUE);
    m_Vidmora.Play();
    m_Vidmora.Enter_Live_Look_In_Mode();
}

void CRecorderLinkDlg::OnRecorded() {
    m_nLinkFlags |= LinkRecorded;
    UpdateButtonStates(FALSE);
    m_Vidmora.Enter_Playback_Mode();
}

void CRecorderLinkDlg::OnPrint() {
    m_Vidmora.Print_Image();
}

void CRecorderLinkDlg::PlayFrom(std::tm start) {
    // Go_To_Time_Date takes pointers to shorts, hence the locals. std::tm counts months from 0 and
    // years from 1900, so tm_mon 0 becomes 1 and tm_year 100 becomes 2000.
    short hours = static_cast<short>(start.tm_hour);
    short minutes = static_cast<short>(start.tm_min);
    short seconds = static_cast<short>(start.tm_sec);
    short day = static_cast<short>(start.tm_mday);
    short month = static_cast<short>(start.tm_mon + 1);
    short year = static_cast<short>(start.tm_year + 1900);
    m_Vidmora.Go_To_Time_Date(&hours, &minutes, &seconds, &day, &month, &year);
    m_Vidmora.SetWaveletInfoEnable(TRUE);
    m_Vidmora.Play();
}

void CRecorderLinkDlg::PlayBack(int seconds, UINT button) {
    EnterRecordedMode(button);
    // The span is counted back from the console's clock at the moment of the click; the recorder
    // is not asked for its time.
    std::tm start = m_services.ConsoleClock().LocalTime();
    // mktime carries the fields over into the day, month and year before.
    start.tm_sec -= seconds;
    // Lets mktime work out whether summer time applies to the new time, instead of keeping the
    // setting of the present one.
    start.tm_isdst = -1;
    // Called for its effect on the fields, not its result. At 00:03:20, going back 300 seconds
    // makes tm_sec -280, and mktime turns that into 23:58:20 of the day before.
    std::mktime(&start);
    PlayFrom(start);
}

void CRecorderLinkDlg::OnBack1Minute() {
    PlayBack(60, kBack1MinuteButton);
}

void CRecorderLinkDlg::OnBack5Minutes() {
    PlayBack(300, kBack5MinutesButton);
}

void CRecorderLinkDlg::OnBack15Minutes() {
    PlayBack(900, kBack15MinutesButton);
}

void CRecorderLinkDlg::OnGoToTime() {
    // Entered before the dialog opens, so recorded mode and the pressed button remain after a
    // cancel, while no new start time is sent.
    EnterRecordedMode(kFromStartButton);
    CStartTimeDlg dialog(m_services.ConsoleClock().LocalTime(), this);
    if (dialog.DoModal() != IDOK) {
        SetFocus();
        return;
    }
    // The dialog returns the day and the time of day in two separate structures; the date is taken
    // whole and its hour, minute and second are replaced.
    std::tm start = dialog.m_StartDate;
    start.tm_hour = dialog.m_StartTime.tm_hour;
    start.tm_min = dialog.m_StartTime.tm_min;
    start.tm_sec = dialog.m_StartTime.tm_sec;
    PlayFrom(start);
}

void CRecorderLinkDlg::OnDisconnect() {
    m_bDisconnecting = true;
    m_Vidmora.Disconnect();
    m_bDisconnecting = false;
    // Must come before the flags are zeroed, because it sets the medium screen bit. The large
    // layout and its pressed button then remain on screen while the flags start again from
    // nothing.
    SetScreenMode(ID_SCREEN_LARGE);
    m_nLinkFlags = 0;
    UpdateButtonStates(FALSE);
}

void CRecorderLinkDlg::OnScreenModeButton(UINT nID) {
    // Maps the button ids onto the menu ids in the same order: 1054 + 32046 = 33100, and 1056
    // gives 33102.
    SetScreenMode(nID + 32046);
}

void CRecorderLinkDlg::PostCloseRequest() {
    if (m_pView && m_pView->m_hWnd) {
        // Posted rather than sent, so the handler that asked has returned before the view acts on
        // it and destroys this window. Without a live view nothing is posted and the window stays
        // open.
        m_pView->PostMessage(WM_RECORDER_WND_CLOSED, reinterpret_cast<WPARAM>(this), 0);
    }
}

void CRecorderLinkDlg::OnCancel() {
    if (IsConnecting()) {
        AfxMessageBox("Trying to connect, which may take few minutes.\n"
                      "              Please wait to completion.");
        return;
    }
    // After a lost link the connected bit is already clear, so the window closes without asking.
    if (IsConnected()) {
        if (AfxMessageBox("Do you want to disconnect ?", MB_YESNO) != IDYES) {
            return;
        }
        OnDisconnect();
    }
    PostCloseRequest();
}

void CRecorderLinkDlg::OnOK() {
    // Enter closes at once, but never under a connection attempt.
    if (IsConnecting()) {
        // The attempt is still running, so this only shows the request to wait and closes nothing.
        OnCancel();
        return;
    }
    PostCloseRequest();
}
