/*
 * Places and enables the dialog bar's buttons and turns their clicks and presses into serial
 * commands on the application's send queue. A command is built in steps, the address first and
 * then the letter or parameter, and a failed step means it is not queued. Auxiliary functions
 * start on the press, not the click: RunAuxFunction keeps a momentary function's stop in
 * m_strStopCommand and sets m_bOutputOn, and EndAuxPress sends that stop once. Releasing,
 * disabling, hiding or destroying therefore all end in EndAuxPress, as does starting another
 * auxiliary function or Auto.
 */
#include "console/frame/CDomeBar.h"

#include "console/app/CMor3App.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/services/CLogEntry.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/CmdUI.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <ctime>
#include <string>

namespace {

using mor::devices::SerialCommand;

constexpr int kButtonWidth = 62;
constexpr int kButtonHeight = 35;
// A function code below this is a command letter; from 512 on a macro of the document.
constexpr int kLastLetterCode = 159;
constexpr int kFirstMacroCode = 512;

DialogControl BarButton(UINT id, const char* text, int x, int y) {
    return PushButton(id, text, {x, y, kButtonWidth, kButtonHeight});
}

struct ButtonPlace {
    UINT id;
    int x;
    int y;
};

// The same ids and corners as in Template(). A button moved in one table must be moved in the
// other, or LayoutButtons puts it back at the place given here.
constexpr ButtonPlace kPlaces[] = {
    {CDomeBar::IDC_AUTO, 14, 240},          {CDomeBar::IDC_TOUR, 76, 240},
    {CDomeBar::IDC_VIDEO, 14, 275},         {CDomeBar::IDC_FOCUS, 76, 275},
    {CDomeBar::IDC_FIRST_AUX, 14, 340},     {CDomeBar::IDC_FIRST_AUX + 1, 76, 340},
    {CDomeBar::IDC_FIRST_AUX + 2, 14, 375}, {CDomeBar::IDC_FIRST_AUX + 3, 76, 375},
    {CDomeBar::IDC_FIRST_AUX + 4, 14, 410}, {CDomeBar::IDC_FIRST_AUX + 5, 76, 410},
    {CDomeBar::IDC_FIRST_AUX + 6, 14, 445}, {CDomeBar::IDC_FIRST_AUX + 7, 76, 445},
};

// A letter that runs only while its button is held: its lower case stops it. 'A', 'E', 'G', 'M'
// and 'Q' act once.
bool IsMomentary(int code) {
    // The range starts at 0x40, so '@' counts as momentary too. Codes outside it, such as digits
    // or lower-case letters, act once and leave no stop owed.
    return code >= 0x40 && code <= 0x5A && code != 'A' && code != 'E' && code != 'G' &&
           code != 'M' && code != 'Q';
}

// Looks at the icon word alone, so callers check the type tag first, through LiveDome or, in
// StepTour, by themselves.
bool IsHelixDome(const CBaseCameraSite& camera) {
    return camera.m_Word1 == CPTZCmraSite::kHelixDomeIcon;
}

// `command` addressed to `number`, with `letter`; nothing when the unit cannot take them.
std::optional<SerialCommand> Addressed(int number, char letter, SerialCommand command) {
    auto addressed = mor::devices::SetCommandAddress(number, command);
    if (!addressed.ok()) {
        CLogEntry("Dialog bar: no command for site", static_cast<unsigned>(number));
        return std::nullopt;
    }
    auto lettered = mor::devices::SetCommandLetter(letter, addressed.value());
    if (!lettered.ok()) {
        CLogEntry("Dialog bar: no command letter", static_cast<unsigned char>(letter));
        return std::nullopt;
    }
    return lettered.value();
}

} // namespace

const DialogTemplate& CDomeBar::Template() {
    static const DialogTemplate kTemplate{.id = kTemplateId,
                                          .caption = "",
                                          .cx = 157,
                                          .cy = 480,
                                          .units = TemplateUnits::Pixels,
                                          .controls = {
                                              BarButton(IDC_AUTO, "Auto", 14, 240),
                                              BarButton(IDC_TOUR, "Tour", 76, 240),
                                              BarButton(IDC_VIDEO, "Video", 14, 275),
                                              BarButton(IDC_FOCUS, "Focus", 76, 275),
                                              BarButton(IDC_FIRST_AUX, "Aux. 1", 14, 340),
                                              BarButton(IDC_FIRST_AUX + 1, "Aux. 2", 76, 340),
                                              BarButton(IDC_FIRST_AUX + 2, "Aux. 3", 14, 375),
                                              BarButton(IDC_FIRST_AUX + 3, "Aux. 4", 76, 375),
                                              BarButton(IDC_FIRST_AUX + 4, "Aux. 5", 14, 410),
                                              BarButton(IDC_FIRST_AUX + 5, "Aux. 6", 76, 410),
                                              BarButton(IDC_FIRST_AUX + 6, "Aux. 7", 14, 445),
                                              BarButton(IDC_FIRST_AUX + 7, "Aux. 8", 76, 445),
                                          }};
    return kTemplate;
}

CDomeBar::CDomeBar() {
    // The array's buttons are all built with index 0; without this step each of them would run the
    // first function.
    for (int i = 0; i < kAuxButtons; ++i) {
        m_btnAux[static_cast<size_t>(i)].SetIndex(i);
    }
    MapCommand(IDC_AUTO, &CDomeBar::OnAuto);
    MapCommand(IDC_TOUR, &CDomeBar::OnTour);
    MapCommand(IDC_VIDEO, &CDomeBar::OnVideo);
    MapCommand(IDC_FOCUS, &CDomeBar::OnFocus);
    MapCommandRange(IDC_FIRST_AUX, IDC_LAST_AUX, &CDomeBar::OnAuxClicked);
    MapUpdateUIRange(IDC_AUTO, IDC_LAST_AUX, &CDomeBar::OnUpdateButtons);
    MapMessage(WM_CAPTURECHANGED, &CDomeBar::OnCaptureChanged);
}

CDomeBar::~CDomeBar() = default;

void CDomeBar::LayoutButtons() {
    for (const ButtonPlace& place : kPlaces) {
        if (CWnd* button = GetDlgItem(static_cast<int>(place.id))) {
            button->MoveWindow(place.x, place.y, kButtonWidth, kButtonHeight);
        }
    }
}

// Needs the button windows to exist already. Ids follow the array, so m_btnAux[3] takes
// IDC_FIRST_AUX + 3. The first failure ends the loop and leaves the earlier buttons subclassed.
BOOL CDomeBar::SubclassButtons() {
    for (int i = 0; i < kAuxButtons; ++i) {
        if (!m_btnAux[static_cast<size_t>(i)].SubclassDlgItem(IDC_FIRST_AUX + i, this)) {
            return FALSE;
        }
    }
    return m_btnTour.SubclassDlgItem(IDC_TOUR, this);
}

void CDomeBar::OnDestroy() {
    // Both stops are queued before the base class handles the destruction; afterwards no mouse
    // message would come to this window to end a drag or a press.
    EndDrag();
    EndAuxPress();
    CDialogBar::OnDestroy();
}

void CDomeBar::OnShowWindow(BOOL bShow, UINT nStatus) {
    CDialogBar::OnShowWindow(bShow, nStatus);
    if (!bShow) {
        EndDrag();
        EndAuxPress();
    }
}

int CDomeBar::OnMouseActivate(CWnd*, UINT, UINT) {
    // The click is still delivered to the bar, but it does not activate the window.
    return MA_NOACTIVATE;
}

// ---- the buttons ----

void CDomeBar::FocusMapFrame() {
    // Called first by the Auto, Tour, Video and Focus handlers, so the focus moves even when the
    // handler then finds nothing to do. The auxiliary handlers do not call it: a CAuxButton that
    // loses the focus ends its press.
    CMor3App* app = GetMor3App();
    if (app && app->MapFrame() && app->MapFrame()->m_hWnd) {
        app->MapFrame()->SetFocus();
    }
}

void CDomeBar::Queue(const SerialCommand& command) {
    if (CMor3App* app = GetMor3App()) {
        app->LinkSendQueue().QueueSerialCommand(command);
    }
}

void CDomeBar::Queue(const std::vector<SerialCommand>& commands) {
    for (const SerialCommand& command : commands) {
        Queue(command);
    }
}

CBaseCameraSite* CDomeBar::LiveDome() const {
    const CLocatorDoc* doc = GetLocatorDoc();
    CBaseCameraSite* camera = doc ? doc->m_pLiveCamera : nullptr;
    if (!camera || camera->m_Byte != CPTZCmraSite::kTypeTag || doc->m_nReportState != 0) {
        return nullptr;
    }
    return camera;
}

// Checks neither the type tag nor the report state; callers do that as they need. OnAuto relies on
// this to address a live camera that is not a dome.
std::optional<SerialCommand> CDomeBar::DomeCommand(char letter) const {
    const CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || !doc->m_pLiveCamera) {
        return std::nullopt;
    }
    return Addressed(doc->m_pLiveCamera->m_Word2, letter, mor::devices::DomeCommandTemplate);
}

void CDomeBar::OnAuto() {
    FocusMapFrame();
    const CLocatorDoc* doc = GetLocatorDoc();
    if (!doc || !doc->m_pLiveCamera || doc->m_nReportState != 0) {
        return;
    }
    // Nothing started is left running: a pending stop still goes.
    EndAuxPress();
    if (auto command = DomeCommand('A')) {
        Queue(*command);
    }
}

void CDomeBar::OnTour() {
    FocusMapFrame();
    const CBaseCameraSite* dome = LiveDome();
    if (!dome) {
        return;
    }
    if (!IsHelixDome(*dome)) {
        if (auto command = DomeCommand('^')) {
            Queue(*command);
        }
        return;
    }
    // AAA^0t~: the tour number in the last digit.
    auto command = mor::devices::SetCommandAddress(dome->m_Word2, mor::devices::DialogBarTemplate);
    // Each step runs only if the one before succeeded, so a bad address and a bad parameter both
    // end in the log entry below. The index counts from 0 and the command from 1: index 2 sends 3,
    // matching the label "Tour 3".
    if (command.ok()) {
        command = mor::devices::SetCommandParameter(m_nTourIndex + 1, command.value());
    }
    if (command.ok()) {
        Queue(command.value());
    } else {
        CLogEntry("Dialog bar: no tour command for dome", dome->m_Word2);
    }
}

void CDomeBar::OnVideo() {
    FocusMapFrame();
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetLocatorDoc();
    if (app && doc && doc->m_pLiveCamera && doc->m_nReportState == 0) {
        app->ToggleVideo();
    }
}

void CDomeBar::OnFocus() {
    FocusMapFrame();
    const CBaseCameraSite* dome = LiveDome();
    if (dome && IsHelixDome(*dome)) {
        if (auto command = DomeCommand('*')) {
            Queue(*command);
        }
    }
}

void CDomeBar::StepTour() {
    // LiveDome is not used here because it gives null while a report shows; the tour can still be
    // chosen then, though OnTour will not start it.
    const CLocatorDoc* doc = GetLocatorDoc();
    const CBaseCameraSite* dome = doc ? doc->m_pLiveCamera : nullptr;
    if (!dome || dome->m_Byte != CPTZCmraSite::kTypeTag || !IsHelixDome(*dome)) {
        return;
    }
    // Wraps after the fourth tour: index 3 becomes 0 and the label reads "Tour 1". Only the choice
    // and the label change; no command is sent.
    m_nTourIndex = (m_nTourIndex + 1) % 4;
    m_btnTour.SetWindowText(mor::Format("Tour %u", static_cast<unsigned>(m_nTourIndex + 1)));
}

bool CDomeBar::ButtonsEnabled() {
    const CMor3App* app = GetMor3App();
    return app && app->UserLoggedIn() && !app->PresetPanelShown() &&
           !(app->MainFrame() && app->MainFrame()->m_bShowCaptureFile);
}

// A non-null pHandlerInfo means the framework is only asking who would handle the command, so such
// queries pass through. Returning TRUE for a greyed button ends the routing, and its handler does
// not run.
BOOL CDomeBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // A button greyed after it was pressed (a logout, the preset panel) acts no more.
    if (nCode == CN_COMMAND && !pHandlerInfo && nID >= IDC_AUTO && nID <= IDC_LAST_AUX &&
        !ButtonsEnabled()) {
        return TRUE;
    }
    return CDialogBar::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDomeBar::OnUpdateButtons(CCmdUI* pCmdUI) {
    const bool enabled = ButtonsEnabled();
    // The update comes once for each button, but the first auxiliary one clears m_bOutputOn, so
    // the others send nothing more.
    if (!enabled && pCmdUI->m_nID >= IDC_FIRST_AUX && pCmdUI->m_nID <= IDC_LAST_AUX) {
        // A disabled button hears no release.
        EndAuxPress();
    }
    pCmdUI->Enable(enabled);
}

// ---- the auxiliary functions ----

void CDomeBar::RunAuxFunction(int index) {
    CMor3App* app = GetMor3App();
    const CLocatorDoc* doc = GetLocatorDoc();
    // ButtonsEnabled is asked here as well, because a press comes straight from CAuxButton's
    // button-down and does not pass through OnCmdMsg.
    if (!app || !doc || !ButtonsEnabled() || !doc->m_pCurrentButtons ||
        doc->m_pCurrentButtons->IsEmpty() || index < 0 || index >= kAuxButtons) {
        return;
    }
    // A stop still owed goes before anything new starts.
    EndAuxPress();
    std::string text = "Access\t";
    CObject* found = nullptr;
    // The set is keyed by the button's index, 0 to 7. A missing entry or one of another type ends
    // the call here, after the earlier stop has already gone.
    const auto* button = doc->m_pCurrentButtons->Lookup(static_cast<uint16_t>(index), found)
                             ? dynamic_cast<const CAuxiliaryBttn*>(found)
                             : nullptr;
    if (!button) {
        return;
    }
    const int code = button->m_Word3;
    if (code <= kLastLetterCode) {
        const char letter = static_cast<char>(code);
        // An auxiliary site current on the map goes before the live camera: its name, address and
        // command template are used even when both are set.
        const CAuxSite* aux = doc->m_pCurrentAuxSite;
        const CBaseCameraSite* camera = doc->m_pLiveCamera;
        if (!aux && !camera) {
            return;
        }
        text += aux ? aux->m_String3 : camera->m_String3;
        const auto command =
            aux ? Addressed(aux->m_Word2, letter, mor::devices::AuxCommandTemplate)
                : Addressed(camera->m_Word2, letter, mor::devices::DomeCommandTemplate);
        if (!command) {
            return;
        }
        if (IsMomentary(code)) {
            // Made from the command already addressed, so the stop reaches the unit that got the
            // start even if another camera becomes live while the button is held. For 'B', 66 + 32
            // gives 98, 'b'.
            auto stop = mor::devices::SetCommandLetter(static_cast<char>(code + 32), *command);
            if (stop.ok()) {
                m_strStopCommand = stop.value();
                m_bOutputOn = 1;
            }
        }
        Queue(*command);
        text += " ";
        text += button->m_String2;
        // The button's first word decides whether the press is logged, as "Access", a tab, the
        // site's name, a blank and the button's name. Macros are not logged here, as this branch
        // returns before them.
        if (button->GetWord(0) != 0) {
            app->AddActivity(text, std::time(nullptr));
        }
        return;
    }
    // Code 515 gives macro 3. Codes 160 to 512 give zero or less and numbers past the end of the
    // array fail the upper test, so neither sends anything.
    const int macro = code - kFirstMacroCode;
    if (macro > 0 && macro < doc->m_Macros.GetSize()) {
        mor::devices::SendMacro(app->LinkSendQueue(), doc->m_Macros[macro],
                                app->Settings().Get(Profile::MacroDelay));
    }
}

void CDomeBar::EndAuxPress() {
    if (!m_bOutputOn) {
        return;
    }
    // Cleared before the stop is queued, because one release can call this several times:
    // CAuxButton's button-up sends the stop, then the capture change and the click both find the
    // flag at 0.
    m_bOutputOn = 0;
    Queue(m_strStopCommand);
}

void CDomeBar::OnAuxClicked(UINT) {
    // The release on the button: its stop has gone with the button-up already; a click
    // without a press (the keyboard) finds nothing owed.
    EndAuxPress();
}
