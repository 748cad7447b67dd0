// The map view's commands to the switcher, its monitors, the multiplexers behind it, the VCRs
// and the domes: cameras to monitors and multiplexer inputs, sequences, multiplexer keys and
// layouts, the VCR keys, Refresh, Video Hold and the factory reset of a plain dome.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/SendQueue.h"
#include "console/dialogs/cameras/CSelectCameraDlg.h"
#include "console/dialogs/sites/DomeCommandPacer.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/frame/CTopBar.h"
#include "console/mapview/ViewCommandEdits.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CMonitorSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/Prompts.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

using mor::devices::SerialCommand;
using mor::mapview::WithAddress;
using mor::mapview::WithLetter;

constexpr uint8_t kMonitorTag = CMonitorSite::kTypeTag;
constexpr uint8_t kDomeTag = CPTZCmraSite::kTypeTag;
constexpr uint16_t kHelixDomeIcon = CPTZCmraSite::kHelixDomeIcon;
// A selected site with this icon greys the Select item in OnUpdateSiteSelect.
constexpr uint16_t kNoSelectIcon = 102;
// Multiplexers are monitor sites told apart by their icon alone, so changing the icon also changes
// which commands the site accepts.
constexpr uint16_t kMultiplexerIcons[] = {104, 105};
// Cameras count from zero here, so this allows 512 of them.
constexpr int kMaxCamera = 511;
constexpr int kMaxMonitorNumber = 100;
constexpr int kMonitorLetters = 8;
// Each monitor letter has a block of 64 addresses; the eight letters start at 0, 64, 128 and so on
// up to 448.
constexpr int kLettersPerBase = 64;

// The templates consist of a three-character address, a command letter, a two-character parameter
// and the closing ~. The handlers fill in the address and the parameter and leave the rest.
constexpr SerialCommand kSiteSelectCommand{"000#00~"};
constexpr SerialCommand kMultiplexerCommand{"000%00~"};
constexpr SerialCommand kSequenceCommand{"001$00~"};
constexpr SerialCommand kAlarmDisplayCommand{"000700~"};
constexpr SerialCommand kVcrCommand{"030%00~"};

// The multiplexer's function keys and layouts by command: the function number F.
struct MultiplexerKey {
    UINT id;
    // Added to the multiplexer's base in m_Word3 to give the address of the command.
    int function;
};
constexpr MultiplexerKey kMultiplexerKeys[] = {
    {32866, 17}, {32867, 22}, {32868, 21}, {32869, 20}, {32870, 23}, {32871, 24}, {32872, 25},
    {32873, 19}, {32874, 26}, {32875, 27}, {32876, 28}, {32878, 30}, {32879, 18}, {33063, 29},
    {33064, 30}, {33065, 31}, {33066, 32}, {33067, 33}, {33068, 34}, {33069, 35}, {33070, 36},
    {33071, 37}, {33072, 38}, {33073, 39}, {33074, 40}, {33075, 41}, {33076, 42}, {33077, 43},
    {33078, 44}, {33079, 45}, {33080, 46}, {33081, 47}, {33082, 48},
};

struct VcrKey {
    UINT id;
    // Put in as the last character of the address by OnVcrKey.
    char key;
};
constexpr VcrKey kVcrKeys[] = {{32889, '2'}, {32890, '5'}, {32891, '4'},
                               {32892, '3'}, {32983, '6'}, {32984, '7'}};

bool IsMultiplexer(const CSite* site) {
    return site && site->m_Byte == kMonitorTag &&
           std::find(std::begin(kMultiplexerIcons), std::end(kMultiplexerIcons), site->m_Word1) !=
               std::end(kMultiplexerIcons);
}

// The number before the TAB of a camera row.
std::optional<int> RowNumber(const std::string& row) {
    // Without a TAB the find gives npos and the whole row is taken as the number.
    const std::string digits = row.substr(0, row.find('\t'));
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The digits must fill the whole field: "12" before the TAB gives 12, while "12a" or an empty
    // field gives no number. A minus sign is accepted, so callers have to test the range
    // themselves.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

} // namespace

void CLocatorView::MapDeviceCommands() {
    MapCommand(ID_SITE_SELECT, &CLocatorView::OnSiteSelect);
    MapUpdateUI(ID_SITE_SELECT, &CLocatorView::OnUpdateSiteSelect);
    // Sequence 1 has an ID apart from the other three, so it is mapped as a range of one to reach
    // the same handler.
    MapCommandRange(ID_SEQUENCE_1, ID_SEQUENCE_1, &CLocatorView::OnSequence);
    MapCommandRange(ID_SEQUENCE_2, ID_SEQUENCE_4, &CLocatorView::OnSequence);
    MapCommand(ID_ALARM_ON_OFF, &CLocatorView::OnAlarmOnOff);
    MapCommand(ID_MULTIPLEXER_SELECT, &CLocatorView::OnMultiplexerSelect);
    MapCommand(ID_MULTIPLEXER_MONITOR, &CLocatorView::OnMultiplexerMonitor);
    for (const MultiplexerKey& key : kMultiplexerKeys) {
        // The IDs do not run without gaps. Each is mapped as its own range because a range handler
        // is given the ID, which it needs to find the key in the table.
        MapCommandRange(key.id, key.id, &CLocatorView::OnMultiplexerKey);
    }
    for (const VcrKey& key : kVcrKeys) {
        MapCommandRange(key.id, key.id, &CLocatorView::OnVcrKey);
    }
    MapCommand(ID_REFRESH_SCREEN, &CLocatorView::OnRefreshScreen);
    MapCommand(ID_VIDEO_HOLD, &CLocatorView::OnVideoHold);
    MapUpdateUI(ID_VIDEO_HOLD, &CLocatorView::OnUpdateVideoHold);
    MapCommand(ID_CLEAR_SETUP, &CLocatorView::OnClearSetup);
    MapUpdateUI(ID_CLEAR_SETUP, &CLocatorView::OnUpdateClearSetup);
}

// Reads how a camera is called from the application's table. A number outside the table gives a
// default entry rather than an error.
CLocatorView::CameraCallEntry CLocatorView::CameraCallOf(int camera) const {
    CMor3App* app = GetMor3App();
    if (!app || camera < 0 || static_cast<size_t>(camera) >= app->CameraCalls().size()) {
        return {};
    }
    const uint32_t entry = app->CameraCalls()[static_cast<size_t>(camera)];
    // The receiver is in the low 16 bits and the macro in the high 16: 0x00030005 is receiver 5
    // with macro 3. Neither can be negative, so callers test the macro only against the end of the
    // list.
    return {static_cast<int>(entry & 0xFFFF), static_cast<int>(entry >> 16)};
}

// A true result also proves that the application and the selection exist; the handlers below rely
// on it and use both without testing them again.
bool CLocatorView::SwitcherCommandAllowed() const {
    CMor3App* app = GetMor3App();
    return app && m_pSelectedSite && app->InProgrammingMode() == 0;
}

// Leaves the monitor screen only when there is a current map to go back to.
void CLocatorView::ReturnFromMonitorScreen() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || !doc->m_pCurrentMap) {
        return;
    }
    LeaveMonitorScreen();
}

// Sends a camera to the selected monitor: the right-clicked camera if there is one, otherwise the
// one picked in a dialog.
void CLocatorView::OnSiteSelect() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!SwitcherCommandAllowed() || !doc) {
        return;
    }
    const int monitor = m_pSelectedSite->m_Word2;
    // Done before the dialog opens, so that nobody is asked for a camera when the monitor number
    // does not fit into the command. The monitor word counts from one.
    auto command = mor::devices::SetCommandParameter(monitor - 1, kSiteSelectCommand);
    if (!command) {
        return;
    }
    int camera = -1;
    // A right-clicked camera with a number above 511 is not used; the dialog asks for one instead.
    if (m_pRightClickedCamera && m_pRightClickedCamera->m_Word2 <= kMaxCamera) {
        camera = m_pRightClickedCamera->m_Word2;
    } else {
        CSelectCameraDlg dialog(doc, app->CameraCount(), this);
        dialog.m_nListKind = CSelectCameraDlg::kCameras;
        if (dialog.DoModal() != IDOK) {
            return;
        }
        // A row without a readable number becomes -1 and ends the command at the range test.
        camera = RowNumber(dialog.m_strSelected).value_or(-1);
        if (camera < 0 || camera > kMaxCamera) {
            return;
        }
    }
    const auto [receiver, macro] = CameraCallOf(camera);
    // Receivers count from one, with 0 for none. Receiver 5 is addressed as 4, and the camera's
    // macro follows it; the receiver must be queued first. A camera without a receiver is
    // addressed by its own number.
    if (receiver > 0) {
        app->LinkSendQueue().QueueSerialCommand(WithAddress(receiver - 1, command.value()));
        if (macro < doc->m_Macros.GetSize()) {
            SendDocumentMacro(macro);
        }
    } else {
        app->LinkSendQueue().QueueSerialCommand(WithAddress(camera, command.value()));
    }
    ReturnFromMonitorScreen();
}

void CLocatorView::OnUpdateSiteSelect(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_pSelectedSite && m_pSelectedSite->m_Word1 != kNoSelectIcon);
}

// The sequence number becomes the address of the command and the monitor its parameter.
void CLocatorView::OnSequence(UINT nID) {
    CMor3App* app = GetMor3App();
    if (!SwitcherCommandAllowed()) {
        return;
    }
    // The IDs after ID_SEQUENCE_2 follow on: an offset of 0 is sequence 2 and an offset of 2 is
    // sequence 4.
    const int sequence = nID == ID_SEQUENCE_1 ? 1 : static_cast<int>(nID - ID_SEQUENCE_2) + 2;
    const int monitor = m_pSelectedSite->m_Word2;
    auto command =
        mor::devices::SetCommandParameter(monitor - 1, WithAddress(sequence, kSequenceCommand));
    if (!command) {
        return;
    }
    app->LinkSendQueue().QueueSerialCommand(command.value());
    app->OnVideoOff();
    ReturnFromMonitorScreen();
    // The title changes only when the sequence runs on this console's own monitor and the video
    // window exists.
    if (monitor - 1 == app->CommandTemplatesAddress() && app->MainFrame() &&
        app->MainFrame()->m_wndVideo.m_hWnd) {
        app->MainFrame()->m_wndVideo.SetWindowText("SEQUENCE");
    }
}

void CLocatorView::OnAlarmOnOff() {
    CMor3App* app = GetMor3App();
    if (!SwitcherCommandAllowed()) {
        return;
    }
    // Only the parameter is filled in, with the monitor; the address stays 000.
    auto command =
        mor::devices::SetCommandParameter(m_pSelectedSite->m_Word2 - 1, kAlarmDisplayCommand);
    if (!command) {
        return;
    }
    app->LinkSendQueue().QueueSerialCommand(command.value());
    app->OnVideoOff();
    ReturnFromMonitorScreen();
}

// Two ways lead to the multiplexer input: the macro of a right-clicked camera, or a number picked
// in the dialog, which is added to the multiplexer's base.
void CLocatorView::OnMultiplexerSelect() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!SwitcherCommandAllowed() || !doc || !IsMultiplexer(m_pSelectedSite)) {
        return;
    }
    const int base = m_pSelectedSite->m_Word3;
    auto command =
        mor::devices::SetCommandParameter(m_pSelectedSite->m_Word2 - 1, kMultiplexerCommand);
    if (!command) {
        return;
    }
    if (m_pRightClickedCamera) {
        // The camera's own macro, when it is meant for this multiplexer.
        const int camera = m_pRightClickedCamera->m_Word2;
        const auto [receiver, macro] = CameraCallOf(camera);
        // A camera with no receiver or with no such macro ends the command here, before the video
        // window and the screen are touched.
        if (receiver == 0 || macro >= doc->m_Macros.GetSize()) {
            return;
        }
        const std::string& text = doc->m_Macros[macro];
        const size_t tab = text.find('\t');
        if (tab == std::string::npos) {
            return;
        }
        // The macro's first command starts after the TAB, and its parameter is five places past
        // the TAB. In "Gate" TAB "065%02~" that is "02", which must equal the parameter for this
        // multiplexer's monitor. The length is tested first because substr throws when it starts
        // past the end.
        if (text.size() >= tab + 7 && text.substr(tab + 5, 2) == command.value().parameter()) {
            SendDocumentMacro(macro);
        }
    } else {
        CSelectCameraDlg dialog(doc, app->CameraCount(), this);
        dialog.m_nListKind = CSelectCameraDlg::kNumbers;
        if (dialog.DoModal() != IDOK || dialog.m_nSelection < 0) {
            return;
        }
        // Rows count from zero and inputs from one: with base 64 the first row gives address 65.
        auto addressed =
            mor::devices::SetCommandAddress(base + dialog.m_nSelection + 1, command.value());
        if (addressed) {
            app->LinkSendQueue().QueueSerialCommand(addressed.value());
        }
    }
    // Also reached when the macro was meant for another multiplexer and nothing was sent.
    EnableVideoWindow();
    ReturnFromMonitorScreen();
}

// Sends one function key or layout to the selected multiplexer. It does not go through
// SwitcherCommandAllowed, so it also works in programming mode.
void CLocatorView::OnMultiplexerKey(UINT nID) {
    CMor3App* app = GetMor3App();
    if (!app || !IsMultiplexer(m_pSelectedSite)) {
        return;
    }
    const auto* key = std::find_if(std::begin(kMultiplexerKeys), std::end(kMultiplexerKeys),
                                   [nID](const MultiplexerKey& k) { return k.id == nID; });
    const int monitor = m_pSelectedSite->m_Word2;
    if (key == std::end(kMultiplexerKeys) || monitor < 1 || monitor > kMaxMonitorNumber) {
        return;
    }
    // With base 64 and function 17 the address is 81. The parameter is set only if the address was
    // accepted, and the command is queued only if both were.
    auto command = mor::devices::SetCommandAddress(m_pSelectedSite->m_Word3 + key->function,
                                                   kMultiplexerCommand);
    if (command) {
        command = mor::devices::SetCommandParameter(monitor - 1, command.value());
    }
    if (command) {
        app->LinkSendQueue().QueueSerialCommand(command.value());
    }
}

// Sets the multiplexer's base address, which OnMultiplexerSelect and OnMultiplexerKey add to. It
// is written straight into the selected site and nothing is sent.
void CLocatorView::OnMultiplexerMonitor() {
    CMor3App* app = GetMor3App();
    if (!app || !m_pSelectedSite || m_pSelectedSite->m_Byte != kMonitorTag) {
        return;
    }
    CSelectCameraDlg dialog(GetDocument(), app->CameraCount(), this);
    dialog.m_nListKind = CSelectCameraDlg::kMonitors;
    if (dialog.DoModal() == IDOK && dialog.m_nSelection >= 0 &&
        dialog.m_nSelection < kMonitorLetters) {
        // The third choice, with selection 2, stores 128. The limit of eight choices keeps the
        // base at 448 or below.
        m_pSelectedSite->m_Word3 = static_cast<uint16_t>(kLettersPerBase * dialog.m_nSelection);
    }
}

void CLocatorView::OnVcrKey(UINT nID) {
    CMor3App* app = GetMor3App();
    if (!app || !m_pSelectedSite) {
        return;
    }
    const auto* key = std::find_if(std::begin(kVcrKeys), std::end(kVcrKeys),
                                   [nID](const VcrKey& k) { return k.id == nID; });
    if (key == std::end(kVcrKeys)) {
        return;
    }
    // The key is the address's last digit: 03K%NN~.
    auto command = mor::devices::SetCommandParameter(m_pSelectedSite->m_Word2, kVcrCommand);
    if (!command) {
        return;
    }
    std::string text = command.value().ToString();
    // Key '5' turns the address 030 into 035. The changed text goes through FromText again, so
    // only a well-formed command is queued.
    text[2] = key->key;
    if (auto vcr = SerialCommand::FromText(text)) {
        app->LinkSendQueue().QueueSerialCommand(vcr.value());
    }
}

void CLocatorView::OnRefreshScreen() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    Invalidate(TRUE);
    if (app && app->TopBar() && app->TopBar()->m_hWnd) {
        app->TopBar()->Invalidate(TRUE);
    }
    if (app && app->MainFrame()) {
        app->MainFrame()->Invalidate(TRUE);
        if (app->MainFrame()->m_wndDialogBar.m_hWnd) {
            app->MainFrame()->m_wndDialogBar.Invalidate(TRUE);
        }
    }
    // Without a live camera there is no dome to send to, and only the windows are painted again.
    if (app && doc && doc->m_pLiveCamera) {
        app->LinkSendQueue().QueueSerialCommand(WithLetter('8', m_DomeCommand));
    }
}

void CLocatorView::OnVideoHold() {
    if (CLocatorDoc* doc = GetDocument()) {
        doc->m_nVideoHold = doc->m_nVideoHold ? 0 : 1;
    }
}

void CLocatorView::OnUpdateVideoHold(CCmdUI* pCmdUI) {
    const CLocatorDoc* doc = GetDocument();
    // The mark shows only while the report state is 0, so Video Hold can be on without being
    // checked.
    pCmdUI->SetCheck(doc && doc->m_nVideoHold == 1 && doc->m_nReportState == 0);
}

void CLocatorView::OnUpdateClearSetup(CCmdUI* pCmdUI) {
    // A factory reset belongs to programming mode, like the rest of the "Dbl" menu.
    pCmdUI->Enable(ProgrammingDomes() && m_pSelectedSite && m_pSelectedSite->m_Byte == kDomeTag &&
                   m_pSelectedSite->m_Word1 != kHelixDomeIcon);
}

// Acts on the document's live camera, not on the selection, and tests programming mode again for
// itself. A HelixDome gets three paced commands, while any other dome gets one command and has its
// site record reset to match.
void CLocatorView::OnClearSetup() {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    auto* dome = doc ? dynamic_cast<CPTZCmraSite*>(doc->m_pLiveCamera) : nullptr;
    if (!app || !dome || !ProgrammingDomes()) {
        return;
    }
    if (dome->m_Word1 == kHelixDomeIcon) {
        if (AfxMessageBox("Caution: Setup Programmed For This\nHelixDome Will Be Returned To "
                          "Factory Defaults.",
                          MB_OKCANCEL) != IDOK) {
            return;
        }
        // The pacer keeps the dome's 250 ms between the steps without holding the view.
        if (!m_pPacer) {
            // Made once and kept in the view, because Run returns while steps may still be waiting
            // for the timer; a local pacer would be gone before they were sent.
            m_pPacer = std::make_unique<DomeCommandPacer>(*this, kPacerTimerId,
                                                          app->LinkSendQueue(), nullptr);
        }
        m_pPacer->SetAddress(dome->m_Word2);
        // The last step is followed by no wait, since nothing comes after it.
        m_pPacer->Run(
            {{.parameter = "2C"}, {.parameter = "3A"}, {.parameter = "26", .wait = false}});
        return;
    }
    if (AfxMessageBox("Caution: All Programmed Information For This\n PTZ Site Will Be Returned "
                      "To Factory \nDefaults. All Presets Will Be Deleted.",
                      MB_OKCANCEL) != IDOK) {
        return;
    }
    // The dome itself is reset by this command; the lines below only bring the console's own
    // record into line with it.
    app->LinkSendQueue().QueueSerialCommand(WithLetter('M', m_DomeCommand));
    dome->m_Word4 = 1;
    for (int word : {2, 3, 4, 5, 7, 8}) {
        // SetWord takes the value first and the index second: the listed words become 0, and word
        // 9 below becomes 2.
        dome->SetWord(0, word);
    }
    dome->SetWord(2, 9);
    dome->m_WordArray.RemoveAll();
    for (uint16_t key = 0; key < 8; ++key) {
        // RemoveKey drops only the pointer, so the button has to be deleted first. Where a key has
        // no button, the delete does nothing.
        delete dome->m_Buttons.Get(key);
        dome->m_Buttons.RemoveKey(key);
    }
    dome->m_Buttons.RemoveAll();
    // The document may still be showing this dome's buttons; the pointer is cleared so that it
    // does not go on using the emptied list.
    if (doc->m_pCurrentButtons == &dome->m_Buttons) {
        doc->m_pCurrentButtons = nullptr;
    }
}
