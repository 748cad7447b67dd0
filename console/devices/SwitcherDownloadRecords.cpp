/*
 * Turns document data into upper-case hexadecimal records and receiver commands, keeping no state
 * between calls. BuildDownloadPlan is the top level: it looks up the camera sites once, then fills
 * the title, monitor and receiver parts that the choice asks for. A monitor's part comes from
 * BuildSwitcherRecords, which joins flag, layout, tour mask and tour step records. Each of these
 * records is finally framed by BuildDownloadRecord, which adds the length and the checksum.
 * Builders report bad data as an error, and their callers leave that item out and carry on with
 * the rest.
 */
#include "console/devices/SwitcherDownloadRecords.h"

#include "console/devices/SerialProtocolLog.h"
#include "console/devices/SwitcherDownloader.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CSwitcher.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace mor::devices {

namespace {

// Writes the highest digit first and drops bits above the requested digits: 0x1C40 with 4 digits
// gives "1C40", 300 (0x12C) with 2 digits gives "2C".
void AppendHex(std::string& out, unsigned value, int digits) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += Digits[(value >> shift) & 0xF];
    }
}

// A whole decimal number, nothing else.
bool ParseNumber(std::string_view text, int& number) {
    if (text.empty()) {
        return false;
    }
    // from_chars accepts a minus sign but no blank or plus, so callers test for negative numbers
    // themselves. Requiring the end of the text refuses "12a", and a number too large for int
    // fails through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string BuildDownloadRecord(uint16_t address, std::span<const uint8_t> data) {
    std::string record = "3A";
    AppendHex(record, address, 4);
    // The length field holds count - 1 in two digits, so 256 bytes is the most it can express;
    // later bytes are dropped. Empty data goes out as a single zero byte.
    const size_t count = std::clamp<size_t>(data.size(), 1, 256);
    AppendHex(record, static_cast<unsigned>(count - 1), 2);
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = i < data.size() ? data[i] : 0;
        AppendHex(record, byte, 2);
        sum += byte;
    }
    // The checksum is the sum of the data bytes modulo 256, without address or length. Address 14
    // with the single byte 0xA2 gives "3A", "000E", "00", "A2", "A2".
    AppendHex(record, sum & 0xFF, 2);
    return record;
}

Result<std::string> BuildTitleRecord(int camera, std::string_view title) {
    if (camera < 0 || camera >= SwitcherCameraCount) {
        return MakeError(Format("Title of camera %d refused: no such camera slot", camera));
    }
    if (title.size() > SwitcherTitleLength) {
        LogSerialProblem(
            Format("Title of camera %d cut to %d characters", camera, SwitcherTitleLength));
        title = title.substr(0, SwitcherTitleLength);
    }
    // The slot begins with the flag byte, so a title written from the slot address has to carry
    // one. 0xA2 is the same default that CameraFlagFor gives a camera without an entry.
    std::vector<uint8_t> data{0xA2};
    if (!title.empty()) {
        // Padding with blanks overwrites what a longer earlier title left in the slot. A
        // 5-character title gets 8 blanks, making 14 data bytes and a length field of "0D".
        data.resize(1 + SwitcherTitleLength, 0x20);
        std::copy(title.begin(), title.end(), data.begin() + 1);
    }
    return BuildDownloadRecord(CameraSlotAddress(camera), data);
}

Result<CameraFlag> CameraFlagFor(int camera, const CMapStringToString& map5) {
    std::string entry;
    if (!map5.Lookup(std::to_string(camera), entry)) {
        // 0xA2 is 0x80 | 0x20 | 2: the fixed top bit, the armed bit and number 2.
        return CameraFlag{CameraFlag::Kind::Flag, 0xA2};
    }
    const size_t tab = entry.find('\t');
    if (tab == std::string::npos) {
        return CameraFlag{CameraFlag::Kind::Skip, 0};
    }
    int number = 0;
    // The number shares its byte with the armed bit 0x20, so 31 is the highest that fits; 32 would
    // itself set that bit.
    if (!ParseNumber(std::string_view(entry).substr(0, tab), number) || number < 0 ||
        number > MaxFlagNumber) {
        return MakeError(Format("Flag of camera %d refused: number \"%s\" does not fit", camera,
                                PrintableBytes(entry.substr(0, tab)).c_str()));
    }
    // The first character after the TAB decides; anything but a capital A, or nothing at all,
    // counts as disarmed. "3\tArmed" gives 0xA3 and "3\tDisarmed" gives 0x83.
    const bool armed = tab + 1 < entry.size() && entry[tab + 1] == 'A';
    return CameraFlag{CameraFlag::Kind::Flag,
                      static_cast<uint8_t>(0x80 | (armed ? 0x20 : 0) | number)};
}

Result<std::string> BuildDownloadPacket(uint16_t address, const CMapStringToString& tour) {
    // The number of entries sets the number of steps, so the keys are expected to run from "1"
    // without gaps.
    int steps = tour.GetCount();
    if (steps > MaxTourSteps) {
        LogSerialProblem(Format("Tour of %d steps cut to %d", steps, MaxTourSteps));
        steps = MaxTourSteps;
    }
    // Starting from zeros is what makes a step without a key send camera 0.
    std::vector<int> cameras(static_cast<size_t>(steps), 0);
    for (int step = 1; step <= steps; ++step) {
        std::string value;
        if (!tour.Lookup(std::to_string(step), value)) {
            continue;
        }
        int camera = 0;
        if (!ParseNumber(value, camera) || camera < 0 || camera >= SwitcherCameraCount) {
            return MakeError(Format("Tour refused: step %d camera \"%s\" does not fit", step,
                                    PrintableBytes(value).c_str()));
        }
        cameras[static_cast<size_t>(step - 1)] = camera;
    }
    // The full 64 steps need 1 + 8 * 9 = 73 bytes, exactly the 0x49 between two entries of
    // TourStepsAddress. Raising MaxTourSteps would run into the next tour's list.
    std::vector<uint8_t> data{static_cast<uint8_t>(steps)};
    for (int first = 0; first < steps; first += 8) {
        uint8_t highBits = 0;
        for (int j = 0; j < 8; ++j) {
            // The last group is filled up with camera 0, so 10 steps still send two whole groups,
            // 19 bytes with the count.
            const int camera = first + j < steps ? cameras[static_cast<size_t>(first + j)] : 0;
            data.push_back(static_cast<uint8_t>(camera & 0xFF));
            // Bit j of the group byte is bit 8 of the camera at position j. Camera 300 (0x12C) as
            // the first step sends 0x2C and sets bit 0 here.
            highBits |= static_cast<uint8_t>(((camera >> 8) & 1) << j);
        }
        data.push_back(highBits);
    }
    return BuildDownloadRecord(address, data);
}

std::string BuildAllOnMaskPacket(uint16_t address, int bitCount) {
    bitCount = std::clamp(bitCount, 0, MaxTourSteps);
    // All 8 bytes are sent whatever the count, so the bits past the tour's end are written as 0. A
    // count of 10 gives FF 03 and six zero bytes.
    std::vector<uint8_t> data(8, 0);
    for (int bit = 0; bit < bitCount; ++bit) {
        data[static_cast<size_t>(bit / 8)] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    return BuildDownloadRecord(address, data);
}

std::vector<std::string> BuildSwitcherRecords(const CSwitcher& sw, std::span<const bool> hasSite) {
    std::vector<std::string> records;
    const int cameras = std::min<int>(SwitcherCameraCount, static_cast<int>(hasSite.size()));
    for (int camera = 0; camera < cameras; ++camera) {
        if (!hasSite[static_cast<size_t>(camera)]) {
            continue;
        }
        auto flag = CameraFlagFor(camera, sw.m_Map5);
        if (!flag) {
            LogSerialProblem(flag.error().message);
            continue;
        }
        if (flag.value().kind == CameraFlag::Kind::Flag) {
            const uint8_t byte = flag.value().byte;
            records.push_back(BuildDownloadRecord(CameraSlotAddress(camera), {&byte, 1}));
        }
    }
    const uint16_t series = sw.GetWord(0);
    // Each row is the low address byte below 0x1C00 and its value. Some words are shifted on the
    // way: word 1 goes out one higher, and word 3 one lower with 0 sent as 10, so 5 becomes 4. A
    // series above 2 is sent as 0.
    const uint8_t layout[][2] = {
        {0x40, static_cast<uint8_t>(sw.GetWord2())},
        {0x41, static_cast<uint8_t>(sw.GetWord1() + 1)},
        {0x43, static_cast<uint8_t>(sw.GetWord4() == 1 ? 0x82 : 0x80)},
        {0x44, static_cast<uint8_t>(series <= 2 ? series : 0)},
        {0x45, static_cast<uint8_t>(sw.GetWord3() == 0 ? 10 : sw.GetWord3() - 1)},
        {0x46, static_cast<uint8_t>(sw.GetWord(2))},
    };
    for (const auto& [low, byte] : layout) {
        records.push_back(BuildDownloadRecord(static_cast<uint16_t>(0x1C00 | low), {&byte, 1}));
    }
    const CMapStringToString* tours[TourCount] = {&sw.m_Map1, &sw.m_Map2, &sw.m_Map3, &sw.m_Map4};
    // The step lists are collected apart because the masks of all tours have to come before the
    // first list.
    std::vector<std::string> lists;
    for (int t = 0; t < TourCount; ++t) {
        if (tours[t]->IsEmpty()) {
            continue;
        }
        // The list is built before the mask is added, so a refused tour leaves neither record
        // behind.
        auto list = BuildDownloadPacket(TourStepsAddress[t], *tours[t]);
        if (!list) {
            LogSerialProblem(list.error().message);
            continue;
        }
        // The count may exceed 64 here; the mask builder clamps it just as the list builder cuts
        // the steps, so both describe the same tour.
        records.push_back(BuildAllOnMaskPacket(TourMaskAddress[t], tours[t]->GetCount()));
        lists.push_back(std::move(list.value()));
    }
    records.insert(records.end(), lists.begin(), lists.end());
    return records;
}

// Addresses one command to the camera, sets its letter to G and then makes a copy for each option
// code. If any command cannot be built, the whole receiver is refused.
Result<std::vector<SerialCommand>> BuildReceiverCommands(int camera, const ReceiverWords& dome) {
    auto base = SetCommandNumber(camera, DownloadHandshakeTemplate);
    if (!base) {
        return base.error();
    }
    auto lettered = SetCommandLetter('G', base.value());
    if (!lettered) {
        return lettered.error();
    }
    const auto& w = dome.words;
    auto pick = [](uint16_t word, int whenOne, int otherwise) {
        return word == 1 ? whenOne : otherwise;
    };
    // The two codes of each pair lie 16 apart. Mostly the lower one stands for a word of 1; w[2]
    // is the other way round, with 21 for 1 and 5 otherwise.
    std::vector<int> codes = {
        pick(w[8], 7, 23), pick(dome.word4, 2, 18), pick(w[2], 21, 5),  pick(w[7], 6, 22),
        pick(w[3], 8, 24), pick(w[5], 9, 25),       pick(w[4], 10, 26),
    };
    // Every branch adds two codes to the seven above, which makes the nine commands. A value
    // outside 1 to 3 gives 3 and 4.
    switch (w[9]) {
    case 1:
        codes.insert(codes.end(), {3, 3});
        break;
    case 2:
        codes.insert(codes.end(), {19, 20});
        break;
    case 3:
        codes.insert(codes.end(), {19, 4});
        break;
    default:
        codes.insert(codes.end(), {3, 4});
        break;
    }
    std::vector<SerialCommand> commands;
    for (int code : codes) {
        auto command = SetCommandParameter(code, lettered.value());
        if (!command) {
            return command.error();
        }
        commands.push_back(command.value());
    }
    return commands;
}

DownloadPlan BuildDownloadPlan(const DownloadChoice& choice, const CMapWordToOb& cameras,
                               const CMapWordToOb& switchers) {
    DownloadPlan plan;
    plan.titles = choice.titles;
    plan.switchers = choice.switchers;
    plan.receivers = choice.receivers;
    plan.cameraCount = choice.cameraCount;
    plan.monitorCount = choice.monitorCount;
    // The clamped count bounds the title and receiver loops. The plan keeps the unclamped one,
    // which serves for progress.
    const int cameraCount = std::clamp(choice.cameraCount, 0, SwitcherCameraCount);
    std::vector<bool> hasSiteList(static_cast<size_t>(SwitcherCameraCount), false);
    std::vector<const CSite*> sites(static_cast<size_t>(SwitcherCameraCount), nullptr);
    // All 512 slots are looked up, not just those below the camera count, because the switcher
    // flag records cover every camera with an object. An object that is no CSite still counts
    // there but gets no title.
    for (int camera = 0; camera < SwitcherCameraCount; ++camera) {
        CObject* object = nullptr;
        if (cameras.Lookup(static_cast<uint16_t>(camera), object) && object != nullptr) {
            hasSiteList[static_cast<size_t>(camera)] = true;
            sites[static_cast<size_t>(camera)] = dynamic_cast<const CSite*>(object);
        }
    }
    if (choice.titles) {
        for (int camera = 0; camera < cameraCount; ++camera) {
            const CSite* site = sites[static_cast<size_t>(camera)];
            if (site == nullptr) {
                continue;
            }
            auto record = BuildTitleRecord(camera, site->GetString4());
            if (record) {
                plan.titleRecords.push_back({camera, std::move(record.value())});
            }
        }
    }
    if (choice.switchers) {
        std::vector<int> indexes = choice.only;
        if (indexes.empty()) {
            for (int i = 0; i < choice.monitorCount; ++i) {
                indexes.push_back(i);
            }
        }
        // vector<bool> has no contiguous storage for a span.
        std::unique_ptr<bool[]> hasSite(new bool[hasSiteList.size()]);
        std::copy(hasSiteList.begin(), hasSiteList.end(), hasSite.get());
        for (int index : indexes) {
            CObject* object = nullptr;
            // The range is tested before the cast, since 65536 would otherwise wrap to switcher 0.
            if (index < 0 || index > 0xFFFF ||
                !switchers.Lookup(static_cast<uint16_t>(index), object)) {
                continue;
            }
            const auto* sw = dynamic_cast<const CSwitcher*>(object);
            if (sw == nullptr) {
                continue;
            }
            plan.monitors.push_back(
                {index, BuildSwitcherRecords(*sw, {hasSite.get(), hasSiteList.size()})});
        }
    }
    if (choice.receivers) {
        for (int camera = 0; camera < cameraCount; ++camera) {
            // A slot without a site holds null, and dynamic_cast of null gives null, so such
            // cameras are skipped with those that are no domes.
            const auto* dome =
                dynamic_cast<const CPTZCmraSite*>(sites[static_cast<size_t>(camera)]);
            // A HelixDome's receiver takes no option commands.
            if (dome == nullptr || dome->GetWord1() == CPTZCmraSite::kHelixDomeIcon) {
                continue;
            }
            ReceiverWords words;
            words.word4 = dome->GetWord4();
            words.words = dome->m_Words;
            auto commands = BuildReceiverCommands(camera, words);
            if (commands) {
                plan.receiverCommands.push_back({camera, std::move(commands.value())});
            }
        }
    }
    return plan;
}

} // namespace mor::devices
