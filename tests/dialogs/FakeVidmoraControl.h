#pragma once
// A stand-in for the video reader control, served under its class identifier: it records each
// member the console calls with its arguments, answers Connect with a scripted result (and
// may run something while "connecting", as the control's pumping wait lets other messages
// in), and fails the members it is told to fail. It raises the two events the console hears,
// GenericCommand and DisplayMessage, when a test says so.

#include "platform/afx/Wnd.h"
#include "platform/com/ControlObject.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FakeVidmoraControl : public mor::com::ControlObject {
public:
    FakeVidmoraControl();

    bool CreateControlWindow(CWnd* site, const mor::com::ControlRect& rect) override;
    CWnd* GetControlWindow() override { return m_window.get(); }

    // Serves new controls of the class identifier from this process; Revoke undoes it. The
    // control made last is `Last()`.
    static void Register();
    static void Revoke();
    static std::shared_ptr<FakeVidmoraControl> Last();

    // "Member(arg, ...)" per call, in order.
    std::vector<std::string> m_calls;
    // What Connect answers; new controls start with s_defaultConnectResult.
    static inline short s_defaultConnectResult = 1;
    short m_connectResult = s_defaultConnectResult;
    std::function<void()> m_whileConnecting;
    // Runs inside each member call, with the member's name, after it is noted.
    std::function<void(const std::string& member)> m_whileCalled;
    std::set<std::string> m_failing;
    std::unique_ptr<CWnd> m_window;

    void RaiseGenericCommand(short command);
    // `text` in the control's code page; the container hears it in its own.
    void RaiseDisplayMessage(const std::string& text);

private:
    mor::com::DispStatus Note(const std::string& member, const std::string& args);
};
