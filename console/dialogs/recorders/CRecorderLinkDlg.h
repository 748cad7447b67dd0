#pragma once
// The modeless window through which the operator watches one network recorder (template 1713):
// the video reader control (1027), 18 bitmap buttons for playing and the screen layouts
// (1040-1057), and the cameras wired to the recorder (1059). The map view creates it, sets
// its host, connects it and destroys it when the window posts its close request (WM_USER+2 to
// the view, WPARAM the window).
//
// A connection attempt pumps messages until the control returns: while it runs, further
// connects are ignored and the window refuses to close.
//
// When the control's link to the recorder ends (the recorder gone, the link cut), the window
// no longer passes for live: the control's text and the time its pictures stopped stand in the
// pictures' place, the transport buttons are released, and the log file gets a line naming the
// recorder. A click on the recorder, or the window closed and opened again, connects anew.

#include "console/dialogs/recorders/CRecorderGrid.h"
#include "console/dialogs/recorders/C_Vidmora.h"
#include "platform/afx/BitmapButton.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/ToolTipCtrl.h"

#include <array>
#include <ctime>
#include <string>

class ConsoleServices;
class CVorn;

class CRecorderLinkDlg : public CDialog {
public:
    static constexpr UINT IDD = 1713;
    static constexpr UINT IDC_VIDMORA = 1027;
    static constexpr UINT IDC_FIRST_BUTTON = 1040;
    static constexpr UINT IDC_LAST_BUTTON = 1057;
    static constexpr UINT IDC_CAMERAS = 1059;
    // Where the window says why it shows no pictures: no control, or the link ended.
    static constexpr UINT IDC_NO_CONTROL = 1060;
    static constexpr int kButtons = 18;
    static constexpr UINT WM_RECORDER_WND_CLOSED = WM_USER + 2;
    static constexpr long kRemotePort = 1024;

    enum : UINT {
        LinkConnected = 0x01,
        LinkSmallScreen = 0x02,
        LinkMediumScreen = 0x04,
        LinkMultiScreen = 0x08,
        LinkConnecting = 0x10,
        LinkRecorded = 0x20,
    };
    enum : UINT {
        ID_SCREEN_SMALL = 33100,
        ID_SCREEN_LARGE = 33101,
        ID_SCREEN_ALL = 33102,
        ID_PLAY = 33118,
        ID_STOP = 33119,
        ID_DISCONNECT = 33088,
    };
    static const DialogTemplate& Template();

    CRecorderLinkDlg(ConsoleServices& services, CWnd* view, CVorn* recorder);
    ~CRecorderLinkDlg() override;

    // Create() (CDialog's) makes the window from its template, owned by the main window.
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDestroy() override;
    // The control's status text is kept; the end of its link is shown and logged.
    void OnControlEvent(UINT nCtrlId, const mor::com::EventCall& call) override;

    void ConnectToRecorder();
    void SetScreenMode(UINT mode);
    // The control's PlayCamera gets n + 32400 as a 16-bit value: the view passes a camera's
    // input + 33135, so the control gets the input's 0-based index.
    void PlayCamera(UINT n);
    void UpdateButtonStates(BOOL modeOnly);

    void OnPlay();
    void OnStop();
    void OnBack1Minute();
    void OnBack5Minutes();
    void OnBack15Minutes();
    void OnGoToTime();
    void OnLiveVideo();
    void OnRecorded();
    void OnPrint();
    void OnDisconnect();
    void OnScreenModeButton(UINT nID);
    void OnOK() override;
    void OnCancel() override;

    bool IsConnected() const { return (m_nLinkFlags & LinkConnected) != 0; }
    bool IsConnecting() const { return (m_nLinkFlags & LinkConnecting) != 0; }
    // The link ended without the operator's asking, and no connection has been made since.
    bool IsLinkLost() const { return m_bLinkLost; }
    CVorn* Recorder() const { return m_pRecorder; }
    // The sites are read anew (a login): the window lets go of its recorder but keeps its name
    // and address, and goes on showing what it shows.
    void ForgetRecorder();
    // Takes `recorder` as its own when it is the one forgotten (the same name and address).
    bool TakeRecorderAgain(CVorn* recorder);
    CBitmapButton& Button(UINT id) { return m_Buttons[id - IDC_FIRST_BUTTON]; }
    // The text Connect's result gives the operator; empty for a connection.
    static std::string ConnectFailureText(short result);

    UINT m_nLinkFlags = 0;
    std::string m_strHost;
    CVorn* m_pRecorder;
    // What names the recorder while the window has none (ForgetRecorder).
    std::string m_strForgottenName;
    std::string m_strForgottenAddress;
    std::array<CBitmapButton, kButtons> m_Buttons;
    CRecorderGrid m_Grid;
    int m_nGridRows = 0;
    C_Vidmora m_Vidmora;
    CToolTipCtrl m_ToolTip;
    CWnd* m_pView;

private:
    // The transport buttons 1041-1045 and 1047: recorded mode, then the control's member.
    void OnTransportButton(UINT nID);
    // Recorded mode, the buttons updated, `id` and 1053 shown pressed.
    void EnterRecordedMode(UINT id);
    void PlayFrom(std::tm start);
    void PlayBack(int seconds, UINT button);
    void FillCameraRows();
    // Where the control stands: its own size, below the title bar.
    CRect ControlRect() const;
    // The control, the buttons below it and, with the medium and multi-screen modes, the
    // camera list below them; `sizeWindow` sizes the window around them.
    void PlaceControls(bool sizeWindow);
    void PostCloseRequest();
    // A dispatch call that failed: logged, and the operator told once.
    void OnCallFailed(const std::string& member);
    // The control's link ended under a connected window.
    void OnLinkEnded();
    // The pictures give way to `text` in the control's place, or come back.
    void ShowPicturesStopped(const std::string& text);
    void ShowPictures();
    // The recorder's name and address, also after the sites were read anew.
    std::string RecorderName() const;
    std::string RecorderAddress() const;

    ConsoleServices& m_services;
    bool m_bCallFailureTold = false;
    // The control's last status text (DisplayMessage).
    std::string m_strControlMessage;
    bool m_bLinkLost = false;
    // The link ended inside the connection attempt: lost when Connect then says it was made.
    bool m_bLinkEndedWhileConnecting = false;
    // A link that ends under the window's own Disconnect, or as the window goes, is no loss.
    bool m_bDisconnecting = false;
    bool m_bDestroying = false;
};
