// The simulated interface unit's protocol logic, without a port.
#include "tools/interface-unit/UnitResponder.h"
#include "tools/interface-unit/UnitScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace mor::unit;

// Every row states all five parsed fields, so the ones a verb does not use are checked at their
// defaults: empty text, number 0, at -1, on true. For example "stall 2000" gives number 2000 and
// leaves at -1, while "stall 500 34" sets both.
TEST(UnitScript, ParsesEachCommand) {
    struct Case {
        const char* line;
        ScriptVerb verb;
        // A std::string because the escape row holds a zero byte: the script text @V\x00\\2
        // becomes the five bytes '@', 'V', 0, '\', '2'. The explicit length 5 keeps the string
        // from ending at the zero.
        std::string text;
        int number;
        int at;
        // For clock lines this is the day-first choice, so plain digits give false and "dayfirst"
        // gives true; for bytewise and silence it is the on/off word.
        bool on;
    } cases[] = {
        {"frame @V012", ScriptVerb::Frame, "@V012", 0, -1, true},
        {"frame @L 81", ScriptVerb::Frame, "@L 81", 0, -1, true},
        {"frame @V\\x00\\\\2", ScriptVerb::Frame, std::string("@V\0\\2", 5), 0, -1, true},
        {"  sleep 200\r", ScriptVerb::Sleep, "", 200, -1, true},
        {"noise 5", ScriptVerb::Noise, "", 5, -1, true},
        {"bytewise on", ScriptVerb::Bytewise, "", 0, -1, true},
        {"bytewise off", ScriptVerb::Bytewise, "", 0, -1, false},
        {"stall 2000", ScriptVerb::Stall, "", 2000, -1, true},
        {"stall 500 34", ScriptVerb::Stall, "", 500, 34, true},
        {"silence", ScriptVerb::Silence, "", 0, -1, true},
        {"silence off", ScriptVerb::Silence, "", 0, -1, false},
        {"eprom 2.3", ScriptVerb::Eprom, "2.3", 0, -1, true},
        {"clock 241225134507", ScriptVerb::Clock, "241225134507", 0, -1, false},
        {"clock 241225134507 dayfirst", ScriptVerb::Clock, "241225134507", 0, -1, true},
        {"clock now", ScriptVerb::Clock, "", 0, -1, true},
        {"ack n", ScriptVerb::Ack, "n", 0, -1, true},
        {"unplug", ScriptVerb::Unplug, "", 0, -1, true},
        {"plug", ScriptVerb::Plug, "", 0, -1, true},
        {"close", ScriptVerb::Close, "", 0, -1, true},
        {"", ScriptVerb::None, "", 0, -1, true},
        {"# a comment", ScriptVerb::None, "", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto command = ParseScriptLine(c.line);
        // value() may be read only after a successful parse, so a refused line ends the test here
        // with the parser's message.
        ASSERT_TRUE(command.ok()) << command.error().message;
        EXPECT_EQ(command.value().verb, c.verb);
        EXPECT_EQ(command.value().text, c.text);
        EXPECT_EQ(command.value().number, c.number);
        EXPECT_EQ(command.value().at, c.at);
        EXPECT_EQ(command.value().on, c.on);
    }
}

// A line is refused when an argument is missing, left over or malformed, not read as far as it
// makes sense: "sleep 2x" does not become 2, "stall 1 2 3" does not drop its third number, and \x4
// lacks its second hexadecimal digit. "noise 0" fails too, so a noise run has at least one byte.
TEST(UnitScript, RefusesBadLines) {
    for (const char* line :
         {"frame", "frame ", "frame @V\\x4", "sleep", "sleep -1", "sleep 2x", "noise 0", "bytewise",
          "bytewise maybe", "stall", "stall 1 2 3", "eprom 12", "clock 2412",
          "clock 241225134507 monthfirst", "ack", "ack ab", "close now", "explode"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseScriptLine(line).ok());
    }
}

// A '@' opens a frame for whoever reads the stream, so one inside the noise would swallow the
// bytes of a real frame behind it.
TEST(UnitScript, NoiseNeverStartsAFrame) {
    const std::string noise = NoiseBytes(4096);
    EXPECT_EQ(noise.size(), 4096u);
    EXPECT_EQ(noise.find('@'), std::string::npos);
    // A shorter run is the beginning of a longer one, so the bytes do not depend on the length
    // asked for.
    EXPECT_EQ(NoiseBytes(16), noise.substr(0, 16)); // the same run every time
}

// The twelve digits go in as year, month, day, hour, minute, second, two each, and each pair fills
// the last two bytes of its own group.
TEST(UnitReplies, DateAndTimeReplyLayout) {
    // Seven groups of five: '@', the marker, '0', two characters. Group 1 carries the date
    // order in its fourth byte ('1' month first, '3' day first).
    EXPECT_EQ(BuildClockReply("241225134507", false), "@v010"   // month first
                                                      "@p024"   // year 24
                                                      "@q012"   // month 12
                                                      "@r025"   // day 25
                                                      "@s013"   // hour 13
                                                      "@t045"   // minute 45
                                                      "@u007"); // second 07
    // The markers q and r keep their places while their contents swap: 25 now follows q and 12
    // follows r. Only the '3' in the first group tells a reader which of the two is the month.
    EXPECT_EQ(BuildClockReply("241225134507", true), "@v030"    // day first
                                                     "@p024"    // year
                                                     "@q025"    // day
                                                     "@r012"    // month
                                                     "@s013@t045@u007");
    EXPECT_EQ(BuildEpromReply("101"), "@R101");
}

struct ResponderCase {
    const char* name;
    // Fed in turn to the same responder, so a command may be split over two entries or share one
    // with others.
    std::vector<std::string> chunks;
    std::vector<std::string> records;
    // The answers to all chunks joined together, with no mark where one ends.
    std::string reply;
    bool silent = false;
    // The character sent for each acknowledgement, both for the download command and for the
    // characters of a record.
    char ack = 'a';
};

TEST(UnitResponder, RecordsAndAnswers) {
    // The shortest record has 12 characters: 3A, four of address, two of length, two for one data
    // byte, two of checksum. The unit answers every character, hence twelve answers.
    const std::string a12(12, 'a');
    // In a download the length field is one less than the number of data bytes: 00 means one byte,
    // 0D means fourteen. The 3AFFFF record earns one answer beyond its twelve and ends the
    // download, so the next query is a command again. A wrong checksum changes the record's note
    // but not the answers. When '0' comes where a record should start, it is noted as bad and
    // still serves as the first character of 012#03~.
    const ResponderCase cases[] = {
        {"EPROM query", {"000&45~"}, {"000&45~"}, "@R101"},
        {"query split over two reads", {"000&", "45~"}, {"000&45~"}, "@R101"},
        {"date and time from the PC clock",
         {"000&55~"},
         {"000&55~"},
         "@v010@p024@q002@r029@s023@t059@u058"},
        {"noise before a command", {"zz012+01~"}, {"junk zz", "012+01~"}, ""},
        {"filler and test answer are recorded", {"000 00~000>00~"}, {"000 00~", "000>00~"}, ""},
        {"receiver command has no answer", {"012G07~"}, {"012G07~"}, ""},
        {"silent unit answers nothing", {"000&45~", "085e00~"}, {"000&45~", "085e00~"}, "", true},
        {"title download",
         {"085e00~", "3A001C00A2A2", "3AFFFF000000", "000&45~"},
         {"085e00~", "record 3A001C00A2A2", "record 3AFFFF000000", "000&45~"},
         "a" + a12 + a12 + "a" + "@R101"},
        {"switcher handshake for monitor 3", {"085q03~"}, {"085q03~"}, "a"},
        // TOWER for camera 2: address 14 x 2 = 001C, LL 0D, A2, "TOWER", eight blanks,
        // checksum (0xA2 + 0x54 + 0x4F + 0x57 + 0x45 + 0x52 + 8 x 0x20) mod 256 = 0x33.
        {"title record of 14 data bytes",
         {"085e00~", "3A001C0DA2544F574552202020202020202033"},
         {"085e00~", "record 3A001C0DA2544F574552202020202020202033"},
         "a" + std::string(38, 'a')},
        {"bad checksum is marked",
         {"085e00~3A001C00A2A3"},
         {"085e00~", "record 3A001C00A2A3 bad-checksum"},
         "a" + a12},
        {"command instead of a record ends the download",
         {"085e00~", "012#03~"},
         {"085e00~", "bad-record 0", "012#03~"},
         "a"},
        {"other answer character", {"085e00~3"}, {"085e00~"}, "nn", false, 'n'},
    };
    for (const ResponderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed clock keeps the expected reply independent of the machine: 24 02 29 23 59 58, a
        // leap day, is what the date and time row spells out.
        UnitResponder responder([] { return std::string("240229235958"); });
        responder.settings().silent = c.silent;
        responder.settings().ack = c.ack;
        UnitOutput out;
        // Feed appends to the same output each time, so the comparison waits until the last chunk
        // is in.
        for (const std::string& chunk : c.chunks) {
            responder.Feed(chunk, out);
        }
        EXPECT_EQ(out.records, c.records);
        EXPECT_EQ(out.reply, c.reply);
    }
}

TEST(UnitResponder, SetClockAndEpromAreAnswered) {
    // No clock function is given; the digits set below stand in for it, and both queries in the
    // one Feed are answered in their order.
    UnitResponder responder(nullptr);
    responder.settings().eprom = "2.3";
    responder.settings().clockDigits = "491231235960"; // minute 59, second 60: a bad reply
    responder.settings().dayFirst = true;
    UnitOutput out;
    responder.Feed("000&45~000&55~", out);
    EXPECT_EQ(out.reply, "@R2.3"
                         "@v030@p049@q031@r012@s023@t059@u060");
}

// NoteSent follows what the unit has sent, and 000+63~ asks for what still holds. V and S switch a
// point's alarm or trouble on, W and U switch it off. The reply lists alarms first, then troubles,
// by number and not by order of sending: 12, 3, 7 come back as 3, 7, 12.
TEST(UnitResponder, TheStateRequestReportsThePointsStillOn) {
    struct Case {
        const char* name;
        // Each entry is one write and may carry several frames back to back.
        std::vector<std::string> sent;
        std::string reply;
    };
    const Case cases[] = {
        {"nothing held: no answer", {}, ""},
        {"an alarm held is reported again", {"@V001"}, "@V001"},
        {"an alarm that went normal is not", {"@V001", "@W001"}, ""},
        {"several, in one write and apart, by number",
         {"@V012@V003", "@T000", "@V007"},
         "@V003@V007@V012"},
        {"trouble after the alarms; trouble over is not",
         {"@S004@S005@U005", "@V002"},
         "@V002@S004"},
        {"a frame cut short or with letters for digits changes nothing", {"@V01", "@VABC"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitResponder responder(nullptr);
        for (const std::string& frame : c.sent) {
            responder.NoteSent(frame);
        }
        UnitOutput out;
        responder.Feed("000+63~", out);
        // The request is recorded even when there is nothing to report.
        EXPECT_EQ(out.records, std::vector<std::string>{"000+63~"});
        EXPECT_EQ(out.reply, c.reply);
    }
}

} // namespace
