/*
 * Reads the simulated unit's script one line at a time and makes the noise bytes it can send.
 * ParseScriptLine splits a line into words, picks the branch by the first one, and fills just the
 * ScriptCommand fields that verb uses, or returns an error quoting the line. It keeps no state and
 * carries nothing out; ranges and word counts are checked here, so whoever runs the command gets
 * them within bounds.
 */
#include "tools/interface-unit/UnitScript.h"

#include "platform/base/Format.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace mor::unit {
namespace {

// The words are views into `line` and live only as long as its text. Runs of blanks and tabs count
// as one gap, so no word is ever empty.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        if (i > start) {
            words.push_back(line.substr(start, i - start));
        }
    }
    return words;
}

// The whole word must be a number: "10ms" is refused. `value` may already be overwritten when the
// range test fails, so it counts only after true.
bool ToInt(std::string_view text, int low, int high, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// Two escapes exist: a doubled backslash for one backslash, and \x with exactly two hexadecimal
// digits, so \x41B gives "AB". Any other backslash is an error, also one at the end of the text.
Result<std::string> Unescape(std::string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes += '\\';
            ++i;
            continue;
        }
        if (i + 3 < text.size() && text[i + 1] == 'x' && mor::HexDigitValue(text[i + 2]) >= 0 &&
            mor::HexDigitValue(text[i + 3]) >= 0) {
            bytes += static_cast<char>(mor::HexDigitValue(text[i + 2]) * 16 +
                                       mor::HexDigitValue(text[i + 3]));
            i += 3;
            continue;
        }
        return MakeError("bad escape in \"" + std::string(text) + "\"");
    }
    return bytes;
}

// The verb alone gives `byDefault`. The result holds two answers: whether the words could be read,
// and the value itself.
Result<bool> OnOff(const std::vector<std::string_view>& words, bool byDefault) {
    if (words.size() == 1) {
        return byDefault;
    }
    if (words.size() == 2 && words[1] == "on") {
        return true;
    }
    if (words.size() == 2 && words[1] == "off") {
        return false;
    }
    return MakeError(std::string(words[0]) + " takes on or off");
}

} // namespace

Result<ScriptCommand> ParseScriptLine(std::string_view line) {
    // Line ends go first, as a frame takes the rest of the line and would otherwise send them.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    const auto words = Words(line);
    ScriptCommand command;
    // A blank line or a comment is no error: it returns the command as it was constructed.
    if (words.empty() || words[0][0] == '#') {
        return command;
    }
    const std::string_view verb = words[0];
    const auto bad = [&](std::string_view why) {
        return MakeError("\"" + std::string(line) + "\": " + std::string(why));
    };

    if (verb == "frame") {
        // Everything after "frame " as it stands: group frames carry blanks.
        const size_t start = line.find("frame") + 6;
        if (start > line.size()) {
            return bad("frame needs its bytes");
        }
        auto bytes = Unescape(line.substr(start));
        if (!bytes) {
            return bytes.error();
        }
        if (bytes.value().empty()) {
            return bad("frame needs its bytes");
        }
        command.verb = ScriptVerb::Frame;
        command.text = std::move(bytes.value());
        return command;
    }
    if (verb == "sleep" || verb == "noise") {
        const int high = verb == "sleep" ? 600000 : 65536;
        // A sleep may be 0, but noise needs at least one byte.
        if (words.size() != 2 || !ToInt(words[1], verb == "sleep" ? 0 : 1, high, command.number)) {
            return bad("needs a count");
        }
        command.verb = verb == "sleep" ? ScriptVerb::Sleep : ScriptVerb::Noise;
        return command;
    }
    if (verb == "stall") {
        // Without the third word command.at keeps its initial value.
        if (words.size() < 2 || words.size() > 3 || !ToInt(words[1], 0, 600000, command.number) ||
            (words.size() == 3 && !ToInt(words[2], 0, 65536, command.at))) {
            return bad("takes milliseconds and an optional byte count");
        }
        command.verb = ScriptVerb::Stall;
        return command;
    }
    if (verb == "bytewise" || verb == "silence") {
        auto on = OnOff(words, verb == "silence");
        // `!on` means the words could not be read, not that the value is off. "silence" alone
        // turns silence on, while "bytewise" must say which it wants.
        if (!on || (verb == "bytewise" && words.size() != 2)) {
            return bad("takes on or off");
        }
        command.verb = verb == "bytewise" ? ScriptVerb::Bytewise : ScriptVerb::Silence;
        command.on = on.value();
        return command;
    }
    if (verb == "eprom") {
        if (words.size() != 2 || words[1].size() != 3) {
            return bad("takes a version of 3 characters");
        }
        command.verb = ScriptVerb::Eprom;
        command.text = std::string(words[1]);
        return command;
    }
    if (verb == "clock") {
        command.verb = ScriptVerb::Clock;
        // "now" leaves the text unset, which tells it apart from a fixed time, whose text has 12
        // characters.
        if (words.size() == 2 && words[1] == "now") {
            return command;
        }
        // Not checked for digits or ranges: a wrong reply is a test case.
        if (words.size() < 2 || words.size() > 3 || words[1].size() != 12 ||
            (words.size() == 3 && words[2] != "dayfirst")) {
            return bad("takes YYMMDDhhmmss [dayfirst] or now");
        }
        command.text = std::string(words[1]);
        command.on = words.size() == 3;
        return command;
    }
    if (verb == "ack") {
        // The word is taken as it stands, without escapes, so the character cannot be a blank or a
        // tab.
        if (words.size() != 2 || words[1].size() != 1) {
            return bad("takes one character");
        }
        command.verb = ScriptVerb::Ack;
        command.text = std::string(words[1]);
        return command;
    }
    if (verb == "fail") {
        const bool off = words.size() == 2 && words[1] == "off";
        // The count starts at 1, the next download answer. The text keeps the word itself, "off"
        // included, for the caller to tell the three cases apart.
        const bool on = words.size() == 3 && (words[1] == "wrong" || words[1] == "silent") &&
                        ToInt(words[2], 1, 1 << 30, command.number);
        if (!off && !on) {
            return bad("takes wrong or silent and an answer count, or off");
        }
        command.verb = ScriptVerb::Fail;
        command.text = std::string(words[1]);
        return command;
    }
    if (verb == "close" || verb == "unplug" || verb == "plug") {
        if (words.size() != 1) {
            return bad("takes nothing");
        }
        command.verb = verb == "close"    ? ScriptVerb::Close
                       : verb == "unplug" ? ScriptVerb::Unplug
                                          : ScriptVerb::Plug;
        return command;
    }
    return bad("unknown command");
}

std::string NoiseBytes(int count) {
    std::string bytes;
    // The start value is fixed, so each call gives the same bytes and a shorter count gives the
    // beginning of a longer one; a test run can be repeated exactly.
    uint32_t state = 0x2545F491u;
    while (static_cast<int>(bytes.size()) < count) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles.
        const char byte = static_cast<char>(state >> 24);
        // Reports begin with "@", so noise without it cannot pass for the start of one. A dropped
        // byte is replaced by a further draw, and the result still has `count` bytes.
        if (byte != '@') {
            bytes += byte;
        }
    }
    return bytes;
}

} // namespace mor::unit
