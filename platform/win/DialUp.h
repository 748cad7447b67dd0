#pragma once
// Dial-up networking: check and create the phonebook entry, dial with a state notifier, hang up
// a call, list this process's calls, and read a call's line speed and the address of its far
// end. The back end is a setting ("Morvest\Dial-Up Networking", section "Settings", value
// "BackEnd"): "none" (the default: dial-up is not available), or "simulated", a dialer that
// plays a script of states, errors and delays (value "SimulatedScript"). There is no modem
// back end. States and errors carry the numbers of the system the control was made for.

#include "platform/base/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mor::win {

inline constexpr uint32_t kDialStateConnected = 0x2000;
inline constexpr uint32_t kDialStateDisconnected = 0x2001;
// Answers of ValidateEntryName.
inline constexpr uint32_t kDialEntryIsNew = 0;
inline constexpr uint32_t kDialEntryInvalidName = 123;
inline constexpr uint32_t kDialEntryExists = 183;
// The error a call reports once it was hung up by its caller.
inline constexpr uint32_t kDialErrorUserDisconnected = 631;

struct DialRequest {
    std::string entryName;
    std::string phoneNumber;
    std::string callbackNumber;
    std::string userName;
    std::string password; // never logged
    std::string domain;
};

// A call's progress: its state, and the error reported with it (0: none).
using DialNotify = std::function<void(uint32_t state, uint32_t error)>;

class DialUpService {
public:
    virtual ~DialUpService() = default;

    // "" when dial-up networking is there; else what to tell the operator.
    virtual std::string Unavailable() const = 0;
    // kDialEntryIsNew, kDialEntryExists, kDialEntryInvalidName, or another error.
    virtual uint32_t ValidateEntryName(const std::string& name) = 0;
    // Lets the operator make a new phonebook entry; 0 when one was made.
    virtual uint32_t CreateEntry() = 0;
    // Starts a call: 0 and its handle, or the error that refused it. The states come through
    // `notify`, from Poll, on the caller's thread.
    virtual uint32_t Dial(const DialRequest& request, DialNotify notify, uint32_t& handle) = 0;
    virtual uint32_t HangUp(uint32_t handle) = 0;
    // The calls of this process that are up or being made.
    virtual std::vector<uint32_t> Connections() const = 0;
    // The line speed of a call in bits per second; 0 when it cannot be read.
    virtual uint32_t LineSpeedBps(uint32_t handle) const = 0;
    // The address of the call's far end on the link; "" when there is none.
    virtual std::string RemoteAddress(uint32_t handle) const = 0;
    // Tells the notifiers what has happened since the last pass. The waiting loop calls it.
    virtual void Poll() = 0;
};

// One scripted moment of a simulated call: `afterMs` from the dial, a state and its error.
struct DialScriptStep {
    uint32_t afterMs = 0;
    uint32_t state = 0;
    uint32_t error = 0;
};

// What the simulated dialer does. As text, ';' between items:
//   "entry=exists|new|invalid|creatable|uncreatable" (creatable: new, and CreateEntry makes it;
//   uncreatable: new, and CreateEntry fails), "refuse=N" (Dial refuses with N), "speed=BPS",
//   "address=A.B.C.D", and steps "MS:STATE" or "MS:STATE/ERROR" in time order.
struct DialScript {
    enum class Entry { None, Exists, New, Invalid, Creatable, Uncreatable };
    Entry entry = Entry::Exists;
    uint32_t refusal = 0;
    uint32_t lineSpeedBps = 57600;
    std::string remoteAddress = "127.0.0.1";
    std::vector<DialScriptStep> steps;
};
Result<DialScript> ParseDialScript(std::string_view text);

// A dialer that plays a script on the time of the clock in force (CurrentClock).
class SimulatedDialer final : public DialUpService {
public:
    explicit SimulatedDialer(DialScript script);

    std::string Unavailable() const override { return {}; }
    uint32_t ValidateEntryName(const std::string& name) override;
    uint32_t CreateEntry() override;
    uint32_t Dial(const DialRequest& request, DialNotify notify, uint32_t& handle) override;
    uint32_t HangUp(uint32_t handle) override;
    std::vector<uint32_t> Connections() const override;
    uint32_t LineSpeedBps(uint32_t handle) const override;
    std::string RemoteAddress(uint32_t handle) const override;
    void Poll() override;

    // A call that another program of the machine made: up, and listed by no one but itself.
    uint32_t ForeignCall();
    // What the dialer was asked: every request, and every handle hung up.
    const std::vector<DialRequest>& Dialled() const { return m_dialled; }
    const std::vector<uint32_t>& HungUp() const { return m_hungUp; }
    DialScript& Script() { return m_script; }

private:
    struct Call {
        uint32_t handle = 0;
        uint32_t startMs = 0;
        size_t nextStep = 0;
        bool ours = true;
        bool hungUp = false;
        bool toldHangUp = false;
        DialNotify notify;
    };
    Call* Find(uint32_t handle);
    const Call* Find(uint32_t handle) const;

    DialScript m_script;
    std::vector<Call> m_calls;
    uint32_t m_nextHandle = 0x1000;
    std::vector<DialRequest> m_dialled;
    std::vector<uint32_t> m_hungUp;
};

// The service the setting chose, made on first use.
DialUpService& CurrentDialUp();
inline constexpr std::string_view kDialUpUnavailableText =
    "Dial-up networking is not available on this system";

// Puts a service in force for one scope (tests) and restores the previous one.
class ScopedDialUp {
public:
    explicit ScopedDialUp(DialUpService& service);
    ~ScopedDialUp();
    ScopedDialUp(const ScopedDialUp&) = delete;
    ScopedDialUp& operator=(const ScopedDialUp&) = delete;

private:
    DialUpService* m_previous;
};

} // namespace mor::win
