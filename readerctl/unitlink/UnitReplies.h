#pragma once
// The control's handlers of a unit's replies beyond the link itself: image packets with and
// without sound and the audio replies go to the image handler.
//
// The disk map (100/0, 109/1), the disk list, the search results and progress, the unit log and
// wallet files, and the clip recording's members (ClipRecording, SaveClipBlock) are handled by
// the disk replies and the clip recorder: this class forwards them there once they are part of
// the control; until then they keep the null handlers' behaviour.

#include "readerctl/core/UnitReplyHandlers.h"
#include "readerctl/unitlink/ImagePackets.h"

#include <cstdint>
#include <span>

namespace mor::readerctl {

class ControlContext;
class UnitLink;

class UnitReplies : public UnitReplyHandlers {
public:
    UnitReplies(ControlContext& control, UnitLink& link, LiveImageControl& host);

    bool HandleImagePacket(std::span<const uint8_t> data) override;
    // Only a connected unit's packets (source 1) may go into the mobile unit's database.
    bool HandleImageWithAudio(std::span<const uint8_t> data, int16_t source) override;
    void HandleVideoFormat(std::span<const uint8_t> data) override;
    void ForgetLastBlockShown() override;

    ImagePackets& Images() { return m_images; }

private:
    ImagePackets m_images;
};

} // namespace mor::readerctl
