// The control's events in the recorder window: what the control says of its link to the
// recorder, and the window's answer when that link ends.

#include "console/dialogs/recorders/CRecorderLinkDlg.h"

#include "console/services/CLogEntry.h"
#include "console/services/ConsoleServices.h"
#include "console/site/CVorn.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/com/EventSink.h"
#include "platform/win/Clock.h"

namespace {

// Said when the control gave no text of its own before its link ended.
constexpr const char* kLinkEndedText = "The link to the Vorn ended.";

bool IsBlank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

void CRecorderLinkDlg::OnDestroy() {
    // The control goes with the window, and its link with it: no loss to tell.
    m_bDestroying = true;
    CDialog::OnDestroy();
}

void CRecorderLinkDlg::OnControlEvent(UINT nCtrlId, const mor::com::EventCall& call) {
    if (nCtrlId != IDC_VIDMORA || call.args.size() != 1 || m_bDestroying) {
        return;
    }
    const mor::com::Variant& arg = call.args[0].Deref();
    if (call.id == C_Vidmora::kEventDisplayMessage) {
        // A container's text is UTF-8; the window shows 1252.
        if (auto text = arg.ToString()) {
            m_strControlMessage = mor::Utf8OrCp1252ToCp1252Escaped(text.value());
        }
        return;
    }
    if (call.id != C_Vidmora::kEventGenericCommand) {
        return;
    }
    const auto command = arg.ToInteger();
    if (!command ||
        (command.value() != C_Vidmora::kLinkLost && command.value() != C_Vidmora::kLinkClosed)) {
        return;
    }
    if (m_bDisconnecting) {
        return;
    }
    if (IsConnecting()) {
        // Connect's result says whether the recorder had answered first.
        m_bLinkEndedWhileConnecting = true;
        return;
    }
    if (IsConnected()) {
        OnLinkEnded();
    }
}

void CRecorderLinkDlg::OnLinkEnded() {
    const std::string said = IsBlank(m_strControlMessage) ? kLinkEndedText : m_strControlMessage;
    m_strControlMessage.clear();
    m_bLinkLost = true;
    // The control has stopped playing: nothing plays here until a new connection.
    m_nLinkFlags &= ~static_cast<UINT>(LinkConnected | LinkRecorded);
    UpdateButtonStates(FALSE);
    const std::string stopped =
        mor::FormatTime("%H:%M:%S on %b %d", m_services.ConsoleClock().LocalTime());
    ShowPicturesStopped(said + "\n\nThe pictures stopped at " + stopped +
                        "; nothing here is live.\n\nTo connect again, click the Vorn on the map, "
                        "or close this window and open it again.");
    // Whatever the long log's setting: the operator's record of when the pictures stopped.
    CLogEntry::Failure("Vorn link lost:",
                       mor::Format("%s, IP Address %s, %s", RecorderName().c_str(),
                                   RecorderAddress().c_str(), said.c_str()));
}

void CRecorderLinkDlg::ShowPicturesStopped(const std::string& text) {
    CWnd* note = GetDlgItem(IDC_NO_CONTROL);
    if (!note || !m_Vidmora.m_hWnd) {
        return;
    }
    note->SetWindowText(text);
    note->MoveWindow(ControlRect());
    m_Vidmora.ShowWindow(SW_HIDE);
    note->ShowWindow(SW_SHOW);
}

void CRecorderLinkDlg::ShowPictures() {
    if (!m_Vidmora.m_hWnd) {
        return;
    }
    if (CWnd* note = GetDlgItem(IDC_NO_CONTROL)) {
        note->ShowWindow(SW_HIDE);
    }
    m_Vidmora.ShowWindow(SW_SHOW);
}

std::string CRecorderLinkDlg::RecorderName() const {
    return m_pRecorder ? m_pRecorder->m_String4 : m_strForgottenName;
}

std::string CRecorderLinkDlg::RecorderAddress() const {
    return m_pRecorder ? m_pRecorder->m_String3 : m_strForgottenAddress;
}
