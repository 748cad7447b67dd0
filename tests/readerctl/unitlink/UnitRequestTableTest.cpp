// The request table as the unit reads it: every code in the form of each unit kind, with the
// values stored for it, as exact bytes written by hand from the request layouts; the two search
// layouts and motion search; the camera masks from the screen's cells; the masks and audio
// sizes, which go out as their low 16 bits; the 16-bit blocks and positions, a negative one as
// its 16-bit pattern; and the blocks, positions and bytes that do not fit their field, refused
// rather than sent cut to another value, with a refusal that names them.

#include "readerctl/unitlink/UnitRequestTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace mor::readerctl;

// Two uppercase digits a byte with one space between them, the form the expected texts are written
// in: {0x0A, 0xFF} gives "0A FF". No bytes give an empty text.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    for (uint8_t b : bytes) {
        // Two digits and the terminating zero need three of the four chars, and snprintf is held
        // to the array's size in any case.
        char two[4];
        std::snprintf(two, sizeof two, "%02X", b);
        // The space goes before each byte but the first, so the text neither starts nor ends with
        // one and can be compared as it stands.
        text += text.empty() ? "" : " ";
        text += two;
    }
    return text;
}

// Each zero brings its own leading space, so the result is appended straight after a byte, as in
// "41 42" + Zeros(48). Standing alone it would start with a space and match nothing from Hex.
std::string Zeros(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += " 00";
    }
    return text;
}

// The packet of a code for a unit kind; "refused" when a value does not fit, "no form" when
// the code has none.
std::string Build(int16_t code, uint8_t kind, int32_t p1, int32_t p2, const RequestValues& v) {
    // A null form means that no row serves this code for this kind. It is told apart from a
    // refusal, where the row exists but a value does not fit it.
    const UnitRequestForm* form = FindRequestForm(code, kind);
    if (form == nullptr) {
        return "no form";
    }
    const BuiltRequest built = BuildRequestPacket(*form, p1, p2, v);
    // An empty packet is the mark of a refusal. Both branches also check the refusal text, so
    // every case that finds a form proves that exactly one of packet and refusal is filled.
    if (built.packet.empty()) {
        EXPECT_FALSE(built.refusal.empty());
        return "refused";
    }
    EXPECT_TRUE(built.refusal.empty());
    return Hex(built.packet);
}

// Three bytes are a dome command and four a mouse-track command. The two lengths are used
// crosswise too: kDome stored for request 190 has to be refused. At namespace scope the arrays
// outlive every RequestValues that is given them.
const uint8_t kDome[] = {0x10, 0x05, 0x15};
const uint8_t kTrack[] = {0x01, 0x02, 0x03, 0x04};
// Seventeen bytes, which request 139 sends unchanged behind a length of 0x11. The values differ
// from one another, so a lost or moved byte shows in the comparison.
const uint8_t kMenuBlock[] = {5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// One request to build. The code and kind choose the form, p1 and p2 are the parameters passed
// with the request, and stored fills in whatever else the form takes from the values.
struct Case {
    const char* name;
    int16_t code;
    uint8_t kind;
    int32_t p1;
    int32_t p2;
    // Called for each case on a fresh RequestValues before the packet is built. It must hold a
    // function, since calling an empty std::function throws; cases with nothing to store use
    // Nothing.
    std::function<void(RequestValues&)> stored;
    // The whole packet as Hex writes it, or one of the two words Build returns instead, "refused"
    // and "no form".
    std::string bytes;
};

void Nothing(RequestValues&) {}

// Search parameters: first masks 0x0005 (1-16) and 0x0102 (17-32), second masks 0x0100 and
// 0x8000, start 0x01020304, stop 0x05060708.
void SearchFor(RequestValues& v, const std::string& text) {
    // The four masks and two times all differ, so a swapped pair shows. The one-mask layout
    // carries 00 05 01 00; the 32-camera layout carries 01 02 00 05 80 00 01 00, in each pair the
    // mask of cameras 17-32 first.
    v.search.SearchMask16 = 0x0005;
    v.search.SearchMask32 = 0x0102;
    v.search.EventMask16 = 0x0100;
    v.search.EventMask32 = 0x8000;
    v.search.SearchStartTime = 0x01020304;
    v.search.SearchStopTime = 0x05060708;
    v.search.SearchText = text;
}

// Each packet is FF FF, the message class, the message type, a length of four bytes with the
// highest first, and the payload. In "FF FF 0A 03 00 00 00 06 07 00 01 23 45 01" class 0A and type
// 03 carry six bytes: the field 07, the block 0x00012345 and disk 1. Two tests read this table:
// one compares the bytes, the other checks that each form has at least one row here that is not a
// refusal.
const Case kCases[] = {
    // Disk map: by kind.
    {"101 class-10 unit names its disk", 101, 'p', 0, 0,
     [](RequestValues& v) { v.selectedDisk = 2; }, "FF FF 0A 04 00 00 00 01 02"},
    {"101 'P' is class 10 too", 101, 'P', 0, 0, Nothing, "FF FF 0A 04 00 00 00 01 00"},
    {"101 '!' is class 10 too", 101, '!', 0, 0, Nothing, "FF FF 0A 04 00 00 00 01 00"},
    {"101 mobile unit", 101, '@', 0, 0, Nothing, "FF FF 09 01 00 00 00 00"},
    {"101 a 32-camera unit takes the plain form", 101, 0x20, 0, 0, Nothing,
     "FF FF 00 00 00 00 00 00"},
    {"101 kind 0", 101, 0, 0, 0, Nothing, "FF FF 00 00 00 00 00 00"},
    {"102 camera titles", 102, 'A', 0, 0, Nothing, "FF FF 00 01 00 00 00 00"},
    {"188 slow-link step", 188, '@', 0, 0, Nothing, "FF FF 02 01 00 00 00 00"},
    // Read pointer and 2 MB block.
    {"103 kind 0: field, 16-bit block", 103, 0, 0x2345, 7, Nothing,
     "FF FF 01 02 00 00 00 03 07 23 45"},
    {"103 kind 0: a block over 65535 is refused, not cut to 0x2345", 103, 0, 0x12345, 7, Nothing,
     "refused"},
    {"103 class 10: field, 32-bit block, disk", 103, 'p', 0x12345, 7,
     [](RequestValues& v) { v.selectedDisk = 1; }, "FF FF 0A 03 00 00 00 06 07 00 01 23 45 01"},
    {"103 others: field, 32-bit block", 103, 'A', 0x12345, 7, Nothing,
     "FF FF 01 66 00 00 00 05 07 00 01 23 45"},
    {"103 a field of 256 is refused", 103, 'A', 1, 256, Nothing, "refused"},
    {"103 a negative field is refused", 103, 'A', 1, -1, Nothing, "refused"},
    {"104 class 10 on disk 2", 104, 'p', 1000, 0, [](RequestValues& v) { v.selectedDisk = 2; },
     "FF FF 0A 02 00 00 00 05 00 00 03 E8 02"},
    {"104 kind 0", 104, 0, 1000, 0, Nothing, "FF FF 01 03 00 00 00 02 03 E8"},
    {"104 kind 0: block 65536 is refused", 104, 0, 65536, 0, Nothing, "refused"},
    {"104 kind 0: -25536 is block 40000 as a 16-bit Integer holds it", 104, 0, -25536, 0, Nothing,
     "FF FF 01 03 00 00 00 02 9C 40"},
    {"104 kind 0: -32768 is block 32768", 104, 0, -32768, 0, Nothing,
     "FF FF 01 03 00 00 00 02 80 00"},
    {"104 kind 0: -32769 fits no 16 bits and is refused", 104, 0, -32769, 0, Nothing, "refused"},
    {"104 others", 104, 'A', 1000, 0, Nothing, "FF FF 01 67 00 00 00 04 00 00 03 E8"},
    // Camera mask.
    {"106 32-camera unit: cameras 17-32 first", 106, 0x21, 0, 0,
     [](RequestValues& v) {
         // Different values in the two masks show their order on the wire: 00 01 for cameras 17-32
         // comes before 00 03.
         v.cameraMask16 = 0x0003;
         v.cameraMask32 = 0x0001;
     },
     "FF FF 01 68 00 00 00 04 00 01 00 03"},
    {"106 0x2F is a 32-camera unit", 106, 0x2F, 0, 0,
     [](RequestValues& v) { v.cameraMask16 = 0x00FF; }, "FF FF 01 68 00 00 00 04 00 00 00 FF"},
    {"106 '0' (0x30) takes one mask", 106, '0', 0, 0,
     [](RequestValues& v) {
         // The second mask is set as well, to show that this kind leaves it out: the length is 2
         // and 0x1234 appears nowhere.
         v.cameraMask16 = 0x00FF;
         v.cameraMask32 = 0x1234;
     },
     "FF FF 01 04 00 00 00 02 00 FF"},
    {"106 mask 0xFFFF is every camera", 106, 'A', 0, 0,
     [](RequestValues& v) { v.cameraMask16 = 0xFFFF; }, "FF FF 01 04 00 00 00 02 FF FF"},
    {"106 a mask goes out as its low 16 bits", 106, 'A', 0, 0,
     [](RequestValues& v) { v.cameraMask16 = 0x1FFFF; }, "FF FF 01 04 00 00 00 02 FF FF"},
    {"106 mask -1 (&HFFFF as an Integer) is every camera", 106, 'A', 0, 0,
     [](RequestValues& v) { v.cameraMask16 = -1; }, "FF FF 01 04 00 00 00 02 FF FF"},
    {"106 32-camera unit: the mask of cameras 17-32 goes out as its low 16 bits", 106, 0x21, 0, 0,
     [](RequestValues& v) {
         // Bit 16 of 0x10001 is dropped and 0x0001 remains, so the bytes equal those of the first
         // 32-camera case.
         v.cameraMask16 = 0x0003;
         v.cameraMask32 = 0x10001;
     },
     "FF FF 01 68 00 00 00 04 00 01 00 03"},
    // Quality, time, position, modes.
    {"121 black and white quality 2", 121, 'A', 130, 0, Nothing, "FF FF 01 05 00 00 00 01 82"},
    {"121 a code over 255 is refused", 121, 'A', 300, 0, Nothing, "refused"},
    {"122 a time past 2028 goes out unsigned", 122, 'A', int32_t(0xFFFFFFFF), 0, Nothing,
     "FF FF 01 06 00 00 00 04 FF FF FF FF"},
    {"123 class 10 position and disk", 123, 'P', 65535, 0,
     [](RequestValues& v) { v.selectedDisk = 3; }, "FF FF 0A 01 00 00 00 03 FF FF 03"},
    {"123 others", 123, 'A', 0x1234, 0, Nothing, "FF FF 01 07 00 00 00 02 12 34"},
    {"123 class 10: position -1 is 65535", 123, 'p', -1, 0, Nothing,
     "FF FF 0A 01 00 00 00 03 FF FF 00"},
    {"123 a position over 65535 is refused, not taken as 0", 123, 'A', 65536, 0, Nothing,
     "refused"},
    {"114 live look-in", 114, 'A', 0, 0, Nothing, "FF FF 00 02 00 00 00 00"},
    {"115 playback", 115, 'A', 0, 0, Nothing, "FF FF 00 03 00 00 00 00"},
    // Connection and status.
    {"118 mode 5 and the digest of \"abc\"", 118, 0, 5, 0,
     [](RequestValues& v) { v.passwordDigest = 980000; }, "FF FF 05 00 00 00 00 05 05 00 0E F4 20"},
    {"118 before any password: digest 0", 118, 0, 0, 0, Nothing,
     "FF FF 05 00 00 00 00 05 00 00 00 00 00"},
    {"118 a mode over 255 is refused", 118, 0, 256, 0, Nothing, "refused"},
    {"171 unit status", 171, '@', 0, 0, Nothing, "FF FF 05 01 00 00 00 00"},
    // Search: 64 bytes for one mask, 68 for 32 cameras, the text zero-filled to 50.
    {"126 one-mask layout", 126, 'A', 0, 0, [](RequestValues& v) { SearchFor(v, "AB"); },
     "FF FF 00 04 00 00 00 40 00 05 01 00 01 02 03 04 05 06 07 08 00 02 41 42" + Zeros(48)},
    {"126 32-camera layout", 126, 'P', 0, 0, [](RequestValues& v) { SearchFor(v, "AB"); },
     "FF FF 00 68 00 00 00 44 01 02 00 05 80 00 01 00 01 02 03 04 05 06 07 08 00 02 41 42" +
         Zeros(48)},
    {"126 empty text: length 0 and 50 zero bytes", 126, 'A', 0, 0,
     [](RequestValues& v) { SearchFor(v, ""); },
     "FF FF 00 04 00 00 00 40 00 05 01 00 01 02 03 04 05 06 07 08 00 00" + Zeros(50)},
    {"126 a text of 50 fills the area", 126, 'A', 0, 0,
     [](RequestValues& v) { SearchFor(v, std::string(50, 'z')); },
     [] {
         // The length bytes end in 0x32, which is 50, and fifty letters 'z' (0x7A) follow. The
         // text fills its area to the last byte, so no zeros are added, and the message length
         // stays 0x40 as for a short text.
         std::string bytes = "FF FF 00 04 00 00 00 40 00 05 01 00 01 02 03 04 05 06 07 08 00 32";
         for (int i = 0; i < 50; ++i) {
             bytes += " 7A";
         }
         return bytes;
     }()},
    {"126 a text of 51 is refused", 126, 'A', 0, 0,
     [](RequestValues& v) { SearchFor(v, std::string(51, 'z')); }, "refused"},
    {"126 a search mask goes out as its low 16 bits", 126, 'A', 0, 0,
     [](RequestValues& v) {
         // SearchFor sets all the masks, so the one under test is changed after it; the other way
         // round it would be set back to 0x0005. Cut to 16 bits, 0x10005 gives 00 05 again.
         SearchFor(v, "");
         v.search.SearchMask16 = 0x10005;
     },
     "FF FF 00 04 00 00 00 40 00 05 01 00 01 02 03 04 05 06 07 08 00 00" + Zeros(50)},
    {"126 event mask -1 is every camera", 126, 'A', 0, 0,
     [](RequestValues& v) {
         // Only the event mask is replaced. As a 16-bit pattern -1 is FF FF, while the search mask
         // beside it keeps 00 05.
         SearchFor(v, "");
         v.search.EventMask16 = -1;
     },
     "FF FF 00 04 00 00 00 40 00 05 FF FF 01 02 03 04 05 06 07 08 00 00" + Zeros(50)},
    {"126 32-camera layout: the masks of cameras 17-32 are cut too", 126, 'P', 0, 0,
     [](RequestValues& v) {
         // 0x10102 is cut to 0x0102 and 0x18000 to 0x8000, the values SearchFor had stored, so the
         // masks read the same as in the uncut 32-camera case.
         SearchFor(v, "");
         v.search.SearchMask32 = 0x10102;
         v.search.EventMask32 = 0x18000;
     },
     "FF FF 00 68 00 00 00 44 01 02 00 05 80 00 01 00 01 02 03 04 05 06 07 08 00 00" +
         Zeros(50)},
    {"128 more results", 128, 'A', 0, 0, Nothing, "FF FF 00 05 00 00 00 00"},
    {"134 cancel", 134, 'A', 1, 0, Nothing, "FF FF 00 06 00 00 00 01 01"},
    {"130 alarm history", 130, 'A', 0, 0, Nothing, "FF FF 06 00 00 00 00 00"},
    {"148 disk list", 148, 'p', 0, 0, Nothing, "FF FF 0A 00 00 00 00 00"},
    {"192 bandwidth settings", 192, 'p', 0, 0,
     [](RequestValues& v) {
         // Both values take four bytes, the delay first: 0, then 50 as 00 00 00 32.
         v.chunkDelay = 0;
         v.chunkSize = 50;
     },
     "FF FF 00 07 00 00 00 08 00 00 00 00 00 00 00 32"},
    // Menu blocks, key code, domes, texts.
    {"137 the identity block", 137, '@', 0, 0, [](RequestValues& v) { v.menuBlockNumber = 185; },
     "FF FF 04 00 00 00 00 01 B9"},
    {"139 the staged block, 17 bytes as they are", 139, 'A', 0, 0,
     [](RequestValues& v) { v.menuBlockUpload = kMenuBlock; },
     "FF FF 04 01 00 00 00 11 05 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10"},
    {"143 key code", 143, 'A', 0, 0, [](RequestValues& v) { v.keyCode = 0x41; },
     "FF FF 04 02 00 00 00 01 41"},
    {"142 dome command", 142, 'A', 0, 0, [](RequestValues& v) { v.domeMessage = kDome; },
     "FF FF 07 00 00 00 00 03 10 05 15"},
    {"142 with no dome command waiting", 142, 'A', 0, 0, Nothing, "refused"},
    {"190 mouse-track command", 190, 'A', 0, 0, [](RequestValues& v) { v.domeMessage = kTrack; },
     "FF FF 07 01 00 00 00 04 01 02 03 04"},
    {"190 a 3-byte message is no track command", 190, 'A', 0, 0,
     [](RequestValues& v) { v.domeMessage = kDome; }, "refused"},
    {"144 camera 3, event 7, \"AB\"", 144, 'A', 0, 0,
     [](RequestValues& v) {
         // Camera and event take a byte each and the letters follow with no terminator and no
         // fill, so the length is 2 + 2 = 4.
         v.textCamera = 3;
         v.textEvent = 7;
         v.text = "AB";
     },
     "FF FF 08 00 00 00 00 04 03 07 41 42"},
    {"144 an empty text", 144, 'A', 0, 0,
     [](RequestValues& v) {
         // The text is left as a new RequestValues has it, which is empty; the packet is still
         // valid and holds just the two bytes.
         v.textCamera = 3;
         v.textEvent = 7;
     },
     "FF FF 08 00 00 00 00 02 03 07"},
    {"144 camera 256 is refused", 144, 'A', 0, 0,
     [](RequestValues& v) {
         // 256 is the first camera number a byte cannot hold. Cut to eight bits it would name
         // camera 0, so the whole request is refused although its text is fine.
         v.textCamera = 256;
         v.text = "AB";
     },
     "refused"},
    {"144 a negative event is refused", 144, 'A', 0, 0, [](RequestValues& v) { v.textEvent = -1; },
     "refused"},
    // Disk operations.
    {"165 protect", 165, 'A', 0x10, 0x20, Nothing,
     "FF FF 09 00 00 00 00 08 00 00 00 10 00 00 00 20"},
    {"162 unprotect", 162, 'A', 0x10, 0x20, Nothing,
     "FF FF 09 06 00 00 00 08 00 00 00 10 00 00 00 20"},
    {"156 unit log, whole", 156, 'A', 0, 0, Nothing,
     "FF FF 09 02 00 00 00 08 00 00 00 00 00 00 00 00"},
    {"157 disk request of type 7", 157, 'A', 0, 0, Nothing, "FF FF 09 07 00 00 00 00"},
    {"164 erase disk", 164, 'A', 0, 0, Nothing, "FF FF 09 04 00 00 00 00"},
    {"173 erase blocks", 173, 'A', 0x0100, 0x01FF, Nothing,
     "FF FF 09 0B 00 00 00 08 00 00 01 00 00 00 01 FF"},
    {"169 wallet", 169, '@', 0, 0, Nothing, "FF FF 09 03 00 00 00 00"},
    {"174 read unit date", 174, '@', 0, 0, Nothing, "FF FF 09 0C 00 00 00 00"},
    {"175 set unit date 1,000,000,000", 175, '@', 0, 0,
     [](RequestValues& v) { v.unitDate = 1'000'000'000; }, "FF FF 09 08 00 00 00 04 3B 9A CA 00"},
    {"175 a date past 2028", 175, '@', 0, 0,
     [](RequestValues& v) { v.unitDate = 4'294'967'295u; }, "FF FF 09 08 00 00 00 04 FF FF FF FF"},
    {"183 unit option", 183, '@', 0, 0, [](RequestValues& v) { v.unitOption = 7; },
     "FF FF 09 0D 00 00 00 01 07"},
    // Audio: camera 4 with the default sizes 4000 and 9000.
    {"168 audio", 168, '@', 4, 0,
     [](RequestValues& v) {
         // 4000 is 0F A0 and 9000 is 23 28. They follow the camera byte, which comes from p1 and
         // not from the stored values.
         v.audioBytesMin = 4000;
         v.audioBytesMax = 9000;
     },
     "FF FF 0B 00 00 00 00 05 04 0F A0 23 28"},
    {"168 audio sizes go out as their low 16 bits", 168, '@', 4, 0,
     [](RequestValues& v) {
         // 0x10FA0 loses its top bit and goes out as 0F A0, and -1 goes out as FF FF. The sizes
         // are cut like the masks, whereas a camera number that does not fit its byte refuses the
         // request.
         v.audioBytesMin = 0x10FA0;
         v.audioBytesMax = -1;
     },
     "FF FF 0B 00 00 00 00 05 04 0F A0 FF FF"},
    {"168 a camera over 255 is refused", 168, '@', 256, 0, Nothing, "refused"},
    {"149 camera 16's bit is the last the field carries", 149, '@', 0, 0,
     [](RequestValues& v) { v.searchCameraBit = 0x8000; },
     "FF FF 0D 00 00 00 02 0B 00 00 00 00 00 00 00 00 80 00 00" + Zeros(512)},
    {"149 a camera bit over 16 bits is refused, not sent as no camera", 149, '@', 0, 0,
     [](RequestValues& v) { v.searchCameraBit = 0x10000; }, "refused"},
    {"a code of no row", 999, 'A', 0, 0, Nothing, "no form"},
    {"193 has no row", 193, 'A', 0, 0, Nothing, "no form"},
};

TEST(UnitRequestTable, EveryRequestInTheFormOfItsUnitKind) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // New for each case, so nothing one case stored can reach the next; a case that stores
        // nothing shows what the defaults send.
        RequestValues values;
        c.stored(values);
        EXPECT_EQ(Build(c.code, c.kind, c.p1, c.p2, values), c.bytes);
    }
}

// A form added to the table without bytes written for it here is caught.
TEST(UnitRequestTable, EveryFormHasHandWrittenBytes) {
    // Forms are matched by address, so this relies on FindRequestForm returning a pointer into the
    // same table that UnitRequestForms lists. A copy of a row would never count as written.
    for (const UnitRequestForm& form : UnitRequestForms()) {
        bool written = false;
        for (const Case& c : kCases) {
            // A refusal shows no bytes, so it does not count for its form. A "no form" row does no
            // harm, since its null pointer equals no form's address.
            written |= c.bytes != "refused" && FindRequestForm(c.code, c.kind) == &form;
        }
        // An EXPECT and not an ASSERT, so one run names every form that lacks bytes. The casts
        // print class and type as numbers, where a byte type would come out as a character.
        EXPECT_TRUE(written) << "request " << form.code << " of class " << int(form.messageClass)
                             << ", type " << int(form.messageType);
    }
}

// What the operator's log reads when a request is refused: the request, the value and the
// range it missed.
TEST(UnitRequestTable, ARefusalNamesTheValueAndItsRange) {
    // There is no second parameter here because the call below passes 0 for it; each of these
    // refusals comes from p1 or from a stored value.
    struct Refused {
        const char* name;
        int16_t code;
        uint8_t kind;
        int32_t p1;
        std::function<void(RequestValues&)> stored;
        std::string refusal;
    };
    const Refused cases[] = {
        {"kind 0 block", 104, 0, 65536, Nothing,
         "unit request 104: p1 65536 is outside -32768 to 65535"},
        {"byte parameter", 121, 'A', 300, Nothing, "unit request 121: p1 300 is outside 0-255"},
        {"unit text", 144, 'A', 0,
         [](RequestValues& v) {
             // The text is read after this function has returned, so it is static and stays alive
             // even if v.text only refers to it. Its 65534 characters are one too many: 65533 with
             // the camera and event bytes make 65535.
             static const std::string text(65'534, 'x');
             v.text = text;
         },
         "unit request 144: a text of 65534 characters is longer than 65533"},
        {"search text", 126, 'A', 0, [](RequestValues& v) { SearchFor(v, std::string(51, 'z')); },
         "unit request 126: a search text of 51 characters is longer than 50"},
        {"dome message", 142, 'A', 0, Nothing,
         "unit request 142: no dome message of 3 bytes waits"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        RequestValues values;
        c.stored(values);
        // The result of FindRequestForm is used without a check for null, so a row added above
        // must name a code and kind that have a form.
        const BuiltRequest built =
            BuildRequestPacket(*FindRequestForm(c.code, c.kind), c.p1, 0, values);
        EXPECT_TRUE(built.packet.empty());
        // The whole sentence is compared, so changing the wording of a refusal means changing it
        // here too.
        EXPECT_EQ(built.refusal, c.refusal);
    }
}

// Each field's range fits the bytes it has on the wire, so no value it lets through is cut: a
// negative number only as a signed value of that width, as a container's Integer holds it.
TEST(UnitRequestTable, EveryFieldsRangeFitsItsWidth) {
    for (const UnitRequestForm& form : UnitRequestForms()) {
        for (RequestField field : form.fields) {
            // The layout is looked up by field, and the ASSERT_EQ below proves that the entry
            // found belongs to it. Without that, an entry out of place would have its range
            // checked under another field's name.
            const RequestFieldLayout& layout = LayoutOf(field);
            SCOPED_TRACE(layout.what);
            ASSERT_EQ(layout.field, field);
            EXPECT_LE(layout.least, layout.most);
            // A field is read either as a number or as bytes: exactly one of the two is set. Both
            // set, or neither, makes the two sides equal and fails.
            EXPECT_TRUE((layout.number == nullptr) != (layout.bytes == nullptr));
            if (layout.number != nullptr) {
                // These stop the test before the shifts below, which need a width of at least one
                // byte to have a valid count.
                ASSERT_GE(layout.width, 1u);
                ASSERT_LE(layout.width, 4u);
                // With a width of 2 the least may go down to -32768 and the most up to 65535,
                // which is the range request 104 names in its refusal. The sums are done in 64
                // bits because a width of 4 needs 1 << 32.
                EXPECT_LE(-(int64_t(1) << (8 * layout.width - 1)), layout.least);
                EXPECT_LT(layout.most, int64_t(1) << (8 * layout.width));
            } else if (layout.width != kOwnLength) {
                // For bytes the range is a length, so it cannot be negative and must not pass the
                // room the field has. A field marked kOwnLength has no fixed room and is left out.
                EXPECT_LE(0, layout.least);
                EXPECT_LE(layout.most, int64_t(layout.width));
            }
        }
    }
}

TEST(UnitRequestTable, EveryFormsLengthIsItsPayload) {
    RequestValues values;
    values.domeMessage = kTrack;
    for (const UnitRequestForm& form : UnitRequestForms()) {
        SCOPED_TRACE(form.code);
        // Dome commands take exactly their own length.
        values.domeMessage =
            form.code == 142 ? std::span<const uint8_t>(kDome) : std::span<const uint8_t>(kTrack);
        // Parameters of 0 and default values must be accepted by every form, apart from the dome
        // message set above. A new form that refuses them fails at the next line, before the
        // length bytes are read from an empty packet.
        const BuiltRequest built = BuildRequestPacket(form, 0, 0, values);
        ASSERT_GE(built.packet.size(), 8u);
        // The length is put together from bytes 4 to 7, highest first: 00 00 02 0B is 2 * 256 + 11
        // = 523. Each byte is widened before its shift, as a byte moved up by 24 could overflow an
        // int.
        const size_t length = size_t(built.packet[4]) << 24 | size_t(built.packet[5]) << 16 |
                              size_t(built.packet[6]) << 8 | built.packet[7];
        EXPECT_EQ(length + 8, built.packet.size());
    }
}

// Motion search: the times, the camera's bit, a zero, then the grid in table order; the length
// reads 00 00 02 0B.
TEST(UnitRequestTable, MotionSearchCarriesTheWholeGrid) {
    std::vector<uint8_t> grid(kActivityGridBytes);
    for (size_t i = 0; i < grid.size(); ++i) {
        // Steps of 7 taken modulo 256 run through all 256 byte values before they repeat, so
        // neighbours differ and a grid that is shifted or reversed does not compare equal.
        grid[i] = uint8_t(i * 7);
    }
    RequestValues values;
    values.search.SearchStartTime = 0x80000000; // 19 January 2028 03:14:08
    values.search.SearchStopTime = 0xFFFFFFFF;
    values.searchCameraBit = 0x0004; // camera 3's bit
    values.activityGrid = grid;
    const BuiltRequest built = BuildRequestPacket(*FindRequestForm(149, '@'), 0, 0, values);
    // Eight header bytes, 4 + 4 for the times, 2 for the camera's bit, 1 zero and 512 of grid make
    // 531. It is an ASSERT because the iterators below step 19 bytes into the packet.
    ASSERT_EQ(built.packet.size(), 531u);
    EXPECT_EQ(Hex({built.packet.begin(), built.packet.begin() + 19}),
              "FF FF 0D 00 00 00 02 0B 80 00 00 00 FF FF FF FF 00 04 00");
    // The grid starts at 8 + 11 = 19 and runs to the end, so this also proves that nothing follows
    // it.
    EXPECT_EQ(std::vector<uint8_t>(built.packet.begin() + 19, built.packet.end()), grid);
}

TEST(UnitRequestTable, CameraMasksComeFromTheScreensCells) {
    struct MaskCase {
        const char* name;
        std::vector<int> cameras; // shown, counted from 0
        uint8_t screenMode;
        uint8_t kind;
        bool showRq9Menus;
        bool custom;
        // Each mask counts its own sixteen cameras from bit 0: index 16, camera 17, is 0x0001 of
        // the second mask, and index 31, camera 32, is its 0x8000.
        int32_t mask16;
        int32_t mask32;
    };
    // Three conditions must meet for cameras 1-8: layout 10, the menus shown and a unit that is
    // not of the 32-camera kind. The two layout 10 cases after it each take one of them away and
    // fall back to the screen. The custom case meets all three and still gets its own mask.
    const MaskCase cases[] = {
        {"cameras 1, 2 and 17", {0, 1, 16}, 4, 0x21, false, false, 0x0003, 0x0001},
        {"camera 32 alone", {31}, 0, 'A', false, false, 0, 0x8000},
        {"nothing on screen", {}, 4, 'A', false, false, 0, 0},
        {"layout 10 with the mobile-unit menus: cameras 1-8", {0}, 10, 'A', true, false, 0x00FF, 0},
        {"layout 10 without them: the screen", {0}, 10, 'A', false, false, 0x0001, 0},
        {"layout 10 on a 32-camera unit: the screen", {0}, 10, 0x21, true, false, 0x0001, 0},
        {"custom masks win whatever the screen shows", {0, 1, 2}, 10, 'A', true, true, 0x00F0, 0},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new layout shows no camera, as the case with an empty list proves, so only the cameras
        // listed are on screen.
        ScreenLayoutState layout;
        layout.ScreenMode = c.screenMode;
        for (int camera : c.cameras) {
            // All listed cameras get cell 0. The masks depend on whether a camera has a cell, not
            // on which one, and 0 counts as a cell.
            layout.CellOfCamera[size_t(camera)] = 0;
        }
        LinkOptions options;
        options.customCameraMask = c.custom;
        // The custom masks are filled in for every case and only the switch differs, so the cases
        // without it also prove that stored masks are ignored while it is off.
        options.customCameraMask16 = 0x00F0;
        options.customCameraMask32 = 0;
        const CameraMaskPair masks = ScreenCameraMasks(layout, c.kind, c.showRq9Menus, options);
        EXPECT_EQ(masks.mask16, c.mask16);
        EXPECT_EQ(masks.mask32, c.mask32);
    }
}

} // namespace
