// The unit's status text from status replies written by hand from their layouts, one reply per
// unit type and the connection lists of the triplex unit. Each text is compared whole with the
// text the operator is meant to read.

#include "readerctl/unitlink/clsStatusString.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using mor::readerctl::clsStatusString;

// The text begins with this address, which the caller passes in. The addresses inside a reply are
// those of the unit's connections, so they cannot supply it. The expected texts below spell it out
// again, so a change here must be made in them too.
const std::string kAddress = "192.168.5.9";

// Text in single quotes inside the hex stands for its own characters, one byte each, so 'RQ-1234'
// adds seven bytes. The copy turns the std::byte values of the fixture into the uint8_t that the
// status call takes.
std::vector<uint8_t> Bytes(std::string_view hex) {
    const std::vector<std::byte> bytes = fixture::Hex(hex);
    std::vector<uint8_t> out(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Joins with CR LF between lines and none after the last, so a caller that appends more text must
// add its own break.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
        // The break depends on whether any text is there yet, not on the position in the list. An
        // empty first line would therefore vanish together with its break; empty lines are not
        // used in the lists below.
        text += (text.empty() ? "" : "\r\n") + line;
    }
    return text;
}

// For replies that must succeed. The expectation is not fatal: on an error the message is
// reported, and the empty string returned makes the caller's comparison fail as well, without
// value() being read from a failed result.
std::string StatusText(const std::vector<uint8_t>& reply) {
    // The same call is made directly, without this helper, where an error is the wanted result.
    auto text = clsStatusString().CreatStatusString(reply, kAddress);
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message);
    return text.ok() ? text.value() : "";
}

// Bytes 1 to 19 of a recording unit.
constexpr const char* kHeadRecording =
    "01 C0A80114"           // normal connection: priority 1 (access level 2), 192.168.1.20
    "0C C0A80115"           // live connection: priority 12 (access level 3), 192.168.1.21
    "01 00000E8D 00057E40"; // recording: 3,725 s so far (01:02:05), 360,000 s left (100:00:00)
// Bytes 1 to 19 of an idle unit.
constexpr const char* kHeadIdle =
    "07 0A000001"           // normal connection: priority 7 (no access level), 10.0.0.1
    "0A 0A000002"           // live connection: priority 10 (access level 1), 10.0.0.2
    "00 00000000 00000000"; // not recording

// Bytes 29 to 42 of the two clocks.
constexpr const char* kClockNoon = "4B3DEBF0" // 1,262,349,296: 1 January 2000 12:34:56
                                   "00015FCD" // 90,061 s since power-up (25:01:01)
                                   "03 05"    // main software 3.05
                                   "02 0A"    // processor software 2.10
                                   "14 05";   // disk capacity: older layout 20.05 GB
// The capacity 00 50 is two separate numbers, 0 and 80, shown as 0.80. The minor part keeps two
// digits, as version 04 00 does in 4.00. The replies that use this clock belong to types whose
// text leaves out the main software version, so 4.00 appears in none of the expected texts.
constexpr const char* kClockIdle = "49504F80" // 1,230,000,000: 23 December 1998 02:40:00
                                   "00001C20" // 7,200 s since power-up (02:00:00)
                                   "04 00"    // main software 4.00
                                   "01 02"    // processor software 1.02
                                   "00 50";   // disk capacity: older layout 0.80 GB

// Camera numbers come from bit positions: bit 0 is camera 1. So 0005, with bits 0 and 2 set, reads
// as "1,3", and 8000, with bit 15 set, reads as "16". A mask of zero reads as "None".
const std::string kVorneText =
    Lines({"192.168.5.9", "Unit Type:  Vorne  ",
           "Ethernet :  Normal Connection:  192.168.1.20  Access Level:  2;  Live Connection:  "
           "192.168.1.21  Access Level:  3",
           "Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  100:00:00",
           "Archive  :  Status:  Archiving In Progress;  Duration:  99:59:59;  Time Left:  "
           "00:00:00",
           "General  :  Unit's Current Time:  1/1/2000 12:34:56 PM;  Time Since Power Up:  "
           "25:01:01",
           "                  Main Software Version:  3.05;  Power PC Software Version:  2.10;  "
           "Disk Capacity:  20.05GB",
           "Alarm Status:  1,3", "Alarms Since Last Polling:  None", "Videoloss Status:  16",
           "Videoloss Since Last Polling:  1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"});

// Builds the 51-byte layout: the type byte, 19 bytes of head, 9 of archive state, 14 of clock and
// versions, and four camera masks of two bytes. The type byte is a parameter because the same body
// also serves the newer layout, the Pelquin type and an unsupported type.
std::vector<uint8_t> VorneReply(const char* typeByte) {
    // The first operand has to be a std::string, since two character pointers cannot be added.
    // Adjacent literals are merged before any + is applied.
    return Bytes(std::string(typeByte) + kHeadRecording +
                 "05 00057E3F 00000000" // archiving: 359,999 s (99:59:59), 0 s left
                 + kClockNoon +
                 "0005"   // alarm now: cameras 1 and 3
                 "8000"   // video loss now: camera 16
                 "0000"   // alarms since the last request: none
                 "FFFF"); // video loss since the last request: cameras 1 to 16
}

// The base case: a recording and archiving unit whose masks cover none, one, two and all sixteen
// cameras.
TEST(StatusString, SixteenCameraVorne) {
    const std::vector<uint8_t> reply = VorneReply("00");
    // A slip in the hex above stops the test here, so a later mismatch of the text can be put down
    // to the formatting and not to a reply of the wrong length.
    ASSERT_EQ(reply.size(), 51u);
    EXPECT_EQ(StatusText(reply), kVorneText);
}

// The two capacity bytes are read as one big-endian number in this layout: 0x14 * 256 + 0x05 = 20
// * 256 + 5 = 5,125.
TEST(StatusString, NewerLayoutReadsTheCapacityAsGigabytes) {
    // Bit 7 of byte 0: bytes 41, 42 = 14 05 are 5,125 GB rather than 20.05 GB.
    const std::string expected = Lines(
        {"192.168.5.9", "Unit Type:  Vorne  ",
         "Ethernet :  Normal Connection:  192.168.1.20  Access Level:  2;  Live Connection:  "
         "192.168.1.21  Access Level:  3",
         "Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  100:00:00",
         "Archive  :  Status:  Archiving In Progress;  Duration:  99:59:59;  Time Left:  00:00:00",
         "General  :  Unit's Current Time:  1/1/2000 12:34:56 PM;  Time Since Power Up:  25:01:01",
         "                  Main Software Version:  3.05;  Power PC Software Version:  2.10;  "
         "Disk Capacity:  5125GB",
         "Alarm Status:  1,3", "Alarms Since Last Polling:  None", "Videoloss Status:  16",
         "Videoloss Since Last Polling:  1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16"});
    // The type is what remains without the top bit, so 80 is still type 0. The name and all the
    // other lines stay those of the older layout, and the capacity is the one difference from
    // kVorneText.
    EXPECT_EQ(StatusText(VorneReply("80")), expected);
}

// Read as signed, these counts would turn negative. The hours are not wrapped into days or cut to
// two digits: 4,294,967,295 s is 1,193,046 whole hours and 1,695 s more, which is 28:15. As a
// clock the same value is 49,710 days after 1 January 1960, plus 6:28:15.
TEST(StatusString, TimeLeftAndClockOfTwoToTheThirtyTwoMinusOneAreShown) {
    // A four-byte field with its top bit set is a count like any other, not a lost text.
    const std::vector<uint8_t> reply =
        Bytes("00 01 C0A80114 0C C0A80115"
              "01 00000E8D FFFFFFFF" // recording, 4,294,967,295 s left (1193046:28:15)
              "00 00000000 00000000" // archiving disabled
              "FFFFFFFF"             // clock 4,294,967,295: 6 February 2096 06:28:15
              "80000000"             // 2,147,483,648 s since power-up (596523:14:08)
              "0305 020A 1405"
              "0000 0000 0000 0000");
    // Archive status 0 ends its line after the status, without a duration or time left, unlike
    // status 5 in the Vorne text.
    const std::string expected = Lines(
        {"192.168.5.9", "Unit Type:  Vorne  ",
         "Ethernet :  Normal Connection:  192.168.1.20  Access Level:  2;  Live Connection:  "
         "192.168.1.21  Access Level:  3",
         "Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  1193046:28:15",
         "Archive  :  Status:  Archiving Disabled",
         "General  :  Unit's Current Time:  2/6/2096 6:28:15 AM;  Time Since Power Up:  "
         "596523:14:08",
         "                  Main Software Version:  3.05;  Power PC Software Version:  2.10;  "
         "Disk Capacity:  20.05GB",
         "Alarm Status:  None", "Alarms Since Last Polling:  None", "Videoloss Status:  None",
         "Videoloss Since Last Polling:  None"});
    EXPECT_EQ(StatusText(reply), expected);
}

// Type 60 shares the 51-byte layout of type 00. An archive status without a text is no error: the
// line stays, with nothing after its label, and the remaining lines follow as usual.
TEST(StatusString, PelquinWithAnUnknownArchiveStatus) {
    const std::vector<uint8_t> reply = Bytes(std::string("60") + kHeadRecording +
                                             "02 00000000 00000000" // archive status 2: no text
                                             + kClockNoon + "0000 0000 0000 0000");
    ASSERT_EQ(reply.size(), 51u);
    const std::string expected = Lines(
        {"192.168.5.9", "Unit Type:  Pelquin  ",
         "Ethernet :  Normal Connection:  192.168.1.20  Access Level:  2;  Live Connection:  "
         "192.168.1.21  Access Level:  3",
         "Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  100:00:00",
         "Archive  :  Status:  ",
         "General  :  Unit's Current Time:  1/1/2000 12:34:56 PM;  Time Since Power Up:  25:01:01",
         "                  Main Software Version:  3.05;  Power PC Software Version:  2.10;  "
         "Disk Capacity:  20.05GB",
         "Alarm Status:  None", "Alarms Since Last Polling:  None", "Videoloss Status:  None",
         "Videoloss Since Last Polling:  None"});
    // The comparison is of the whole text, so the two trailing spaces after the archive label
    // count as well.
    EXPECT_EQ(StatusText(reply), expected);
}

// With 32 cameras each mask takes four bytes: 00080004 has bits 19 and 2 set, and the cameras come
// out in rising order as "3,20". The four masks end at byte 58, and the 20-byte serial number
// makes the total of 79.
TEST(StatusString, ThirtyTwoCameraOstrel) {
    // The serial number is padded with zeros to its 20 bytes, and the text ends at the first of
    // them.
    const std::vector<uint8_t> reply =
        Bytes(std::string("01") + kHeadIdle + "01 00000000 00000000" // archive enabled, idle
              + kClockIdle +
              "00080004"                               // alarm now: cameras 3 and 20
              "00080000"                               // video loss now: camera 20
              "00000000"                               // alarms since: none
              "80000001"                               // video loss since: cameras 1 and 32
              "'RQ-1234' 00000000000000000000000000"); // serial
    ASSERT_EQ(reply.size(), 79u);
    // There is no main software version in this text, although the reply carries one as 4.00. The
    // access levels show both rules: normal priority 7 has none and reads 0, live priority 10
    // reads 1.
    const std::string expected = Lines(
        {"192.168.5.9", "Unit Type:  Ostrel  ", "Unit Serial Number:  RQ-1234",
         "Ethernet :  Normal Connection:  10.0.0.1  Access Level:  0;  Live Connection:  "
         "10.0.0.2  Access Level:  1",
         "Record   :  Status:  Not Recording", "Archive  :  Status:  Enabled but not Archiving",
         "General  :  Unit's Current Time:  12/23/1998 2:40:00 AM;  Time Since Power Up:  "
         "02:00:00",
         "                  Power PC Software Version:  1.02;  Disk Capacity:  0.80GB",
         "Alarm Status:  3,20", "Alarms Since Last Polling:  None", "Videoloss Status:  20",
         "Videoloss Since Last Polling:  1,32"});
    EXPECT_EQ(StatusText(reply), expected);
}

// The Ostrel play unit tells its external alarm and its video input by the video loss bits of
// cameras 2 and 1; camera 12 is neither, though its number holds both digits.
TEST(StatusString, OstrelPlayInputsAreTheBitsOfCamerasTwoAndOne) {
    // The reply is the same in all the cases except for the video loss mask, so the two expected
    // lines depend on that mask alone.
    struct Case {
        const char* name;
        const char* currentVidloss;
        const char* alarmLine;
        const char* videoInLine;
    };
    // Camera n is bit n - 1: 00000800 is bit 11, camera 12; 00020000 is bit 17, camera 18;
    // 00100000 is bit 20, camera 21. A search for the digit 2 or 1 in a printed camera list would
    // take these for cameras 2 or 1.
    const Case cases[] = {
        {"camera 12 alone", "00000800", "Alarm Status:  5", "Ostrel Video In:  Present"},
        {"camera 2: external alarm", "00000002", "Alarm Status:  External Alarm",
         "Ostrel Video In:  Present"},
        {"camera 1: no video in", "00000001", "Alarm Status:  5",
         "Ostrel Video In:  No Signal Connected"},
        {"cameras 1 and 2", "00000003", "Alarm Status:  External Alarm",
         "Ostrel Video In:  No Signal Connected"},
        {"camera 18 is not camera 2", "00020000", "Alarm Status:  5", "Ostrel Video In:  Present"},
        {"camera 21 is not camera 1 or 2", "00100000", "Alarm Status:  5",
         "Ostrel Video In:  Present"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; without it all rows would report the same source
        // line.
        SCOPED_TRACE(c.name);
        // Camera 5 is in alarm in all the rows, so "Alarm Status:  5" is the normal line, and
        // "External Alarm" shows that the bit of camera 2 replaces the camera list and is not
        // added to it.
        const std::vector<uint8_t> reply =
            Bytes(std::string("02") + kHeadIdle + "00 00000000 00000000" // archiving disabled
                  + kClockIdle + "00000010"                              // alarm now: camera 5
                  + c.currentVidloss +                                   // video loss now
                  "00010000"                                             // alarms since: camera 17
                  "00000000"                                             // video loss since: none
                  "01"                                                   // playing
                  "'OS-PLAY' 00000000000000000000000000"                 // model name
                  "'SN77' 00000000000000000000000000000000"              // serial number
                  "000A3B4C5D6E"                                         // MAC address
                  "01");                                                 // audio card present
        // The 59 bytes up to the end of the masks, then play state 1, model name 20, serial number
        // 20, MAC address 6 and audio card 1 make 107.
        ASSERT_EQ(reply.size(), 107u);
        // The order of the lines is not that of the bytes: the serial number comes before the
        // model name here and after it in the reply. The video input line stands where other types
        // have their two video loss lines.
        const std::string expected = Lines(
            {"192.168.5.9", "Unit Type:  Ostrel  ", "Unit Serial Number:  SN77",
             "Model Name:  OS-PLAY", "Ethernet MAC Address:  00-0A-3B-4C-5D-6E",
             "Play Status:  Play", "Audio Card Present:  Yes",
             "Ethernet :  Normal Connection:  10.0.0.1  Access Level:  0;  Live Connection:  "
             "10.0.0.2  Access Level:  1",
             "Record   :  Status:  Not Recording", "Archive  :  Status:  Archiving Disabled",
             "General  :  Unit's Current Time:  12/23/1998 2:40:00 AM;  Time Since Power Up:  "
             "02:00:00",
             "                  Power PC Software Version:  1.02;  Disk Capacity:  0.80GB",
             c.alarmLine, "Alarms Since Last Polling:  17", c.videoInLine});
        EXPECT_EQ(StatusText(reply), expected);
    }
}

// The connection list is the last part and the only one of variable length. It is given as hex: a
// count byte, then five bytes for each connection, a priority and an IPv4 address. An empty string
// leaves out even the count, which gives the 107-byte reply used among the short ones.
std::vector<uint8_t> TriplexReply(const char* hardware, const std::string& connections) {
    return Bytes(std::string("03") + kHeadRecording + "03 00000000 00000000" // archive device full
                 + kClockNoon + "00000000 00000000 00000000 00000000" +
                 "00"                                        // stopped
                 "'VT-3' 00000000000000000000000000000000"   // model name
                 "'T3' 000000000000000000000000000000000000" // serial number
                 "001122AABBCC"                              // MAC address
                 + hardware + connections);
}

// The connection lines are the varying middle of the text, between the hardware line and the
// record line. Everything else is fixed to match TriplexReply, so the two functions must be
// changed together.
std::string TriplexText(const char* hardwareLine, std::initializer_list<std::string> connections) {
    std::string text =
        Lines({"192.168.5.9", "Unit Type:  Vorne Triplex  ", "Unit Serial Number:  T3",
               "Model Name:  VT-3", "Ethernet MAC Address:  00-11-22-AA-BB-CC",
               "Play Status:  Stop", hardwareLine});
    // Lines puts no break at either end, so both joints around the connection lines need one here.
    text += "\r\n" + Lines(connections) + "\r\n";
    return text +
           Lines({"Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  100:00:00",
                  "Archive  :  Status:  Device Full",
                  "General  :  Unit's Current Time:  1/1/2000 12:34:56 PM;  Time Since Power "
                  "Up:  25:01:01",
                  "                  Main Software Version:  3.05;  Power PC Software Version:  "
                  "2.10;  Disk Capacity:  20.05GB",
                  "Alarm Status:  None", "Alarms Since Last Polling:  None",
                  "Videoloss Status:  None", "Videoloss Since Last Polling:  None"});
}

// With a count of zero, a single sentence stands for both kinds of connection. The hardware byte
// 07 gives just "PAL Device", not the names of 01 and 02 as well, so it is a value and not a set
// of flags.
TEST(StatusString, TriplexWithoutConnections) {
    const std::vector<uint8_t> reply = TriplexReply("07", "00"); // PAL device; no connection
    // The fixed part is 107 bytes and the count is byte 107, so 108 is the shortest valid reply of
    // this type.
    ASSERT_EQ(reply.size(), 108u);
    EXPECT_EQ(StatusText(reply), TriplexText("Hardware Fitted:  PAL Device",
                                             {"No ServerSocket or StreamSocket connections."}));
}

// One connection takes the singular sentence and a label without a number. The normal priority 1
// gives access level 2, and the kind that has no connection still gets its own sentence.
TEST(StatusString, TriplexWithOneNormalConnection) {
    const std::vector<uint8_t> reply = TriplexReply("01",           // audio card
                                                    "01"            // one connection
                                                    "01 0A000063"); // normal, level 2, 10.0.0.99
    EXPECT_EQ(StatusText(reply),
              TriplexText("Hardware Fitted:  Audio Card",
                          {"There is one ServerSocket connection.",
                           "Ethernet :  Normal Connection:  10.0.0.99  Access Level:  2",
                           "No StreamSocket connection."}));
}

// Priorities 0A to 0C mark live connections, with levels 1 to 3, that is the value less 9. With
// more than one connection the labels are numbered from 1, and the lines after the first carry
// spaces in place of "Ethernet :".
TEST(StatusString, TriplexWithThreeLiveConnections) {
    const std::vector<uint8_t> reply = TriplexReply("02",           // duplex card
                                                    "03"            // three connections
                                                    "0A C0A80001"   // live, level 1
                                                    "0B C0A80002"   // live, level 2
                                                    "0C C0A80003"); // live, level 3
    EXPECT_EQ(
        StatusText(reply),
        TriplexText("Hardware Fitted:  Duplex Card",
                    {"No ServerSocket connection.", "There are three StreamSocket connections.",
                     "Ethernet :  Live Connection1:  192.168.0.1  Access Level:  1",
                     "                  Live Connection2:  192.168.0.2  Access Level:  2",
                     "                  Live Connection3:  192.168.0.3  Access Level:  3"}));
}

// The live connection comes first in the reply, but the text groups by kind with the normal ones
// ahead. Inside a group the order of the reply is kept. For these normal priorities the level is
// the value plus 1: 00 gives 1 and 04 gives 5.
TEST(StatusString, TriplexWithNormalAndLiveConnections) {
    const std::vector<uint8_t> reply = TriplexReply("02",
                                                    "03"
                                                    "0A C0A80001"   // live, level 1
                                                    "00 0A000001"   // normal, level 1
                                                    "04 0A000002"); // normal, level 5
    // Numbering depends on the size of the group and not of the whole list: of the three
    // connections here, the two normal ones are numbered and the single live one is not.
    EXPECT_EQ(StatusText(reply),
              TriplexText("Hardware Fitted:  Duplex Card",
                          {"There are two ServerSocket connections.",
                           "Ethernet :  Normal Connection1:  10.0.0.1  Access Level:  1",
                           "                  Normal Connection2:  10.0.0.2  Access Level:  5",
                           "There is one StreamSocket connection.",
                           "Ethernet :  Live Connection:  192.168.0.1  Access Level:  1"}));
}

// A count too large for a word is no error. The word is left empty, which puts two spaces after
// "are", and all 21 connections are still listed.
TEST(StatusString, TriplexWithTwentyOneNormalConnectionsHasNoCountWord) {
    // The count byte is hex like the rest of the reply: 15 is 1 * 16 + 5 = 21.
    std::string entries = "15"; // 21 connections
    for (int k = 1; k <= 21; ++k) {
        // An entry prints as 12 characters and the closing zero, 13 in all, so 16 are enough.
        char entry[16];
        std::snprintf(entry, sizeof entry, " 00 0A0000%02X", k); // normal, level 1, 10.0.0.k
        entries += entry;
    }
    const std::vector<uint8_t> reply = TriplexReply("02", entries);
    // 21 entries of five bytes are 105, on top of the 108 of a reply without connections.
    ASSERT_EQ(reply.size(), 108u + 105u);
    EXPECT_EQ(StatusText(reply),
              TriplexText("Hardware Fitted:  Duplex Card",
                          {"There are  ServerSocket connections.",
                           "Ethernet :  Normal Connection1:  10.0.0.1  Access Level:  1",
                           "                  Normal Connection2:  10.0.0.2  Access Level:  1",
                           "                  Normal Connection3:  10.0.0.3  Access Level:  1",
                           "                  Normal Connection4:  10.0.0.4  Access Level:  1",
                           "                  Normal Connection5:  10.0.0.5  Access Level:  1",
                           "                  Normal Connection6:  10.0.0.6  Access Level:  1",
                           "                  Normal Connection7:  10.0.0.7  Access Level:  1",
                           "                  Normal Connection8:  10.0.0.8  Access Level:  1",
                           "                  Normal Connection9:  10.0.0.9  Access Level:  1",
                           "                  Normal Connection10:  10.0.0.10  Access Level:  1",
                           "                  Normal Connection11:  10.0.0.11  Access Level:  1",
                           "                  Normal Connection12:  10.0.0.12  Access Level:  1",
                           "                  Normal Connection13:  10.0.0.13  Access Level:  1",
                           "                  Normal Connection14:  10.0.0.14  Access Level:  1",
                           "                  Normal Connection15:  10.0.0.15  Access Level:  1",
                           "                  Normal Connection16:  10.0.0.16  Access Level:  1",
                           "                  Normal Connection17:  10.0.0.17  Access Level:  1",
                           "                  Normal Connection18:  10.0.0.18  Access Level:  1",
                           "                  Normal Connection19:  10.0.0.19  Access Level:  1",
                           "                  Normal Connection20:  10.0.0.20  Access Level:  1",
                           "                  Normal Connection21:  10.0.0.21  Access Level:  1",
                           "No StreamSocket connection."}));
}

// This layout has no archive state and one software version in place of two, so its clock starts
// at byte 20 and not 29, and kClockNoon cannot be used. The vehicle ID fills all its 16 bytes
// without a zero, so its end must come from the field's length; reading on would run into the
// audio card byte.
std::vector<uint8_t> SarovaneReply(const char* typeByte) {
    return Bytes(std::string(typeByte) + kHeadRecording +
                 "4B3DEBF0"                                 // clock: 1 January 2000 12:34:56
                 "00015FCD"                                 // 90,061 s since power-up
                 "01 02"                                    // processor software 1.02
                 "14 05"                                    // disk capacity
                 "0003"                                     // alarm now: cameras 1 and 2
                 "0000"                                     // video loss now: none
                 "0000"                                     // alarms since: none
                 "8000"                                     // video loss since: camera 16
                 "'SV9' 0000000000000000000000000000000000" // model name
                 "'S9-0001' 00000000000000000000000000"     // serial number
                 "0A0B0C0D0E0F"                             // MAC address
                 "'VAN-0042-LONDON!'"                       // vehicle: 16 bytes, no zero
                 "00");                                     // no audio card
}

// The capacity is the one part that differs between the older and the newer layout. There is no
// archive line, as the reply carries no archive state.
std::string SarovaneText(const char* capacity) {
    return Lines(
        {"192.168.5.9", "Unit Type:  Sarovane 9  ", "Unit Serial Number:  S9-0001",
         "Model Name:  SV9", "Ethernet MAC Address:  0A-0B-0C-0D-0E-0F",
         "RQ9 Vehicle ID:  VAN-0042-LONDON!", "Audio Card Present:  No",
         "Ethernet :  Normal Connection:  192.168.1.20  Access Level:  2;  Live Connection:  "
         "192.168.1.21  Access Level:  3",
         "Record   :  Status:  Recording;  Duration:  01:02:05;  Time Left:  100:00:00",
         "General  :  Unit's Current Time:  1/1/2000 12:34:56 PM;  Time Since Power Up:  25:01:01",
         std::string("                  Power PC Software Version:  1.02;  Disk Capacity:  ") +
             capacity,
         "Alarm Status:  1,2", "Alarms Since Last Polling:  None", "Videoloss Status:  None",
         "Videoloss Since Last Polling:  16"});
}

// 84 is type 4 with the top bit set. The same bytes 14 05 therefore read as 20.05 in the first
// reply and as 5,125 in the second, with the rest of the text unchanged.
TEST(StatusString, SarovaneInBothLayouts) {
    const std::vector<uint8_t> older = SarovaneReply("04");
    ASSERT_EQ(older.size(), 103u);
    EXPECT_EQ(StatusText(older), SarovaneText("20.05GB"));
    EXPECT_EQ(StatusText(SarovaneReply("84")), SarovaneText("5125GB"));
}

// Byte 102 of a Sarovane 9 carries its audio card in bit 0, beside the PAL flag in bit 7 that
// a mobile unit sets there too.
TEST(StatusString, SarovaneAudioCardIsBitZeroBesideThePalFlag) {
    // The row 0x80 tells a test of bit 0 from a test for any value other than zero: the latter
    // would show "Yes" there.
    const struct {
        uint8_t byte;
        const char* shown;
    } cases[] = {{0x00, "No"}, {0x01, "Yes"}, {0x80, "No"}, {0x81, "Yes"}};
    for (const auto& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(c.byte));
        std::vector<uint8_t> reply = SarovaneReply("04");
        // The last byte of the 103. The reply is built anew for each row, so no value carries over
        // from the row before.
        reply[102] = c.byte;
        const std::string text = StatusText(reply);
        // With a line break on both sides the match covers one whole line, so neither a longer
        // value nor the same words inside another line would pass.
        EXPECT_NE(text.find(std::string("\r\nAudio Card Present:  ") + c.shown + "\r\n"),
                  std::string::npos)
            << text;
    }
}

// Eight disk entries of 12 bytes follow the serial number at byte 79: a block count, the oldest
// time and the newest time. They end at byte 174, and byte 175 tells which kind of unit the data
// came from.
TEST(StatusString, MarnoxWithItsDisks) {
    // A zero as first byte ends the serial number at once, so RQ-77 behind it must not show. The
    // times of disk 2 lie at the edges of a day: exactly midnight, and 86,399 s after the start of
    // 1960, one second before the next day.
    const std::vector<uint8_t> reply = Bytes(
        std::string("50") + kHeadIdle + "01 00000000 00000000" + kClockIdle +
        "00000000 00000000 00000000 00000000"     // no alarm, no video loss
        "00 'RQ-77' 0000000000000000000000000000" // serial: zero first byte, so empty
        "000003E8 49504F80 495F91C0" // disk 1: 1,000 blocks, 23 Dec 1998 02:40, 3 Jan 1999 16:26:40
        "00000001 4B3D3B00 0001517F" // disk 2: 1 block, 1 Jan 2000 midnight, 1 Jan 1960 23:59:59
        "00000000 00000000 00000000 00000000 00000000 00000000" // disks 3 to 8 empty
        "00000000 00000000 00000000 00000000 00000000 00000000"
        "00000000 00000000 00000000 00000000 00000000 00000000"
        "10"); // data of an Ostrel unit
    ASSERT_EQ(reply.size(), 176u);
    // A time of exactly midnight is shown as the date alone, so 1 January 2000 has no clock part.
    // The zero times of the empty disks are midnight too and read "1/1/1960". All eight disks are
    // listed, empty or not.
    const std::string expected =
        Lines({"192.168.5.9",
               "Unit Type:  Marnox  ",
               "Unit Serial Number:  ",
               "Ethernet :  Normal Connection:  10.0.0.1  Access Level:  0;  Live Connection:  "
               "10.0.0.2  Access Level:  1",
               "Record   :  Status:  Not Recording",
               "Archive  :  Status:  Enabled but not Archiving",
               "General  :  Unit's Current Time:  12/23/1998 2:40:00 AM;  Time Since Power Up:  "
               "02:00:00",
               "                  Power PC Software Version:  1.02;  Disk Capacity:  0.80GB",
               "Alarm Status:  None",
               "Alarms Since Last Polling:  None",
               "Videoloss Status:  None",
               "Videoloss Since Last Polling:  None",
               "Disk1:  Number of Two Meg Blocks Recorded:  1000",
               "            Oldest Data Time:  12/23/1998 2:40:00 AM",
               "            Newest Data Time:  1/3/1999 4:26:40 PM",
               "Disk2:  Number of Two Meg Blocks Recorded:  1",
               "            Oldest Data Time:  1/1/2000",
               "            Newest Data Time:  1/1/1960 11:59:59 PM",
               "Disk3:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Disk4:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Disk5:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Disk6:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Disk7:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Disk8:  Number of Two Meg Blocks Recorded:  0",
               "            Oldest Data Time:  1/1/1960",
               "            Newest Data Time:  1/1/1960",
               "Unit ID of Recorded Data :  Ostrel"});
    EXPECT_EQ(StatusText(reply), expected);

    // A copy with only the last byte changed. 0x10 is the 16 that stands for Ostrel, and 0x11 lies
    // just beside it.
    std::vector<uint8_t> vorneData = reply;
    vorneData[175] = 0x11; // any value but 16 is data of a Vorne unit
    const std::string text = StatusText(vorneData);
    // rfind gives the last line break and the 2 skips its two characters. This works because no
    // break follows the final line.
    EXPECT_EQ(text.substr(text.rfind("\r\n") + 2), "Unit ID of Recorded Data :  Vorne");
}

// The type is not known, so nothing after it is shown: the head and clock are present in the reply
// but give no lines.
TEST(StatusString, UnsupportedTypeGivesTheAddressAndOneLine) {
    std::vector<uint8_t> reply = VorneReply("07");
    // 43 bytes are enough for this answer. The same reply cut to 42 is one of the errors in
    // ShortRepliesAreErrors, so the length is checked for unsupported types as well.
    reply.resize(43); // the head and bytes 20 to 42
    EXPECT_EQ(StatusText(reply), "192.168.5.9\r\nUnsupported Unit Type");
}

// A reply shorter than its type's layout gives no text and an error for the caller's log.
TEST(StatusString, ShortRepliesAreErrors) {
    struct Case {
        const char* name;
        std::vector<uint8_t> reply;
    };
    // The count of two, a normal entry and a live entry give 108 + 10 = 118 bytes. Cutting one
    // leaves a count that promises more than the reply holds.
    const std::vector<uint8_t> triplexTwoEntries = TriplexReply("01", "02 01 0A000001 0A 0A000002");
    // The cuts below go by position in this list, so a case added or moved here needs its index
    // changed there.
    std::vector<Case> cases = {
        {"empty", {}},
        {"type 0 one byte short", VorneReply("00")},
        {"type 96 one byte short", VorneReply("60")},
        {"type 4 one byte short", SarovaneReply("84")},
        {"type 3 without its count", TriplexReply("01", "")},
        {"type 3 with its last entry cut", triplexTwoEntries},
        {"unsupported type before byte 43", VorneReply("07")},
    };
    // Index 0 is left out because pop_back on an empty vector is undefined. Index 4 is left out
    // because its reply already ends one byte early, before the count. The others end at 50, 50,
    // 102, 117 and 42 bytes.
    cases[1].reply.pop_back();
    cases[2].reply.pop_back();
    cases[3].reply.pop_back();
    cases[5].reply.pop_back();
    cases[6].reply.resize(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = clsStatusString().CreatStatusString(c.reply, kAddress);
        // This one is fatal because the next line reads error(), which has a meaning only when the
        // call failed.
        ASSERT_FALSE(text.ok());
        EXPECT_FALSE(text.error().message.empty());
    }
    // Each layout needs its whole length, and no more.
    const std::pair<uint8_t, size_t> layouts[] = {{0x01, 79}, {0x02, 107}, {0x50, 176}};
    for (const auto& [type, length] : layouts) {
        SCOPED_TRACE(int(type));
        // The fill is zero throughout, which is acceptable content for all the fields, so only the
        // length can decide between the error and the text.
        std::vector<uint8_t> reply(length - 1, 0);
        reply[0] = type;
        EXPECT_FALSE(clsStatusString().CreatStatusString(reply, kAddress).ok());
        // The one missing byte turns the same reply from an error into a text, which fixes the
        // limit exactly: for type 01, 78 bytes fail and 79 succeed.
        reply.push_back(0);
        EXPECT_TRUE(clsStatusString().CreatStatusString(reply, kAddress).ok());
    }
}

} // namespace
