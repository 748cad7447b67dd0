#pragma once
// The simulated interface unit's command language, one command a line, read from a script
// file or standard input:
//
//   frame TEXT        send TEXT as it stands (\xNN for any byte, \\ for a backslash)
//   sleep MS          pause the script
//   noise N           send N bytes of noise (never '@')
//   bytewise on|off   one byte per write from now on
//   stall MS [AT]     the next thing sent stops for MS after AT bytes (half of it by default)
//   silence [on|off]  answer nothing and send no test frames (received commands are still
//                     recorded)
//   eprom VVV         the version in the EPROM reply (3 characters, "101" at start)
//   clock YYMMDDhhmmss [dayfirst] | clock now
//                     what the date and time reply carries (the PC's clock at start)
//   ack C             the character that answers download handshakes and records ('a')
//   fail wrong|silent N | fail off
//                     from the N-th download answer on (1: the next; the handshakes'
//                     answers not counted, the end record's extra answer counted) answer
//                     'x' or nothing
//   unplug            close the port as a pulled cable or adapter does: with --pty the far end
//                     hangs up and the linked path goes; commands received meanwhile are lost
//   plug              the port again: with --pty a new pair, the linked path pointing at it
//   close             close the port and end
//
// Blank lines and lines starting with '#' do nothing.

#include "platform/base/Result.h"

#include <string>
#include <string_view>

namespace mor::unit {

enum class ScriptVerb {
    None = 0,
    Frame,
    Sleep,
    Noise,
    Bytewise,
    Stall,
    Silence,
    Eprom,
    Clock,
    Ack,
    Fail,
    Unplug,
    Plug,
    Close,
};

struct ScriptCommand {
    ScriptVerb verb = ScriptVerb::None;
    std::string text; // frame bytes, EPROM version, clock digits (empty: the PC's clock), ack,
                      // fail: "wrong", "silent" or "off"
    int number = 0;   // milliseconds or byte count
    int at = -1;      // stall: bytes sent before the pause (-1: half)
    bool on = true;   // bytewise, silence; clock: day before month
};

Result<ScriptCommand> ParseScriptLine(std::string_view line);

// The bytes of `count` noise bytes: a fixed pseudo-random run without '@', so that noise
// never starts a frame.
std::string NoiseBytes(int count);

} // namespace mor::unit
