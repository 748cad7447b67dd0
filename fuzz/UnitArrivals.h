#pragma once
// For the entry points that feed a unit's replies to a call sequence as its socket would: the
// input cut into the unit's packets, and a reader of its own beside the sequence's, so that an
// entry knows which messages the sequence was handed by each arrival.

#include "platform/codec/kelvadi.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fuzzcheck {

// Whole packets (0xFF 0xFF, class, type, 32-bit big-endian length, payload) from the input, at
// most `most`; the rest, when a packet is cut short, as one more arrival.
inline std::vector<std::vector<uint8_t>> UnitArrivals(std::span<const uint8_t> input, size_t most) {
    std::vector<std::vector<uint8_t>> arrivals;
    size_t at = 0;
    while (at < input.size() && arrivals.size() < most) {
        const size_t left = input.size() - at;
        const size_t length = left >= 8 ? 8 + size_t(kelvadi::be32(input.data() + at + 4)) : 0;
        if (left < 8 || length > left) {
            arrivals.emplace_back(input.begin() + at, input.end());
            break;
        }
        arrivals.emplace_back(input.begin() + at, input.begin() + at + length);
        at += length;
    }
    return arrivals;
}

struct UnitMessage {
    uint8_t messageClass = 0;
    uint8_t messageType = 0;
    std::vector<uint8_t> payload;
};

// The messages a reply stream's reader hands on for each arrival.
class UnitMessages : private mor::readerctl::UnitPacketSink {
public:
    const std::vector<UnitMessage>& Arrival(std::span<const uint8_t> bytes) {
        m_messages.clear();
        m_reader.DataArrival(bytes);
        return m_messages;
    }

private:
    void GenericEvent(int16_t, uint8_t) override {}
    void GenericEventLong(int16_t, int32_t) override {}
    void CommandReceived(const std::vector<uint8_t>&) override {}
    void MessageDataReceived(uint8_t messageClass, uint8_t messageType,
                             const std::vector<uint8_t>& data) override {
        m_messages.push_back({messageClass, messageType, data});
    }

    mor::readerctl::UnitPacketReader m_reader{*this};
    std::vector<UnitMessage> m_messages;
};

} // namespace fuzzcheck
