#pragma once
// The console's one login box: one edit that first asks for the user name (label "Name") and
// then, in the same edit, for the password (label "Password"). Two templates show it: the
// start-up box (CNamePasswordDlg, template 1146) and the top bar's box (CLoginDlg, template
// 141), which also runs the identity check. Both behave as this class says.
//
// A name is looked up among the document's users (CLocatorDoc::FindUser), exactly, case and
// all; a name nobody has gives "No Such Name Registered" and the box asks for a name again. The
// user checks the password (CUserSetup::CheckPassword), so the box keeps no copy of it; a wrong
// password starts again at the name, without a message. Neither a name nor a password stays in
// the edit. DoModal returns IDOK only after a registered name and that user's password;
// m_strName and m_pUser then name the user (and are empty otherwise). Cancel and Escape end it
// with IDCANCEL.
//
// With the mode "ID Check" (m_strMode, set by the opener) the box is the identity check: its
// caption reads "ID Check", only the name of the user logged in is taken, and the user has one
// minute, tested once a second by the console's clock, to give name and password. A check that
// is not passed logs the user out (ConsoleServices::LogOut) before DoModal returns: Cancel,
// Escape or closing the box, a missed minute, a timer that cannot be started, a box that
// cannot be made. Only a passed check returns IDOK, so a caller may treat anything else as a
// failed check and needs to log nobody out itself.
//
// Every failed attempt (a name nobody has, a wrong password) is recorded with the name tried,
// never the password, whatever the long log and whichever box it was typed in
// (ConsoleServices::AddLoginFailure). From the third failure in a row the box takes no
// entry for a while (LoginBrake: 1 second, then 2, 4 ... up to 30), its label counting the
// seconds down; the count is the console's, so a box opened anew waits the same. A login that
// succeeds releases the brake.

#include "platform/afx/Dialog.h"

#include <cstdint>
#include <string>

class ConsoleServices;
class CUserSetup;

class CLoginBox : public CDialog {
public:
    // The entry of both templates.
    enum : UINT { IDC_ENTRY = 230 };
    static constexpr int kMaxEntry = 12;
    static constexpr const char* kIdCheck = "ID Check";
    static constexpr UINT_PTR kCheckTimer = 1;
    static constexpr UINT kCheckTickMs = 1000;
    static constexpr uint32_t kCheckTimeMs = 60 * 1000;
    static constexpr UINT_PTR kBrakeTimer = 2;
    static constexpr UINT kBrakeTickMs = 250;

    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void DoDataExchange(CDataExchange* pDX) override;

    bool IsIdCheck() const { return m_strMode == kIdCheck; }
    // Whether the box is holding the next entry back.
    bool IsWaiting() const { return m_bWaiting; }

    // "ID Check" for the identity check; empty for a login.
    std::string m_strMode;
    std::string m_strEntry;
    // 0: the edit asks for the name; 1: for the password.
    int m_nStep = 0;
    std::string m_strName;
    CUserSetup* m_pUser = nullptr;

protected:
    // `labelId` is the template's label of "Name" and "Password". The users come from the
    // services' document, the user logged in and the clock from the services.
    CLoginBox(const DialogTemplate& dialogTemplate, UINT labelId, ConsoleServices& services,
              CWnd* pParent);

    // Starts the identity check's once-a-second timer; false when the system has none to give.
    virtual bool StartCheckTimer();

private:
    CUserSetup* FindNamed(const std::string& name) const;
    void AskForName();
    // The trail of a failed attempt: `why` and the name tried.
    void RecordFailure(const char* why, const std::string& name);
    // After a failure: waits when the failures in a row ask for it.
    void BrakeAfterFailure();
    void StartWaiting();
    // Shows the seconds left, or takes entries again when the wait is over; false while
    // the box still waits.
    bool UpdateWait();

    UINT m_nLabelId;
    ConsoleServices& m_services;
    // The user whose name was given, until the password is.
    CUserSetup* m_pNamed = nullptr;
    uint32_t m_checkStartMs = 0;
    bool m_bWaiting = false;
};
