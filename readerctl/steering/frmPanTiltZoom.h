#pragma once
// The dome console: it composes dome messages (a 3-byte message with its check byte, or a
// 4-byte mouse-track message) and keeps them until the engine sends them, the short ones as
// request 142 and the track ones as request 190, one a tick.
//
// Messages wait in order, short and track apart, so that nothing the operator did is lost while
// the unit is slow to answer: a stop takes the place of a waiting start of its motor, a newer
// start of a motor replaces the older one, and an equal message merges with the one waiting.
// Stops, presets and camera messages are never dropped; a full queue gives up its oldest start,
// and says so in the log. Nothing outlives the connection it was made for.

#include "platform/base/Result.h"
#include "readerctl/core/DomeConsole.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

namespace mor::readerctl {

class ControlContext;

class frmPanTiltZoom : public DomeConsole {
public:
    explicit frmPanTiltZoom(ControlContext& control);

    using ShortMessage = std::array<uint8_t, 3>;
    using TrackMessage = std::array<uint8_t, 4>;
    // Messages of a kind that may wait at once.
    static constexpr size_t kQueueLength = 8;

    // The hooks of on-screen steering and of the container.
    void OnScreen_Send_PTZ_Hook(uint8_t command, uint8_t parameter);
    void OnScreen_Send_PTZ_MT_Hook(uint8_t command, uint8_t x, uint8_t y, uint8_t width);
    // Command and parameter from the first two of at least three values; the third is replaced
    // by the check byte.
    Result<void> Remote_Send_PTZ_Hook(std::span<const uint8_t> values);
    void SetFullScreenCamera(uint8_t camera) override;
    // Offer what the work buffer holds.
    void Send_PTZ_Message();
    void Send_PTZ_MouseTrack_Message();

    // DomeConsole.
    void RemoteSendPtz(std::span<const uint8_t> data) override;
    std::vector<uint8_t> TakeDomeCommand() override;
    std::vector<uint8_t> TakeMouseTrackCommand() override;
    void ConnectionChanged() override;
    bool SteeringReady() const override { return steeringReady && steeringReady(); }
    void ResetSteering() override {
        if (resetSteering) {
            resetSteering();
        }
    }

    // The on-screen steering that owns the pump, once it is set up.
    std::function<bool()> steeringReady;
    std::function<void()> resetSteering;

    const std::deque<ShortMessage>& WaitingShort() const { return m_short; }
    const std::deque<TrackMessage>& WaitingTrack() const { return m_track; }

private:
    void OfferShort(const ShortMessage& message);
    void OfferTrack(const TrackMessage& message);
    // Taking a message builds its request: the steering pump runs again.
    void RequestBuilt();

    ControlContext& m_control;
    // command; parameter or x; check or y; width.
    std::array<uint8_t, 4> m_work{};
    std::deque<ShortMessage> m_short;
    std::deque<TrackMessage> m_track;
};

} // namespace mor::readerctl
