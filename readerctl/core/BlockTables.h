#pragma once
// The recorder block in hand: its block information, the seven per-field tables, field times,
// where a field's text lies, the text record, the camera titles a block brings, and the clip
// header file's entry table. Blocks are only read, never written; every offset taken from a
// block is checked before use, and a refused block leaves the tables and titles as they were.

#include "platform/codec/kelvadi.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mor::readerctl {

inline constexpr size_t kRecorderBlockBytes = kelvadi::kBlockBytes;
inline constexpr size_t kBlockInfoAt = kelvadi::kBlockInfoOffset;
inline constexpr int kTitleCount = 32;
using CameraTitleSet = std::array<std::string, kTitleCount>;

// The kind the control reports for a block kind byte: 48 (0x30), 32 (0x20), 16 (all others).
int ReportedKind(uint8_t blockKind);

struct BlockTables {
    kelvadi::BlockInfo Info;
    uint8_t BlockKind = 0;
    int16_t FieldCount = 0;
    // Entries 0 to FieldCount.
    std::vector<uint32_t> FieldStart;
    std::vector<uint8_t> FieldCamera;
    std::vector<uint32_t> FieldTime;
    std::vector<uint8_t> FieldFlags;
    std::vector<uint8_t> FieldAudioSectors;
    std::vector<uint8_t> FieldTextSectors;
    std::vector<uint32_t> FieldTrailerOffset;
    int Kind() const { return ReportedKind(BlockKind); }
};

// The kind byte and the field count of the block information at infoOffset; false when the
// bytes lie outside the block.
bool BlockFieldCount(std::span<const uint8_t> block, size_t infoOffset, uint8_t& kind,
                     int16_t& count);

// Makes a block current: its information, its tables and, for kind 48, the titles of cameras
// seen for the first time (from their trailers). On failure `error` says why and nothing of
// `tables` or `titles` changed.
bool MakeBlockCurrent(std::span<const uint8_t> block, BlockTables& tables, CameraTitleSet& titles,
                      std::string& error);

// The UnitTime of field h (kinds 32 and 16 count from the block's base time).
uint32_t FieldTimeOf(const BlockTables& tables, size_t h);
// Where field h's text record lies; none when the field has no text (or kind 32).
std::optional<size_t> TextOffsetOf(const BlockTables& tables, std::span<const uint8_t> block,
                                   size_t h);
// True when some field of the block carries audio sectors.
bool BlockHasAudio(const BlockTables& tables);

// The text record at p or at the next 512-byte boundary; " " when neither holds a marker. At
// most 500 bytes are taken, each byte one character. False (and `error`) when the record runs
// past the block.
bool ReadAtmText(std::span<const uint8_t> block, size_t p, std::string& text, std::string& error);
// count bytes from start, at most 500; false when they lie outside the bytes.
bool TextFromBytes(std::span<const uint8_t> bytes, size_t start, size_t count, std::string& text);

void SetDefaultCameraTitles(CameraTitleSet& titles);
// Titles from the block information of the block in hand, by its kind.
void SetBlockCameraTitles(const BlockTables& tables, std::span<const uint8_t> block,
                          CameraTitleSet& titles);
// Titles from a title block of 16 bytes a title; more than 32 titles, or a title cut short,
// gives the 32 defaults.
void SetCameraTitles(std::span<const uint8_t> titleBlock, CameraTitleSet& titles);
// The title of one camera from up to 16 bytes at offset; "Camera n" when they are not there.
void ReadTrailerTitle(std::span<const uint8_t> block, size_t offset, uint8_t camera,
                      CameraTitleSet& titles);

// The clip header file ("60H").
struct ClipHeaderEntry {
    std::string Title; // the 16 bytes, zeros included
    int RecordCount = 0;
};
// The entries of the header area (13,089 bytes). False when the area is short, or when a 41st
// entry follows the 40th.
bool ReadClipHeaderEntries(std::span<const uint8_t> area, std::vector<ClipHeaderEntry>& entries);
// The mini headers of the clip's own (last) entry, 32 bytes each, from the whole header file.
// False when the file is unreadable: too short, too many entries, or records beyond the 384 of
// the area.
bool ReadClipMiniHeaders(std::span<const uint8_t> headerFile, std::vector<uint8_t>& miniHeaders);

} // namespace mor::readerctl
