#include "readerctl/core/UnitLinkService.h"

namespace mor::readerctl {

namespace {

// Answers that nothing is pending or connecting, so a caller goes on to send, and the send ends
// here. The pending flags of the base class still work and keep what is set.
class NoLinkRequests final : public UnitRequests {
public:
    bool RequestPending() const override { return false; }
    bool BusyConnecting() const override { return false; }
    void ArmRequestTimeout(int32_t) override {}
    void ArmReplyWait(int32_t) override {}
    void SendUnitCommand(int16_t, int32_t, int32_t) override {}
    void SendPreparedRequest(int16_t) override {}
    void SendDiscoveryRequest() override {}
};

class NoDomeConsole final : public DomeConsole {
public:
    void RemoteSendPtz(std::span<const uint8_t>) override {}
    std::vector<uint8_t> TakeDomeCommand() override { return {}; }
    std::vector<uint8_t> TakeMouseTrackCommand() override { return {}; }
    void ConnectionChanged() override {}
    bool SteeringReady() const override { return false; }
    void ResetSteering() override {}
    void SetFullScreenCamera(uint8_t) override {}
};

} // namespace

std::unique_ptr<UnitRequests> UnitLinkService::NoLink() {
    return std::make_unique<NoLinkRequests>();
}

std::unique_ptr<DomeConsole> UnitLinkService::NoConsole() {
    return std::make_unique<NoDomeConsole>();
}

void UnitLinkService::SetRequests(std::unique_ptr<UnitRequests> requests) {
    // The old object is destroyed here with its pending flags, so a reference taken earlier from
    // Requests() must not be used afterwards.
    m_requests = requests ? std::move(requests) : NoLink();
}

void UnitLinkService::SetDomeConsole(std::unique_ptr<DomeConsole> dome) {
    m_dome = dome ? std::move(dome) : NoConsole();
}

void UnitLinkService::ResetOptions() {
    LinkOptions& options = Options();
    options.liveMode = false;
    options.connectionRole = 0;
    options.alarmImageCounts = {5, 10, 5};
    options.autoDisconnect = true;
    options.slowLink = true;
    options.engineBaseInterval = 5;
    options.engineExtraInterval = 0;
    options.useExtraInterval = true;
    options.siteCameraMask16 = 0xFFFF;
    options.siteCameraMask32 = 0xFFFF;
    options.discoveryPending = true;
    options.selectedDisk = 0;
    options.customCameraMask = false;
    options.customCameraMask16 = 0xFFFF;
    options.customCameraMask32 = 0xFFFF;
}

void UnitLinkService::SetEngineBaseInterval(int16_t intervalMs) {
    Options().engineBaseInterval = intervalMs;
}

void UnitLinkService::SetEngineExtraInterval(int16_t intervalMs) {
    Options().engineExtraInterval = intervalMs;
}

void UnitLinkService::SetUseExtraInterval(bool use) {
    Options().useExtraInterval = use;
}

bool UnitLinkService::TakeDiscoveryPending() {
    // Reading and clearing go together: after ResetOptions the first call gives true and the next
    // false, so one raise leads to one request.
    LinkOptions& options = Options();
    const bool pending = options.discoveryPending;
    options.discoveryPending = false;
    return pending;
}

void UnitLinkService::SetAlarmDownloadSettings(const std::array<uint8_t, 3>& imageCounts,
                                               bool autoDisconnect) {
    Options().alarmImageCounts = imageCounts;
    Options().autoDisconnect = autoDisconnect;
}

} // namespace mor::readerctl
