// The dial-up service in force: the one a test put in place, else the back end the setting
// names. A back end the setting names wrongly, or a script that does not read, leaves dial-up
// unavailable, with a warning.
#include "platform/win/DialUp.h"

#include "platform/win/RegistryStore.h"
#include "platform/win/Warning.h"

#include <cctype>
#include <memory>

namespace mor::win {

namespace {

constexpr const char* kSettingsKey = "Morvest\\Dial-Up Networking";
constexpr const char* kSettingsSection = "Settings";

// Stands in for a missing back end, so that callers have a service to call in every case. Requests
// to check, create or dial are refused with 1, and no notifier is kept or called.
class NoDialUp final : public DialUpService {
public:
    std::string Unavailable() const override { return std::string(kDialUpUnavailableText); }
    uint32_t ValidateEntryName(const std::string&) override { return 1; }
    uint32_t CreateEntry() override { return 1; }
    uint32_t Dial(const DialRequest&, DialNotify, uint32_t& handle) override {
        handle = 0;
        return 1;
    }
    uint32_t HangUp(uint32_t) override { return 0; }
    std::vector<uint32_t> Connections() const override { return {}; }
    uint32_t LineSpeedBps(uint32_t) const override { return 0; }
    std::string RemoteAddress(uint32_t) const override { return {}; }
    void Poll() override {}
};

std::unique_ptr<DialUpService> ServiceOfSetting() {
    RegistryStore& store = RegistryStore::Instance();
    std::string backEnd = store.GetString(kSettingsKey, kSettingsSection, "BackEnd", "none");
    for (char& c : backEnd) {
        // The character goes through unsigned char because tolower is undefined for negative
        // values. Lower-casing lets "Simulated" match as well.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    if (backEnd == "simulated") {
        Result<DialScript> script =
            ParseDialScript(store.GetString(kSettingsKey, kSettingsSection, "SimulatedScript", ""));
        if (script.ok()) {
            return std::make_unique<SimulatedDialer>(std::move(script.value()));
        }
        // After this warning control falls through to the service that refuses calls, so a bad
        // script does not stop the program.
        ReportWarning("dial-up: the simulated dialer's script does not read: " +
                      script.error().message);
    } else if (backEnd != "none") {
        ReportWarning("dial-up: no back end \"" + backEnd + "\"; dial-up is not available");
    }
    return std::make_unique<NoDialUp>();
}

// Each thread has its own slot, handed out by reference so that the scoped override can write to
// it.
DialUpService*& InForce() {
    thread_local DialUpService* service = nullptr;
    return service;
}

} // namespace

DialUpService& CurrentDialUp() {
    if (DialUpService* service = InForce()) {
        return *service;
    }
    // The setting is read once per thread, at the first call with no override in place; later
    // changes to it do not reach that thread.
    thread_local std::unique_ptr<DialUpService> chosen = ServiceOfSetting();
    return *chosen;
}

ScopedDialUp::ScopedDialUp(DialUpService& service) : m_previous(InForce()) {
    InForce() = &service;
}

ScopedDialUp::~ScopedDialUp() {
    // This writes the slot of the thread running the destructor, so the scope must end on the
    // thread that opened it, and nested scopes in reverse order.
    InForce() = m_previous;
}

} // namespace mor::win
