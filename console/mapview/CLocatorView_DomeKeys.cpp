// The map view's keyboard: the numeric camera and alarm entry (Ctrl or F11, F12 held while the
// digits are typed on the numeric keypad) and the dome keys, which steer the current dome while
// held. A dome key's stop goes out however the press ends: released, or the view losing the
// keyboard while it is down.

#include "console/mapview/CLocatorView.h"

#include "console/app/CMor3App.h"
#include "console/devices/AlarmState.h"
#include "console/devices/SendMacro.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/ViewCommandEdits.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CBaseCameraSite.h"
#include "console/site/CUserSetup.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <string>

namespace {

using mor::devices::SerialCommand;
using mor::mapview::WithAddress;
using mor::mapview::WithLetter;

constexpr UINT VK_F11 = VK_F1 + 10;
constexpr UINT VK_F12 = VK_F1 + 11;
// The key message's flags: bit 14 is set on an auto-repeat.
constexpr UINT kRepeatFlag = 0x4000;
constexpr UINT kScanFlags = 0x1FF;
// Grey keys by their flags (scan code and the extended bit).
constexpr UINT kKeypadEnter = 0x11C;
constexpr UINT kGreyHome = 0x147;
constexpr UINT kGreyEnd = 0x14F;
constexpr UINT kGreyPageUp = 0x149;
constexpr UINT kGreyPageDown = 0x151;

constexpr int kFirstRepeatSpeed = 5;
constexpr int kMaxSpeed = 31;
constexpr int kMaxDigits = 4;
constexpr const char* kProgramRight = "Program Button";

} // namespace

DomeKeyLetters CLocatorView::DomeKeyFor(UINT nChar, UINT nFlags) {
    const UINT flags = nFlags & kScanFlags;
    switch (nChar) {
    case VK_RETURN:
        return flags == kKeypadEnter ? DomeKeyLetters{'V'} : DomeKeyLetters{};
    case VK_LEFT:
        return {'L'};
    case VK_UP:
        return {'U'};
    case VK_RIGHT:
        return {'R'};
    case VK_DOWN:
        return {'D'};
    case VK_INSERT:
        return {'I'};
    case VK_DELETE:
        return {'O'};
    // The keypad's corners move on both axes and stop both.
    case VK_HOME:
        return flags == kGreyHome ? DomeKeyLetters{'N'} : DomeKeyLetters{'U', 'L', 'l', 'u'};
    case VK_END:
        return flags == kGreyEnd ? DomeKeyLetters{'F'} : DomeKeyLetters{'L', 'D', 'l', 'd'};
    case VK_PRIOR:
        return flags == kGreyPageUp ? DomeKeyLetters{'P'} : DomeKeyLetters{'U', 'R', 'u', 'r'};
    case VK_NEXT:
        return flags == kGreyPageDown ? DomeKeyLetters{'C'} : DomeKeyLetters{'D', 'R', 'd', 'r'};
    default:
        return {};
    }
}

void CLocatorView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CMor3App* app = GetMor3App();
    // A console nobody is logged into steers no dome and takes no camera or alarm number.
    if (!app || !app->UserLoggedIn()) {
        CScrollView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    if ((nFlags & kRepeatFlag) != 0) {
        // Held: the dome speeds up by one per repeat.
        if (m_nHeldKey == nChar && m_bDomeKeyMoving &&
            app->Settings().Get(Profile::PTArrowKeysSpeedUpdate) != 0) {
            m_nPtzSpeed = std::min(m_nPtzSpeed + 1, kMaxSpeed);
            std::string text(m_DomeCommand.text().substr(0, 4));
            text += mor::Format("%02u~", static_cast<unsigned>(m_nPtzSpeed));
            if (auto command = SerialCommand::FromText(text)) {
                app->LinkSendQueue().QueueSerialCommand(command.value());
            }
        }
        return;
    }
    if (nChar == VK_CONTROL || nChar == VK_F11 || nChar == VK_F12) {
        m_nDigitEntry = nChar == VK_F12 ? DigitEntry::Alarm : DigitEntry::Camera;
        m_nDigitCount = 0;
        SetStatusText(nChar == VK_F12 ? "Enter Alarm No" : "Enter Camera No");
        return;
    }
    if (m_nHeldKey != 0) {
        return;
    }
    const DomeKeyLetters letters = DomeKeyFor(nChar, nFlags);
    if (letters.first == 0) {
        return;
    }
    m_nHeldKey = nChar;
    m_bDomeKeyMoving = true;
    mor::devices::SendQueue& queue = app->LinkSendQueue();
    m_DomeCommand = WithLetter(letters.first, m_DomeCommand);
    queue.QueueSerialCommand(m_DomeCommand);
    m_bSecondStopPending = letters.second != 0;
    if (!m_bSecondStopPending) {
        m_StopCommand = WithLetter(*mor::devices::StopLetterFor(letters.first), m_StopCommand);
        return;
    }
    m_DomeCommand = WithLetter(letters.second, m_DomeCommand);
    queue.QueueSerialCommand(m_DomeCommand);
    m_StopCommand = WithLetter(letters.stop, m_StopCommand);
    m_SecondStopCommand = WithLetter(letters.secondStop, m_SecondStopCommand);
}

void CLocatorView::StopDomeKey() {
    CMor3App* app = GetMor3App();
    m_nPtzSpeed = kFirstRepeatSpeed;
    m_nHeldKey = 0;
    if (!m_bDomeKeyMoving || !app) {
        m_bDomeKeyMoving = false;
        return;
    }
    m_bDomeKeyMoving = false;
    app->LinkSendQueue().QueueSerialCommand(m_StopCommand);
    if (m_bSecondStopPending) {
        app->LinkSendQueue().QueueSerialCommand(m_SecondStopCommand);
    }
    m_bSecondStopPending = false;
}

void CLocatorView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_CONTROL || nChar == VK_F11 || nChar == VK_F12) {
        EndDigitEntry();
        return;
    }
    if (m_nDigitEntry != DigitEntry::None && nChar >= VK_NUMPAD0 && nChar <= VK_NUMPAD0 + 9) {
        if (m_nDigitCount < kMaxDigits) {
            m_DigitBuffer[m_nDigitCount++] = static_cast<char>('0' + (nChar - VK_NUMPAD0));
        }
        return;
    }
    if (nChar == m_nHeldKey) {
        StopDomeKey();
    }
}

void CLocatorView::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    Deselect();
    CScrollView::OnChar(nChar, nRepCnt, nFlags);
}

void CLocatorView::OnKillFocus(CWnd* pNewWnd) {
    // A held key's release goes to whoever has the keyboard now: stop the dome here.
    StopDomeKey();
    m_nDigitEntry = DigitEntry::None;
    m_nDigitCount = 0;
    CScrollView::OnKillFocus(pNewWnd);
}

void CLocatorView::EndDigitEntry() {
    const DigitEntry kind = m_nDigitEntry;
    const int count = m_nDigitCount;
    m_nDigitEntry = DigitEntry::None;
    m_nDigitCount = 0;
    SetStatusText("");
    // An entry begun before a logout selects nothing after it.
    const CMor3App* app = GetMor3App();
    if (kind == DigitEntry::None || count == 0 || !app || !app->UserLoggedIn()) {
        return;
    }
    int number = 0;
    for (int i = 0; i < count; ++i) {
        number = number * 10 + (m_DigitBuffer[i] - '0');
    }
    if (kind == DigitEntry::Alarm) {
        SelectAlarmByNumber(number);
    } else {
        SelectCameraByNumber(number);
    }
}

void CLocatorView::SelectAlarmByNumber(int number) {
    namespace AlarmState = mor::devices::AlarmState;
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    // A number beyond the table has no state: it selects nothing.
    const std::optional<uint32_t> state = app->AlarmStates().Get(number);
    if (!state || (*state & AlarmState::Monitored) == 0 ||
        (*state & (AlarmState::IsAlarmPoint | AlarmState::IsAccessPoint)) == 0) {
        return;
    }
    auto* site = const_cast<CSite*>(AlarmPointSite(number));
    if (!site) {
        return;
    }
    Deselect();
    // Its map first: only a site on the map in sight is selected.
    GoToMap(site);
    Select(site);
}

void CLocatorView::SelectCameraByNumber(int number) {
    CMor3App* app = GetMor3App();
    CLocatorDoc* doc = GetDocument();
    if (!app || !doc || number > 0xFFFF) {
        return;
    }
    auto* camera =
        dynamic_cast<CBaseCameraSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(number)));
    const CUserSetup* user = app->CurrentUser();
    if (!camera || !user ||
        !(user->m_Rights.Contains(kProgramRight) ||
          user->m_Cameras.Contains(std::to_string(number)))) {
        return;
    }
    Deselect();
    MakeCurrentCamera(camera);
    m_DomeCommand = WithLetter('#', m_DomeCommand);
    const auto [receiver, macro] = CameraCallOf(number);
    if (macro > 0) {
        SendDocumentMacro(macro);
    }
    app->LinkSendQueue().QueueSerialCommand(receiver > 0 ? WithAddress(receiver - 1, m_DomeCommand)
                                                         : m_DomeCommand);
    // Selected once its map is in sight.
    GoToMap(camera);
    Select(camera);
}

void CLocatorView::CallUpDomeSite(CSite* dome, int number) {
    CMor3App* app = GetMor3App();
    if (!app) {
        return;
    }
    Deselect();
    // The dome called up is the selection and the current camera, its commands addressed to
    // it, wherever its icon stands (a preset icon's dome may stand on another map).
    MakeCurrentCamera(dome);
    Select(dome);
    m_pSelectedSite = dome;
    m_DomeCommand = WithLetter('#', m_DomeCommand);
    const auto [receiver, macro] = CameraCallOf(number);
    if (receiver == 0) {
        app->LinkSendQueue().QueueSerialCommand(m_DomeCommand);
        return;
    }
    app->LinkSendQueue().QueueSerialCommand(WithAddress(receiver - 1, m_DomeCommand));
    SendDocumentMacro(macro);
}
