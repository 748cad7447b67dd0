#pragma once
// The map view's commands on a selected monitor, multiplexer or VCR site and the switcher
// commands each gives: one table for the tests of the send queue and of the unit's end.

#include "platform/afx/AfxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mor::app::test {

inline constexpr uint16_t kMultiplexerIcon = 104;
inline constexpr uint16_t kMonitorIcon = 101;
inline constexpr uint16_t kVcrIcon = 80;

struct SwitcherCommandCase {
    const char* name;
    uint16_t icon;
    uint16_t number;
    uint16_t base; // a multiplexer's letter: 64 per letter after "A"
    UINT id;
    std::vector<std::string> sent;
};

inline const std::vector<SwitcherCommandCase>& SwitcherCommandCases() {
    static const std::vector<SwitcherCommandCase> cases = {
        {"LIVE on multiplexer 3, letter B: address 64 + 17",
         kMultiplexerIcon,
         3,
         64,
         32866,
         {"081%02~"}},
        {"layout 4+3 on multiplexer 1, letter A", kMultiplexerIcon, 1, 0, 33082, {"048%00~"}},
        {"Page on multiplexer 100, letter H", kMultiplexerIcon, 100, 448, 32879, {"466%99~"}},
        {"a multiplexer key on a plain monitor sends nothing", kMonitorIcon, 3, 64, 32866, {}},
        {"Sequence 2 on monitor 12", kMonitorIcon, 12, 0, 32838, {"002$11~"}},
        {"Sequence 1 on monitor 1", kMonitorIcon, 1, 0, 32829, {"001$00~"}},
        {"Sequence 4 on monitor 64", kMonitorIcon, 64, 0, 32840, {"004$63~"}},
        {"Alarm-On/Off on monitor 4", kMonitorIcon, 4, 0, 32830, {"000703~"}},
        {"monitor 0 has no number to send", kMonitorIcon, 0, 0, 32830, {}},
        {"VCR 5 Play", kVcrIcon, 5, 0, 32889, {"032%05~"}},
        {"VCR 5 Fast Forward", kVcrIcon, 5, 0, 32890, {"035%05~"}},
        {"VCR 5 Rewind", kVcrIcon, 5, 0, 32891, {"034%05~"}},
        {"VCR 5 Stop", kVcrIcon, 5, 0, 32892, {"033%05~"}},
        {"VCR 5 Record", kVcrIcon, 5, 0, 32983, {"036%05~"}},
        {"VCR 12 Pause", kVcrIcon, 12, 0, 32984, {"037%12~"}},
    };
    return cases;
}

} // namespace mor::app::test
