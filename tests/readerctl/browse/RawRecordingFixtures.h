#pragma once
// Raw recordings written by hand: 2 MiB blocks of which only the block information (the last
// 1 KiB) and the 568-byte records that trail the fields are written, in commented hex from the
// block layout; the rest of each block is a hole of a sparse file. One block of each table
// family (formats 0x10, 0x20, 0x30), and blocks that are damaged in one way each.

#include "support/HexFixture.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mor::readerctl::test {

inline constexpr uint64_t kBlock = 2'097'152;
inline constexpr uint64_t kInfoAt = 0x1FFC00;

struct HandBlock {
    std::array<uint8_t, 1024> info{};
    // Bytes within the block (before its information), by offset.
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> pieces;

    // Writes hex at an offset of the block information.
    HandBlock& Info(size_t at, std::string_view hex) {
        for (std::byte b : fixture::Hex(hex)) {
            info.at(at++) = std::to_integer<uint8_t>(b);
        }
        return *this;
    }
    // The tag and layout version every block information carries; CRC 0 (none).
    HandBlock& Tagged() { return Info(1016, "'BI' 01 00  00 00 00 00"); }
    HandBlock& At(uint64_t offset, std::string_view hex) {
        std::vector<uint8_t> bytes;
        for (std::byte b : fixture::Hex(hex)) {
            bytes.push_back(std::to_integer<uint8_t>(b));
        }
        pieces.emplace_back(offset, std::move(bytes));
        return *this;
    }
    HandBlock& AtText(uint64_t offset, std::string_view text) {
        pieces.emplace_back(offset, std::vector<uint8_t>(text.begin(), text.end()));
        return *this;
    }
    HandBlock& Times(std::string_view startAndEndHex) { return Info(4, startAndEndHex); }
};

// A trailing record at P - 56 for a text record at P: the field's time at +4, the tag
// 0x20000802 at +56, the length at +60 and the text from +68.
inline HandBlock& TextRecord(HandBlock& b, uint64_t p, std::string_view timeHex,
                             std::string_view lengthHex, std::string_view text) {
    b.At(p - 56 + 4, timeHex);
    b.At(p - 56 + 56, "20 00 08 02");
    b.At(p - 56 + 60, lengthHex);
    b.AtText(p - 56 + 68, text);
    return b;
}

// Family 48, format 0x30. Block start 1,000,000 (0x000F4240), end 1,000,100 (0x000F42A4).
inline HandBlock Format48Block() {
    HandBlock b;
    b.Tagged()
        .Times("00 0F 42 40  00 0F 42 A4") // start 1,000,000, end 1,000,100
        .Info(13, "30")                    // format byte 0x30
        .Info(20, "00 08")                 // alarm mask: camera 4
        .Info(22, "00 00")                 // event mask: none
        .Info(28, "00 01")                 // motion mask: camera 1
        .Info(30, "00 04")                 // text mask: camera 3
        .Info(33, "03")                    // 3 fields
        // Table at 36, 4 bytes an entry: type in byte 0 bits 4-5, start sector 12 bits,
        // byte 2 = audio sectors (bits 3-7) and text sectors (bits 0-1), byte 3 camera.
        .Info(36, "00 02 09 02")  // field 0: S 2, 1 audio + 1 text sector, camera 3
        .Info(40, "20 06 00 00")  // field 1: motion, S 6, no text, camera 1
        .Info(44, "10 09 00 03")  // field 2: alarm, S 9, no text, camera 4
        .Info(48, "00 0C 00 00"); // end entry: S 12
    // Field 0: P = (6 - 1 - 3) x 512 = 1024 (format 0x30 steps back over its audio sector).
    TextRecord(b, 1024, "00 0F 42 41", "00 00 00 1B", "VOID\r  TOTAL 12.50\r\rNO SALE");
    // Field 1 has no text: P = (9 - 3) x 512 + 512 = 3584; record at 3528.
    b.At(3528 + 4, "00 0F 42 43"); // time 1,000,003
    b.At(3528 + 21, "01");         // motion byte 0: the cell of bit 0 (bit 7 of the grid byte)
    // Field 2: P = (12 - 3) x 512 + 512 = 5120; record at 5064.
    b.At(5064 + 4, "00 0F 42 45"); // time 1,000,005
    return b;
}

// Family 16, format 0x10. Start 2,000,000 (0x001E8480), end 2,000,060 (0x001E84BC).
inline HandBlock Format16Block() {
    HandBlock b;
    b.Tagged()
        .Times("00 1E 84 80  00 1E 84 BC") // start 2,000,000, end 2,000,060
        .Info(13, "10")                    // format 0x10
        .Info(20, "00 00")                 // alarm mask: none
        .Info(22, "00 02")                 // event mask: camera 2
        .Info(284, "02")                   // 2 fields
        .Info(285, "C0")                   // text in the block (either top bit)
        // Table at 287, 5 bytes: time offset, start sector, byte 4 = camera (bits 0-3),
        // type (bits 4-5), text (bit 7).
        .Info(287, "00 03 00 02 87")  // field 0: +3 s, S 2, camera 8, text
        .Info(292, "00 05 00 05 31")  // field 1: +5 s, S 5, camera 2, event
        .Info(297, "00 00 00 08 00"); // end entry: S 8
    // Field 0: P = (5 - 3) x 512 = 1024.
    TextRecord(b, 1024, "00 00 00 00", "00 00 00 0B", "TOTAL 12.50");
    return b;
}

// Family 32, format 0x20. Start 3,000,000 (0x002DC6C0), end 3,000,030 (0x002DC6DE).
inline HandBlock Format32Block() {
    HandBlock b;
    b.Tagged()
        .Times("00 2D C6 C0  00 2D C6 DE") // start 3,000,000, end 3,000,030
        .Info(13, "20")                    // format 0x20
        .Info(22, "00 01")                 // an event mask that formats 32-47 do not hold
        .Info(24, "00 10")                 // alarm mask 17-32: camera 21
        .Info(26, "00 00")                 // alarm mask 1-16: none
        .Info(33, "01")                    // 1 field
        // Table at 64, 6 bytes: time offset, byte 2 type (bits 4-5) + S bits 8-11, byte 3 S
        // bits 0-7, byte 4 text sectors (bits 0-1), byte 5 camera.
        .Info(64, "00 0A 10 02 01 14")  // field 0: +10 s, alarm, S 2, text sector, camera 21
        .Info(70, "00 00 00 04 00 00"); // end entry: S 4
    return b;
}

// An alarm block of family 48 for runs: alarm mask `maskHex` (cameras 1-16), one alarm field of
// camera `cameraHex` at S 2 (type 1) unless `withAlarmField` is false.
inline HandBlock AlarmBlock(std::string_view timesHex, std::string_view maskHex,
                            std::string_view cameraHex, std::string_view fieldTimeHex,
                            bool withAlarmField = true) {
    HandBlock b;
    b.Tagged().Times(timesHex).Info(13, "31").Info(20, maskHex).Info(33, "01");
    b.Info(36, withAlarmField ? "10 02 00" : "00 02 00").Info(39, cameraHex);
    b.Info(40, "00 05 00 00"); // end entry: S 5
    // No text: P = (5 - 3) x 512 + 512 = 1536; record at 1480.
    b.At(1480 + 4, fieldTimeHex);
    return b;
}

inline void WriteRecording(const std::filesystem::path& path, const std::vector<HandBlock>& blocks,
                           uint64_t cutAt = 0) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (const auto& [offset, bytes] : blocks[i].pieces) {
            out.seekp(std::streamoff(i * kBlock + offset));
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        out.seekp(std::streamoff(i * kBlock + kInfoAt));
        out.write(reinterpret_cast<const char*>(blocks[i].info.data()), 1024);
    }
    out.close();
    if (cutAt != 0) {
        std::filesystem::resize_file(path, cutAt);
    }
}

} // namespace mor::readerctl::test

namespace mor::readerctl::test {

// The input of the fuzz entry point (fuzz/RecordedFileSearch.cpp): 16 bytes of search, then
// per block its information and the first 8 KiB of the block.
inline std::vector<uint8_t> FuzzInput(std::string_view searchHex,
                                      const std::vector<HandBlock>& blocks) {
    std::vector<uint8_t> input;
    for (std::byte b : fixture::Hex(searchHex)) {
        input.push_back(std::to_integer<uint8_t>(b));
    }
    input.resize(16, 0);
    for (const HandBlock& block : blocks) {
        input.insert(input.end(), block.info.begin(), block.info.end());
        std::vector<uint8_t> head(8192, 0);
        for (const auto& [offset, bytes] : block.pieces) {
            for (size_t k = 0; k < bytes.size() && offset + k < head.size(); ++k) {
                head[offset + k] = bytes[k];
            }
        }
        input.insert(input.end(), head.begin(), head.end());
    }
    return input;
}

} // namespace mor::readerctl::test
