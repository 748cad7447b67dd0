#pragma once
// The dial window: never shown, it holds the dial parameters and the current call, and dials a
// unit's telephone number through the dial-up service before the link connects. It makes sure
// the phonebook entry exists (guiding the operator through making it), shows the call's states
// in the progress window, waits for the call to come up, fail or be cancelled, at most the
// time limit, turns the service's errors into the control's texts and warns of a slow line.
// Only the calls it made itself are ever hung up.

#include "platform/vb/VbForm.h"
#include "platform/win/DialUp.h"
#include "readerctl/unitlink/frmDialUpProgress.h"

#include <cstdint>
#include <set>
#include <string>

namespace mor::readerctl {

// Where the dial's settings lie: the account and the time limit.
inline constexpr const char* kDialUpSettingsApp = "Trevicon";
inline constexpr const char* kDialUpSettingsSection = "DialUp";
inline constexpr int kDefaultDialTimeLimitSeconds = 120;
// The longest number the dial parameters hold.
inline constexpr size_t kMostPhoneNumberChars = 128;

class frmDialup : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;

    frmDialup();
    ~frmDialup() override;

    // 0 the call is up; 3 it ended with a reported error (a cancel too) or the operator dropped
    // a slow line; 1 any other failure.
    int16_t DialNumber(const std::string& Number);
    // Hangs up the current call, then waits 3 seconds.
    void HangUp();
    void WaitAWhile(int16_t Seconds);
    // The address of the far end of the current call ("" when there is none).
    std::string RemoteAddress() const;

    static std::string Trim0(const std::string& Text);
    void ShowText(const std::string&) {}

    win::DialRequest DialParams;
    uint32_t hRasConn = 0;
    frmDialUpProgress& Progress() { return m_progress; }

private:
    int16_t DialAndWait();
    bool CheckEntry();
    bool CheckLineSpeed();
    void HangUpOwn();
    void CloseProgress();

    frmDialUpProgress m_progress;
    // The calls this window made and has not hung up.
    std::set<uint32_t> m_ownCalls;
    uint64_t m_dialSerial = 0;
};

// The library's dial window, made on first use and kept.
frmDialup& DialWindow();

} // namespace mor::readerctl
