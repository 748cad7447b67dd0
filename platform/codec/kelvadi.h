#pragma once
// Kelvadi: the wavelet field codec, recorder block tables, disk-map records and G.711 audio.
// Every reader takes a byte span and returns a status; on failure it writes nothing (the
// mobile disk-map readers alone keep the good records they found). No Qt, no POSIX.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvadi {

enum class Status : uint8_t {
    Ok,
    TooShort,
    BadTag,
    BadVersion,
    BadHeader,
    BadCamera,
    LengthPastEnd,
    BadSections,
    CorruptData,
    ChecksumMismatch,
    BadSizeCode,
    BadDisplayBits,
    BufferTooSmall,
    TableTooSmall,
    TooLarge,
    BadArgument
};
const char* status_name(Status s);

inline constexpr size_t kBlockBytes = 2'097'152;
inline constexpr size_t kBlockInfoOffset = 0x1FFC00;
inline constexpr size_t kBlockInfoBytes = 1024;
inline constexpr size_t kDecodeBufferBytes = 1'668'881;
inline constexpr size_t kMaxFieldBytes = 59'984;
inline constexpr size_t kMiniHeaderBytes = 32;
inline constexpr size_t kMobileRecordBytes = 17;
inline constexpr size_t kSectorBytes = 512;

// Big-endian numbers of the unit. from_ppc sign-extends as the unit's callers expect; be16/be32
// are unsigned, for lengths. Both check that the bytes lie in the span.
[[nodiscard]] Status from_ppc(std::span<const uint8_t> b, size_t pos, int width, int32_t& out);
[[nodiscard]] Status to_ppc(std::span<uint8_t> b, size_t pos, uint32_t value, int width);
uint16_t be16(const uint8_t* p);
uint32_t be32(const uint8_t* p);
void put_be16(uint8_t* p, uint16_t v);
void put_be32(uint8_t* p, uint32_t v);
// Word copies; source and destination may overlap (the in-place shift of a received packet).
[[nodiscard]] Status copy_word(std::span<const uint8_t> src, std::span<uint8_t> dst, size_t words);
// Reverses the bytes of each 32-bit word: wire form <-> stored form.
[[nodiscard]] Status swap_word(std::span<const uint8_t> src, std::span<uint8_t> dst, size_t words);

// ---- The wavelet field ----
inline constexpr uint8_t kFieldTag = 0x57;
inline constexpr uint8_t kFlagColour = 0x01;
inline constexpr uint8_t kFlagNtsc = 0x02;
inline constexpr uint8_t kFlagLossless = 0x04;
inline constexpr int kMaxLevels = 4;

enum class FieldForm : uint8_t { Wire, Stored };

struct FieldHeader {
    uint32_t word0 = 0, word1 = 0, word2 = 0;
    uint32_t fieldWords = 0; // W: header, sections and padding, in 32-bit words
    uint16_t camera = 0, width = 0, height = 0;
    uint8_t version = 0, headerWords = 0, flags = 0, qualityCode = 0, levels = 0, baseStep = 0,
            chromaMul = 0;
    uint32_t payloadCrc = 0;
    std::array<uint32_t, 15> sectionWords{}; // (levels + 1) x planes used, in table order
    int planes() const { return colour() ? 3 : 1; }
    bool colour() const { return (flags & kFlagColour) != 0; }
    bool ntsc() const { return (flags & kFlagNtsc) != 0; }
    bool lossless() const { return (flags & kFlagLossless) != 0; }
};
[[nodiscard]] Status read_wavelet_header(std::span<const uint8_t> bytes, size_t pos,
                                         FieldHeader& out, FieldForm form = FieldForm::Wire);
[[nodiscard]] Status detect_form(std::span<const uint8_t> field, FieldForm& out);

struct PictureSize {
    int width = 0, height = 0;
};
// The picture size of each decode size code (0-4 PAL, 10-14 NTSC).
[[nodiscard]] bool picture_size(uint8_t sizeCode, PictureSize& out);

// Scratch planes reused from field to field, one per display.
class DecodeScratch {
public:
    DecodeScratch();
    ~DecodeScratch();
    DecodeScratch(const DecodeScratch&) = delete;
    DecodeScratch& operator=(const DecodeScratch&) = delete;
    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

struct DecodeResult {
    Status status = Status::BadArgument;
    int width = 0, height = 0;
    size_t stride = 0, bytesWritten = 0;
    FieldForm form{};
};
// Decodes a field (either form) into a bottom-up DIB of 16, 24 or 32 bits at a size code.
[[nodiscard]] DecodeResult convertvb(std::span<const uint8_t> field, uint8_t sizeCode,
                                     uint8_t displayBits, std::span<uint8_t> dst,
                                     DecodeScratch& scratch);

// 8-bit planes; chroma stored +128, at ceil(w/2) x ceil(h/2).
struct Planes {
    int width = 0, height = 0;
    bool colour = false;
    std::vector<uint8_t> y, cb, cr;
};
[[nodiscard]] Status decode_planes(std::span<const uint8_t> field, int level, Planes& out,
                                   DecodeScratch& scratch, bool verifyCrc = true);

struct EncodeParams {
    uint16_t camera = 0;
    uint8_t qualityCode = 2;
    bool ntsc = false, lossless = false;
    uint8_t levels = 3;
    size_t maxBytes = kMaxFieldBytes;
    FieldForm form = FieldForm::Wire;
};
[[nodiscard]] Status encode_field(const Planes& picture, const EncodeParams& params,
                                  std::vector<uint8_t>& out);
Planes planes_from_bgr(std::span<const uint8_t> bgr, int width, int height, size_t stride,
                       bool colour);

// ---- Recorder blocks ----
enum class TableFamily : uint8_t { Family16, Family32, Family48 };
TableFamily family_of(uint8_t formatByte);
size_t family_capacity(TableFamily family);

struct BlockInfo {
    uint32_t blockNumber = 0, baseTime = 0, endTime = 0;
    uint8_t videoStandard = 0, blockKind = 0, fieldCount = 0;
    TableFamily family = TableFamily::Family16;
    uint32_t presence = 0, videoLoss = 0, alarm = 0, event = 0; // bit n = camera n+1
    uint16_t motion16 = 0, text16 = 0;
};
[[nodiscard]] Status read_block_info(std::span<const uint8_t> info, BlockInfo& out);

struct FieldTables {
    std::vector<uint32_t> start;
    std::vector<uint8_t> camera;
    std::vector<uint32_t> time;
    std::vector<uint8_t> flags;
};
// entries = FieldCount + 1 (the end entry included). The info is only read.
[[nodiscard]] Status get_field_offsets(std::span<const uint8_t> info, size_t entries,
                                       FieldTables& out);

inline constexpr uint32_t kTextMarker = 0x20000802;
inline constexpr uint16_t kAudioMarker = 0xAD10;
inline constexpr size_t kMaxTextBytes = 500;
inline constexpr size_t kTrailerBytes = 56;

struct BlockFieldIn {
    std::span<const uint8_t> field{}; // wire form
    uint8_t camera = 0;
    uint32_t time = 0;     // UnitTime
    uint8_t eventType = 0; // 0 none, 1 alarm, 2 motion, 3 event
    std::string_view text{};
    std::span<const uint8_t> ulaw{};
    std::string_view title{};
    std::array<uint8_t, 32> motion{};
};

class BlockWriter {
public:
    BlockWriter(uint8_t formatByte, uint8_t videoStandard, uint32_t blockNumber);
    // TooLarge: no room left (the block is unchanged); BadArgument: a field this format
    // cannot hold.
    [[nodiscard]] Status add(const BlockFieldIn& in);
    void set_titles(std::span<const std::array<char, 16>> titles);
    void set_video_loss(uint32_t mask);
    size_t field_count() const { return m_entries.size(); }
    std::vector<uint8_t> finish(); // kBlockBytes with CRC'd block information

private:
    struct Entry {
        uint32_t start, time;
        uint8_t camera, type, textSectors, audioSectors;
        bool text;
    };
    uint8_t m_format, m_standard;
    TableFamily m_family;
    uint32_t m_number;
    std::vector<uint8_t> m_block;
    std::vector<Entry> m_entries;
    uint32_t m_nextSector = 2;
    uint32_t m_firstTime = 0, m_lastTime = 0;
    uint32_t m_presence = 0, m_videoLoss = 0, m_alarm = 0, m_event = 0;
    uint16_t m_motion = 0, m_text = 0;
    std::vector<std::array<char, 16>> m_titles;
};

std::array<uint8_t, 32> make_mini_header(std::span<const uint8_t> block);

// A disk-map record as the disk analysis reads it (20 bytes, native order).
struct DiskBlockRecord {
    uint8_t opaque[4];
    int32_t begin, end, block;
    uint8_t presence, state, spare, eventEnd;
};
static_assert(sizeof(DiskBlockRecord) == 20);
static_assert(offsetof(DiskBlockRecord, begin) == 4 && offsetof(DiskBlockRecord, end) == 8 &&
              offsetof(DiskBlockRecord, block) == 12 && offsetof(DiskBlockRecord, presence) == 16 &&
              offsetof(DiskBlockRecord, state) == 17 && offsetof(DiskBlockRecord, eventEnd) == 19);

size_t read_mini_header(std::span<const uint8_t> entries, std::span<DiskBlockRecord> table,
                        size_t count, uint8_t camera);
int read_midi_header(std::span<const uint8_t> bytes, std::span<DiskBlockRecord> raw, size_t k,
                     size_t& n);
int get_mini_header(std::span<const DiskBlockRecord> raw, std::span<DiskBlockRecord> table,
                    size_t k, size_t& m, size_t capacity);

struct MobileRecordIn {
    uint8_t state = 1; // bit 0 used, 1 alarm, 2 event, 3 protected, 4 last block of an event
    uint32_t block = 0, begin = 0, end = 0;
    uint16_t images = 0;
    uint8_t cameras = 0;
};
std::array<uint8_t, 17> make_mobile_record(const MobileRecordIn& in);

// The clip header file: 0xF800 bytes before its area of 13,089 bytes.
inline constexpr size_t kClipHeaderAreaOffset = 0xF800;
inline constexpr size_t kClipHeaderAreaBytes = 13'089;
inline constexpr size_t kClipSectionsOffset = 0x3000;
inline constexpr size_t kClipMaxSections = 40;
inline constexpr size_t kClipMaxEntries = 384;
struct ClipSection {
    std::string title; // up to 16 characters, not empty
    std::vector<std::array<uint8_t, 32>> entries;
};
// BadArgument when the sections hold more than 384 entries, more than 40 sections or a count the
// reader's "x 16" cannot carry (above 255 x 16 + 15).
[[nodiscard]] Status make_clip_header(std::span<const ClipSection> sections,
                                      std::vector<uint8_t>& out);

// ---- G.711 mu-law ----
int16_t ulaw_to_linear(uint8_t u);
uint8_t linear_to_ulaw(int16_t x); // rounds by +2, as sox -D does
// Exactly src.size() samples, 16-bit little-endian, into dst (at least 2 x src.size() bytes).
[[nodiscard]] Status ulaw_to_linear_le(std::span<const uint8_t> src, std::span<uint8_t> dst);

} // namespace kelvadi
