/*
 * Turns a unit's raw status reply into readable lines of text. The first byte gives the unit type,
 * the type gives the length the reply must have, and that length is checked before the text is
 * built from fields at fixed offsets. CreatStatusString collects the lines in one vector that the
 * helpers append to in display order, then joins them. Offsets that differ between the general and
 * alarm fields of the types travel in a StatusLayout; the others are written in the helpers, so a
 * new type needs changes in the length, name and layout functions alike.
 */
#include "readerctl/unitlink/clsStatusString.h"

#include "platform/base/Format.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UnitTypeCodes.h"

#include <vector>

namespace mor::readerctl {

namespace {

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kSixteenBlanks = "                ";

// Bytes every layout reads before its tail: the head and bytes 20 to 42 (type 4 has its own).
constexpr size_t kCommonBytes = 43;
// Byte 107 holds the type-3 connection count, and its entries begin right after it.
constexpr size_t kTypeThreeEntriesAt = 108;
constexpr size_t kConnectionEntryBytes = 5;
constexpr size_t kMarnoxDisks = 8;

// The reply's bytes; every read lies inside them (the layout's length is checked before the
// first read, and a read past the end gives zeros rather than touching memory).
class StatusBytes {
public:
    // Keeps a view and copies nothing, so the reply's bytes must outlive this object.
    explicit StatusBytes(std::span<const uint8_t> data) : m_data(data) {}

    uint8_t Byte(size_t at) const { return at < m_data.size() ? m_data[at] : 0; }
    // Multi-byte fields are big-endian and read unsigned: a time left of FF FF FF FF is a
    // count of seconds like any other.
    uint32_t BigEndianValue(size_t at, size_t count) const {
        // Each round moves the earlier bytes up by eight bits: 01 F4 gives 1, then 1 * 256 + 244 =
        // 500. More than four bytes would push the first ones out of the 32 bits.
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            value = value << 8 | Byte(at + i);
        }
        return value;
    }
    // A fixed-width text field: up to its first zero byte or the end of the field.
    std::string TextFromBytes(size_t first, size_t last) const {
        std::string text;
        // last is inclusive, so 59 to 78 is a field of 20 bytes, and a field filled to its end
        // needs no zero byte.
        for (size_t at = first; at <= last && at < m_data.size() && m_data[at] != 0; ++at) {
            text.push_back(static_cast<char>(m_data[at]));
        }
        return text;
    }
    std::string AddressText(size_t at) const {
        return Format("%u.%u.%u.%u", Byte(at), Byte(at + 1), Byte(at + 2), Byte(at + 3));
    }
    std::string MacText(size_t at) const {
        std::string text;
        for (size_t i = 0; i < 6; ++i) {
            text += Format(i == 0 ? "%02X" : "-%02X", Byte(at + i));
        }
        return text;
    }
    std::string VersionText(size_t at) const { return Format("%u.%02u", Byte(at), Byte(at + 1)); }
    // The same two bytes are read in two ways: 01 F4 is 500 in the newer layout and 1.244 in the
    // older one.
    std::string CapacityText(size_t at, bool newerLayout) const {
        if (newerLayout) {
            return std::to_string(BigEndianValue(at, 2));
        }
        return VersionText(at);
    }

private:
    std::span<const uint8_t> m_data;
};

// Bit 0 stands for firstCamera: a mask of 0x0005 gives "1,3" from camera 1 and "17,19" from camera
// 17. A zero mask gives an empty text, which CameraListText32 and ListOrNone rely on.
std::string CameraListText(uint16_t mask, int firstCamera) {
    std::string text;
    for (int bit = 0; bit < 16; ++bit) {
        if (mask & (1u << bit)) {
            if (!text.empty()) {
                text += ",";
            }
            text += std::to_string(firstCamera + bit);
        }
    }
    return text;
}

// Cameras 1 to 16 from the low half, 17 to 32 from the high half.
std::string CameraListText32(uint32_t mask) {
    const std::string low = CameraListText(static_cast<uint16_t>(mask & 0xFFFF), 1);
    const std::string high = CameraListText(static_cast<uint16_t>(mask >> 16), 17);
    if (low.empty() || high.empty()) {
        return low + high;
    }
    return low + "," + high;
}

std::string ListOrNone(const std::string& list) {
    return list.empty() ? "None" : list;
}

std::string CountWord(size_t count) {
    static const char* const kWords[] = {"one",     "two",       "three",    "four",     "five",
                                         "six",     "seven",     "eight",    "nine",     "ten",
                                         "eleven",  "twelve",    "thirteen", "fourteen", "fifteen",
                                         "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    return count >= 1 && count <= 20 ? kWords[count - 1] : "";
}

// Bytes 0 to 2 become levels 1 to 3; a larger byte gives 0.
int ServerAccessLevel(uint8_t priority) {
    return priority <= 2 ? priority + 1 : 0;
}
// Live connections count from 10, so 10 to 12 become levels 1 to 3.
int StreamAccessLevel(uint8_t priority) {
    return priority >= 10 && priority <= 12 ? priority - 9 : 0;
}

// A null return is how CreatStatusString recognises a type it cannot describe, so a type added to
// LayoutBytes needs its name here too.
const char* TypeName(uint8_t type) {
    switch (type) {
    case kVorne:
        return "Vorne";
    case kOstrel:
    case kOstrelPlay:
        return "Ostrel";
    case kVorneTriplex:
        return "Vorne Triplex";
    case kSarovane9:
        return "Sarovane 9";
    case kMarnox:
        return "Marnox";
    case kPelquin:
        return "Pelquin";
    default:
        return nullptr;
    }
}

// Bytes the reply of a type needs; the type-3 length depends on its connection count.
size_t LayoutBytes(uint8_t type, const StatusBytes& bytes) {
    // Each fixed length is one more than the last byte read for the type: four 2-byte masks from
    // byte 43 end at 50, hence 51, and the Ostrel serial number ends at 78, hence 79.
    switch (type) {
    case kVorne:
    case kPelquin:
        return 51;
    case kOstrel:
        return 79;
    case kMarnox:
        return 176;
    case kOstrelPlay:
        return 107;
    case kVorneTriplex:
        // With 3 entries this is 108 + 15 = 123. In a reply that ends before byte 107 the count
        // reads as 0, and the 108 bytes still asked for make the length check fail.
        return kTypeThreeEntriesAt + kConnectionEntryBytes * bytes.Byte(107);
    case kSarovane9:
        return 103;
    default:
        return kCommonBytes;
    }
}

struct ConnectionEntry {
    std::string address;
    int level = 0;
};

// The lines of one kind of connection of a type-3 unit: its count line and one line an entry.
void AddConnectionLines(std::vector<std::string>& lines,
                        const std::vector<ConnectionEntry>& entries, const char* socketName,
                        const char* connectionName) {
    const size_t count = entries.size();
    // entries is not empty here, because AddTypeThreeConnections writes its own line for a kind
    // without connections. A single connection gets the singular sentence and, further down, no
    // number after its name.
    if (count == 1) {
        lines.push_back(Format("There is one %s connection.", socketName));
    } else {
        lines.push_back("There are " + CountWord(count) + " " + socketName + " connections.");
    }
    for (size_t k = 0; k < count; ++k) {
        std::string line = k == 0 ? "Ethernet :" : kSixteenBlanks;
        line += std::string("  ") + connectionName;
        if (count != 1) {
            line += std::to_string(k + 1);
        }
        line += ":  " + entries[k].address + "  Access Level:  " + std::to_string(entries[k].level);
        lines.push_back(std::move(line));
    }
}

void AddTypeThreeConnections(std::vector<std::string>& lines, const StatusBytes& bytes) {
    const size_t count = bytes.Byte(107);
    if (count == 0) {
        lines.push_back("No ServerSocket or StreamSocket connections.");
        return;
    }
    std::vector<ConnectionEntry> normal;
    std::vector<ConnectionEntry> live;
    for (size_t k = 0; k < count; ++k) {
        // Entry 1 starts at 108 + 5 = 113, with its address in bytes 114 to 117.
        const size_t at = kTypeThreeEntriesAt + kConnectionEntryBytes * k;
        const uint8_t access = bytes.Byte(at);
        // The access byte decides the kind of connection as well as its level: 2 is a normal
        // connection at level 3, 10 a live one at level 1.
        if (access <= 4) {
            normal.push_back({bytes.AddressText(at + 1), access + 1});
        } else {
            live.push_back({bytes.AddressText(at + 1), access - 9});
        }
    }
    if (normal.empty()) {
        lines.push_back("No ServerSocket connection.");
    } else {
        AddConnectionLines(lines, normal, "ServerSocket", "Normal Connection");
    }
    if (!live.empty()) {
        AddConnectionLines(lines, live, "StreamSocket", "Live Connection");
    } else {
        lines.push_back("No StreamSocket connection.");
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i != 0) {
            text += kLineEnd;
        }
        text += lines[i];
    }
    return text;
}

// Where the fields after the head lie: type 4 has no archive fields and its own offsets.
struct StatusLayout {
    bool thirtyTwoCameras = false;
    bool sarovane = false;
    size_t currentTimeAt = 29;
    size_t powerOnAt = 33;
    size_t processorVersionAt = 39;
    size_t capacityAt = 41;
    // Four masks lie back to back from here: current alarms, current video loss, alarms since the
    // last polling, video loss since the last polling. maskBytes is the width of one.
    size_t masksAt = 43;
    size_t maskBytes = 2;
};

StatusLayout LayoutOfType(uint8_t type) {
    StatusLayout layout;
    // A wider mask moves what follows: 4 * 4 bytes from 43 end at 58, so these types have their
    // next field at 59, while four 2-byte masks from 43 end at 50.
    layout.thirtyTwoCameras =
        type == kOstrel || type == kOstrelPlay || type == kVorneTriplex || type == kMarnox;
    layout.maskBytes = layout.thirtyTwoCameras ? 4 : 2;
    if (type == kSarovane9) {
        // The two clock fields sit at bytes 20 to 27 here, where the other types keep their
        // archive fields, and the masks end at 39, just before the model name.
        layout.sarovane = true;
        layout.currentTimeAt = 20;
        layout.powerOnAt = 24;
        layout.processorVersionAt = 28;
        layout.capacityAt = 30;
        layout.masksAt = 32;
    }
    return layout;
}

// The serial number, model and hardware lines of the types that report them.
void AddIdentityLines(std::vector<std::string>& lines, uint8_t type, const StatusBytes& bytes) {
    switch (type) {
    case kOstrel:
    case kMarnox:
        lines.push_back("Unit Serial Number:  " + bytes.TextFromBytes(59, 78));
        break;
    case kOstrelPlay:
    case kVorneTriplex: {
        lines.push_back("Unit Serial Number:  " + bytes.TextFromBytes(80, 99));
        lines.push_back("Model Name:  " + bytes.TextFromBytes(60, 79));
        lines.push_back("Ethernet MAC Address:  " + bytes.MacText(100));
        lines.push_back(std::string("Play Status:  ") + (bytes.Byte(59) == 1 ? "Play" : "Stop"));
        // Byte 106 is read differently for the two types: 2 is a Duplex Card on the Triplex but a
        // No on the Ostrel play unit.
        const uint8_t fitted = bytes.Byte(106);
        if (type == kOstrelPlay) {
            lines.push_back(std::string("Audio Card Present:  ") + (fitted == 1 ? "Yes" : "No"));
        } else {
            lines.push_back(std::string("Hardware Fitted:  ") + (fitted == 1   ? "Audio Card"
                                                                 : fitted == 2 ? "Duplex Card"
                                                                               : "PAL Device"));
        }
        break;
    }
    case kSarovane9:
        lines.push_back("Unit Serial Number:  " + bytes.TextFromBytes(60, 79));
        lines.push_back("Model Name:  " + bytes.TextFromBytes(40, 59));
        lines.push_back("Ethernet MAC Address:  " + bytes.MacText(80));
        lines.push_back("RQ9 Vehicle ID:  " + bytes.TextFromBytes(86, 101));
        // Bit 0: a unit that also flags PAL video in bit 7 of the byte still has its card.
        lines.push_back(std::string("Audio Card Present:  ") +
                        ((bytes.Byte(102) & 0x01) != 0 ? "Yes" : "No"));
        break;
    default:
        break;
    }
}

void AddConnectionAndRecordLines(std::vector<std::string>& lines, uint8_t type,
                                 const StatusBytes& bytes, bool sarovane) {
    if (type == kVorneTriplex) {
        AddTypeThreeConnections(lines, bytes);
    } else {
        // The head holds one connection of each kind: access byte 1 with address bytes 2 to 5, and
        // access byte 6 with address bytes 7 to 10.
        lines.push_back("Ethernet :  Normal Connection:  " + bytes.AddressText(2) +
                        "  Access Level:  " + std::to_string(ServerAccessLevel(bytes.Byte(1))) +
                        ";  Live Connection:  " + bytes.AddressText(7) +
                        "  Access Level:  " + std::to_string(StreamAccessLevel(bytes.Byte(6))));
    }

    if (bytes.Byte(11) == 1) {
        lines.push_back("Record   :  Status:  Recording;  Duration:  " +
                        DurationText(bytes.BigEndianValue(12, 4)) +
                        ";  Time Left:  " + DurationText(bytes.BigEndianValue(16, 4)));
    } else {
        lines.push_back("Record   :  Status:  Not Recording");
    }
    // This layout has its current time at byte 20, so going on would read part of a clock as an
    // archive status.
    if (sarovane) {
        return;
    }
    std::string archive = "Archive  :  Status:  ";
    switch (bytes.Byte(20)) {
    case 0:
        archive += "Archiving Disabled";
        break;
    case 1:
        archive += "Enabled but not Archiving";
        break;
    case 3:
        archive += "Device Full";
        break;
    case 5:
        archive +=
            "Archiving In Progress;  Duration:  " + DurationText(bytes.BigEndianValue(21, 4)) +
            ";  Time Left:  " + DurationText(bytes.BigEndianValue(25, 4));
        break;
    default:
        break;
    }
    lines.push_back(std::move(archive));
}

void AddGeneralLines(std::vector<std::string>& lines, uint8_t type, const StatusBytes& bytes,
                     const StatusLayout& layout, bool newerLayout) {
    lines.push_back(
        "General  :  Unit's Current Time:  " +
        GeneralDateText(bytes.BigEndianValue(layout.currentTimeAt, 4)) +
        ";  Time Since Power Up:  " + DurationText(bytes.BigEndianValue(layout.powerOnAt, 4)));

    std::string versions = kSixteenBlanks;
    if (type == kVorne || type == kVorneTriplex || type == kPelquin) {
        versions += "  Main Software Version:  " + bytes.VersionText(37) + ";";
    }
    versions += "  Power PC Software Version:  " + bytes.VersionText(layout.processorVersionAt) +
                ";  Disk Capacity:  " + bytes.CapacityText(layout.capacityAt, newerLayout) + "GB";
    lines.push_back(std::move(versions));
}

void AddAlarmLines(std::vector<std::string>& lines, uint8_t type, const StatusBytes& bytes,
                   const StatusLayout& layout) {
    // Mask index 2 of a 32-camera type starts at 43 + 2 * 4 = 51; with 2-byte masks from byte 43
    // it starts at 47.
    const auto maskList = [&](size_t index) {
        const uint32_t mask =
            bytes.BigEndianValue(layout.masksAt + index * layout.maskBytes, layout.maskBytes);
        return layout.thirtyTwoCameras ? CameraListText32(mask)
                                       : CameraListText(static_cast<uint16_t>(mask), 1);
    };
    const uint32_t currentVidloss =
        bytes.BigEndianValue(layout.masksAt + layout.maskBytes, layout.maskBytes);
    // The Ostrel play unit reports its external alarm input and its video input as the
    // video loss of cameras 2 and 1.
    const bool externalAlarm = (currentVidloss & 0x2) != 0;
    const bool noVideoIn = (currentVidloss & 0x1) != 0;
    // The external alarm takes the place of the alarm list, so the play unit shows the list only
    // while that bit is clear.
    if (type == kOstrelPlay && externalAlarm) {
        lines.push_back("Alarm Status:  External Alarm");
    } else {
        lines.push_back("Alarm Status:  " + ListOrNone(maskList(0)));
    }
    lines.push_back("Alarms Since Last Polling:  " + ListOrNone(maskList(2)));
    if (type == kOstrelPlay) {
        lines.push_back(std::string("Ostrel Video In:  ") +
                        (noVideoIn ? "No Signal Connected" : "Present"));
    } else {
        lines.push_back("Videoloss Status:  " + ListOrNone(maskList(1)));
        lines.push_back("Videoloss Since Last Polling:  " + ListOrNone(maskList(3)));
    }
}

void AddMarnoxDiskLines(std::vector<std::string>& lines, const StatusBytes& bytes) {
    for (size_t d = 0; d < kMarnoxDisks; ++d) {
        // Disk 1 starts at 79, right after the serial number, and disk 8 at 79 + 84 = 163. Each
        // record has a block count, then its oldest and newest times, four bytes apiece, so the
        // last one ends at 174 and byte 175 follows it.
        const size_t at = 79 + 12 * d;
        lines.push_back(Format("Disk%zu:  Number of Two Meg Blocks Recorded:  %u", d + 1,
                               bytes.BigEndianValue(at, 4)));
        lines.push_back("            Oldest Data Time:  " +
                        GeneralDateText(bytes.BigEndianValue(at + 4, 4)));
        lines.push_back("            Newest Data Time:  " +
                        GeneralDateText(bytes.BigEndianValue(at + 8, 4)));
    }
    lines.push_back(std::string("Unit ID of Recorded Data :  ") +
                    (bytes.Byte(175) == 16 ? "Ostrel" : "Vorne"));
}

} // namespace

Result<std::string> clsStatusString::CreatStatusString(std::span<const uint8_t> data,
                                                       const std::string& address) const {
    if (data.empty()) {
        return MakeError("status reply: empty");
    }
    const StatusBytes bytes(data);
    // A first byte of 0x83 means type 3 in the newer layout, the top bit being a flag and not part
    // of the type.
    const uint8_t type = data[0] & 0x7F;
    const bool newerLayout = (data[0] & 0x80) != 0;
    const size_t needed = LayoutBytes(type, bytes);
    // Longer replies pass, and their extra bytes are not read. This test comes before the type's
    // name is looked up, so a reply of an unknown type with fewer than 43 bytes is an error too.
    if (data.size() < needed) {
        return MakeError(Format("status reply: unit type %u needs %zu bytes, the reply has %zu",
                                type, needed, data.size()));
    }
    const char* typeName = TypeName(type);
    if (typeName == nullptr) {
        // An unknown type is a successful result with this text, not an error.
        return address + kLineEnd + "Unsupported Unit Type";
    }
    const StatusLayout layout = LayoutOfType(type);

    std::vector<std::string> lines;
    lines.push_back(address);
    lines.push_back(std::string("Unit Type:  ") + typeName + "  ");
    AddIdentityLines(lines, type, bytes);
    AddConnectionAndRecordLines(lines, type, bytes, layout.sarovane);
    AddGeneralLines(lines, type, bytes, layout, newerLayout);
    AddAlarmLines(lines, type, bytes, layout);
    if (type == kMarnox) {
        AddMarnoxDiskLines(lines, bytes);
    }
    return JoinLines(lines);
}

} // namespace mor::readerctl
