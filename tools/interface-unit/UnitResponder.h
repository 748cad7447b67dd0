#pragma once
// What the simulated interface unit does with the bytes the console sends: it cuts them into
// 7-character commands, records each one, and answers the EPROM query ("000&45~"), the date
// and time query ("000&55~") and the download handshakes ("085e..~", "085q..~"). After a
// handshake it takes download records ("3A" records) a character at a time, answering each
// character, and one more answer after the end record "3AFFFF000000". No port, no clock of its
// own: the program feeds it bytes and sends what it gives back.
//
// The records it accepts (checksum right, inside the memory) are stored in a memory image of
// the download's target: "titles" after "085e..~", "monitor-NN" after "085qNN~".
//
// Like a real unit it remembers which points it reported in alarm ("@Vnnn" until "@Wnnn")
// and in trouble ("@Snnn" until "@Unnn"), and answers the console's state request
// "000+63~" by reporting them again: an alarm held at the unit outlives the console's alarm
// reset at a login, in guard mode and after a restart.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mor::unit {

struct UnitSettings {
    std::string eprom = "101";
    std::string clockDigits; // YYMMDDhhmmss; empty: ask the program's clock
    bool dayFirst = false;
    char ack = 'a';
    bool silent = false;
};

enum class AnswerFailure {
    None = 0,
    Wrong,  // 'x' instead of the answer
    Silent, // no answer
};

struct UnitOutput {
    std::vector<std::string> records; // one line each, without the time stamp
    std::string reply;
    bool imagesChanged = false; // an end record was taken
};

// Memory images by target name; each as large as the switcher's memory.
using MemoryImages = std::map<std::string, std::vector<uint8_t>>;
inline constexpr size_t MemorySize = 0x2000;

// "@R" and the three version characters.
std::string BuildEpromReply(std::string_view version);
// Seven groups of five: "@v0" + date order ('3' day first, '1' month first) + "0", then
// "@p0" year, "@q0" month (day), "@r0" day (month), "@s0" hour, "@t0" minute, "@u0" second.
std::string BuildClockReply(std::string_view digits, bool dayFirst);
// Printable ASCII as is, anything else (and the backslash) as \xNN.
std::string Printable(std::string_view bytes);

class UnitResponder {
public:
    // `clockNow` gives the PC's date and time as YYMMDDhhmmss.
    explicit UnitResponder(std::function<std::string()> clockNow);

    UnitSettings& settings() { return m_settings; }
    void Feed(std::string_view bytes, UnitOutput& out);
    // Between a download handshake and the end record: the console reads every byte as an
    // answer, so the unit sends nothing of its own meanwhile.
    bool downloading() const { return m_downloading; }
    // From the `from`-th download answer on (1: the next one) answers fail as `failure`.
    void SetAnswerFailure(AnswerFailure failure, int from);
    const MemoryImages& images() const { return m_images; }
    // The unit sent `bytes` of its own (a script's frame): the point reports in them change
    // what it holds.
    void NoteSent(std::string_view bytes);
    // The reports "000+63~" is answered with: "@Vnnn" for each point in alarm, then "@Snnn"
    // for each in trouble, by number.
    std::string HeldReports() const;

private:
    void TakeCommandByte(char byte, UnitOutput& out);
    void TakeRecordByte(char byte, UnitOutput& out);
    void OnCommand(std::string_view command, UnitOutput& out);
    void FlushJunk(UnitOutput& out);
    void Answer(std::string_view bytes, UnitOutput& out);
    void AnswerRecordByte(UnitOutput& out);
    void Store(UnitOutput& out);

    std::function<std::string()> m_clockNow;
    UnitSettings m_settings;
    bool m_downloading = false;
    std::string m_command;
    std::string m_junk;
    std::string m_record;
    std::string m_target;
    MemoryImages m_images;
    std::set<int> m_pointsInAlarm;
    std::set<int> m_pointsInTrouble;
    AnswerFailure m_failure = AnswerFailure::None;
    int m_failFrom = 0;
    int m_answers = 0;
};

} // namespace mor::unit
