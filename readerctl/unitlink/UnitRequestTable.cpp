/*
 * Turns a request code, the connected unit's kind and the current values into the bytes of a unit
 * packet. A caller picks a row with FindRequestForm and hands it to BuildRequestPacket, which
 * walks the row's fields, looks up the layout of each, and lets PutField fetch, check and append
 * the value. The first value that does not fit ends the build with a refusal text and an empty
 * packet, so no half-built request is returned. The tables are constant and nothing is remembered
 * between calls.
 */
#include "readerctl/unitlink/UnitRequestTable.h"

#include "platform/base/Check.h"
#include "readerctl/core/UnitTypeCodes.h"
#include "readerctl/unitlink/UnitPacketReader.h"

#include <iterator>
#include <optional>
#include <string>

namespace mor::readerctl {

namespace {

using F = RequestField;
using K = UnitKindTest;

// Two searches: the one-mask form of 64 bytes and the 32-camera form of 68.
const std::vector<RequestField> kSearch16 = {
    F::WordSearchMask16, F::WordEventMask16,      F::LongSearchStart,
    F::LongSearchStop,   F::WordSearchTextLength, F::SearchText50,
};
// The masks of cameras 17-32 stand before those of cameras 1-16, as in the 32-camera row of
// request 106. Masks take 8 bytes, times 8, the length 2 and the text 50, which makes the 68.
const std::vector<RequestField> kSearch32 = {
    F::WordSearchMask32, F::WordSearchMask16, F::WordEventMask32,      F::WordEventMask16,
    F::LongSearchStart,  F::LongSearchStop,   F::WordSearchTextLength, F::SearchText50,
};

// Row order matters within a code: the first row that fits is taken, so a row with a narrower test
// must stand above the Any row of its code. For code 103 a unit of kind 0 gets type 2 with a
// 16-bit p1, while a kind that fits neither narrower row gets type 102 with a 32-bit one. The rows
// copy kSearch16 and kSearch32 when the table is built, so those two must stay defined above it.
const std::vector<UnitRequestForm> kForms = {
    // Playback, live view, disk and search.
    {101, K::ClassTen, 10, 4, {F::ByteSelectedDisk}},
    {101, K::Mobile, 9, 1, {}},
    {101, K::Any, 0, 0, {}},
    {102, K::Any, 0, 1, {}},
    {188, K::Any, 2, 1, {}},
    {103, K::KindZero, 1, 2, {F::ByteP2, F::WordP1}},
    {103, K::ClassTen, 10, 3, {F::ByteP2, F::LongP1, F::ByteSelectedDisk}},
    {103, K::Any, 1, 102, {F::ByteP2, F::LongP1}},
    {104, K::KindZero, 1, 3, {F::WordP1}},
    {104, K::ClassTen, 10, 2, {F::LongP1, F::ByteSelectedDisk}},
    {104, K::Any, 1, 103, {F::LongP1}},
    {106, K::ThirtyTwoCamera, 1, 104, {F::WordCameraMask32, F::WordCameraMask16}},
    {106, K::Any, 1, 4, {F::WordCameraMask16}},
    {121, K::Any, 1, 5, {F::ByteP1}},
    {122, K::Any, 1, 6, {F::LongP1}},
    {123, K::ClassTen, 10, 1, {F::WordP1, F::ByteSelectedDisk}},
    {123, K::Any, 1, 7, {F::WordP1}},
    {114, K::Any, 0, 2, {}},
    {115, K::Any, 0, 3, {}},
    {118, K::Any, 5, 0, {F::ByteP1, F::LongPasswordDigest}},
    {171, K::Any, 5, 1, {}},
    {126, K::ThirtyTwoCamera, 0, 104, kSearch32},
    {126, K::Any, 0, 4, kSearch16},
    {128, K::Any, 0, 5, {}},
    {134, K::Any, 0, 6, {F::ByteP1}},
    {130, K::Any, 6, 0, {}},
    {148, K::Any, 10, 0, {}},
    {149,
     K::Any,
     13,
     0,
     {F::LongSearchStart, F::LongSearchStop, F::WordSearchCameraBit, F::ByteZero,
      F::ActivityGrid512}},
    {192, K::Any, 0, 7, {F::LongChunkDelay, F::LongChunkSize}},
    // Menu blocks, domes, texts, disk operations and audio: one form for every unit.
    {137, K::Any, 4, 0, {F::ByteMenuBlockNumber}},
    {139, K::Any, 4, 1, {F::MenuBlockUpload17}},
    {143, K::Any, 4, 2, {F::ByteKeyCode}},
    {142, K::Any, 7, 0, {F::DomeCommand3}},
    {190, K::Any, 7, 1, {F::MouseTrack4}},
    {144, K::Any, 8, 0, {F::ByteTextCamera, F::ByteTextEvent, F::TextBytes}},
    {165, K::Any, 9, 0, {F::LongP1, F::LongP2}},
    {162, K::Any, 9, 6, {F::LongP1, F::LongP2}},
    {156, K::Any, 9, 2, {F::LongP1, F::LongP2}},
    {157, K::Any, 9, 7, {}},
    {164, K::Any, 9, 4, {}},
    {173, K::Any, 9, 11, {F::LongP1, F::LongP2}},
    {169, K::Any, 9, 3, {}},
    {174, K::Any, 9, 12, {}},
    {175, K::Any, 9, 8, {F::LongUnitDate}},
    {183, K::Any, 9, 13, {F::ByteUnitOption}},
    {168, K::Any, 11, 0, {F::ByteP1, F::WordAudioBytesMin, F::WordAudioBytesMax}},
};

// The longest text the 16-bit length of request 144 can carry with its two bytes before it.
constexpr int64_t kLongestUnitText = 65'533;
// The limits are 64 bits wide so that a full unsigned 32-bit value still compares as a positive
// number.
constexpr int64_t kByte = 0xFF;
constexpr int64_t kWord = 0xFFFF;
constexpr int64_t kSignedWordLeast = -0x8000;
constexpr int64_t kLong = 0xFFFF'FFFF;

using In = RequestFieldInput;
using Bytes = std::span<const uint8_t>;
using W = RefusalWording;

// The result is a view of the caller's characters, which must stay alive until PutField has copied
// them into the payload.
Bytes TextBytes(std::string_view text) {
    // Each character goes as its one byte.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A number field: `what`, `width` bytes, least and most, and its source.
constexpr RequestFieldLayout Number(F field, const char* what, size_t width, int64_t least,
                                    int64_t most, int64_t (*number)(const In&)) {
    // Leaving `bytes` null is what sends the field down the number branch of PutField.
    return {field, what, width, least, most, W::Outside, number, nullptr};
}
// A 32-bit field that goes out whatever its bits (times past 2028, the digest).
constexpr RequestFieldLayout Long(F field, const char* what, int64_t (*number)(const In&)) {
    // A signed 32-bit source has to be cast to uint32_t by its function: -1 then counts as
    // 4294967295 and passes, whereas widened as it is it would lie below 0 and be refused.
    return Number(field, what, 4, 0, kLong, number);
}
// A 16-bit field of a 32-bit mask or size: its low 16 bits go out. Fields where cutting would
// ask for something else (a block, a play position, a camera's bit) are checked instead.
constexpr RequestFieldLayout LowWord(F field, const char* what, int64_t (*number)(const In&)) {
    RequestFieldLayout layout = Number(field, what, 2, 0, kWord, number);
    // PutField cuts the value before it checks the range, so a mask of -1 becomes 65535 and
    // 0x12345 becomes 0x2345; no value is refused.
    layout.lowBits = true;
    return layout;
}
// A run of bytes of least to most bytes, padded with zeros to `width`.
constexpr RequestFieldLayout Run(F field, const char* what, size_t width, int64_t least,
                                 int64_t most, W wording, Bytes (*bytes)(const In&)) {
    // Here least and most count bytes, not a value. For a run with a fixed width, most must not
    // exceed that width, because PutField pads by the difference.
    return {field, what, width, least, most, wording, nullptr, bytes};
}

// In the order of RequestField. Values kept as bytes go out as they are; the masks and audio
// sizes go out as their low 16 bits; every other value of a wider type is checked against what
// its field carries, so that a block or position never goes out cut to another.
constexpr RequestFieldLayout kLayouts[] = {
    {},
    Number(F::ByteP1, "p1", 1, 0, kByte, [](const In& in) -> int64_t { return in.p1; }),
    Number(F::ByteP2, "p2", 1, 0, kByte, [](const In& in) -> int64_t { return in.p2; }),
    // A block of a unit without a kind, or a play position: a container's 16-bit Integer holds
    // blocks 32768 and up as negatives (block 40000 arrives as -25536), which go out as their
    // 16-bit pattern. A value no 16 bits hold would ask for another block: refused.
    Number(F::WordP1, "p1", 2, kSignedWordLeast, kWord,
           [](const In& in) -> int64_t { return in.p1; }),
    Long(F::LongP1, "p1", [](const In& in) -> int64_t { return uint32_t(in.p1); }),
    Long(F::LongP2, "p2", [](const In& in) -> int64_t { return uint32_t(in.p2); }),
    Number(F::ByteSelectedDisk, "the selected disk", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.selectedDisk; }),
    Long(F::LongPasswordDigest, "the password digest",
         [](const In& in) -> int64_t { return uint32_t(in.values.passwordDigest); }),
    LowWord(F::WordCameraMask16, "the mask of cameras 1-16",
            [](const In& in) -> int64_t { return in.values.cameraMask16; }),
    LowWord(F::WordCameraMask32, "the mask of cameras 17-32",
            [](const In& in) -> int64_t { return in.values.cameraMask32; }),
    Run(F::MenuBlockUpload17, "the menu block's length", 17, 0, 17, W::Outside,
        [](const In& in) { return in.values.menuBlockUpload; }),
    Number(F::ByteMenuBlockNumber, "the menu block number", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.menuBlockNumber; }),
    Number(F::ByteKeyCode, "the key code", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.keyCode; }),
    Number(F::ByteTextCamera, "the text's camera", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.textCamera; }),
    Number(F::ByteTextEvent, "the text's event", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.textEvent; }),
    Run(F::TextBytes, "a text", kOwnLength, 0, kLongestUnitText, W::LongerThan,
        [](const In& in) { return TextBytes(in.values.text); }),
    Run(F::DomeCommand3, "dome message", 3, 3, 3, W::NoneWaits,
        [](const In& in) { return in.values.domeMessage; }),
    Run(F::MouseTrack4, "dome message", 4, 4, 4, W::NoneWaits,
        [](const In& in) { return in.values.domeMessage; }),
    Long(F::LongUnitDate, "the unit date",
         [](const In& in) -> int64_t { return in.values.unitDate; }),
    Number(F::ByteUnitOption, "the unit option", 1, 0, kByte,
           [](const In& in) -> int64_t { return in.values.unitOption; }),
    LowWord(F::WordAudioBytesMin, "the least audio bytes",
            [](const In& in) -> int64_t { return in.values.audioBytesMin; }),
    LowWord(F::WordAudioBytesMax, "the most audio bytes",
            [](const In& in) -> int64_t { return in.values.audioBytesMax; }),
    Long(F::LongChunkDelay, "the chunk delay",
         [](const In& in) -> int64_t { return uint32_t(in.values.chunkDelay); }),
    Long(F::LongChunkSize, "the chunk size",
         [](const In& in) -> int64_t { return uint32_t(in.values.chunkSize); }),
    LowWord(F::WordSearchMask16, "the search mask of cameras 1-16",
            [](const In& in) -> int64_t { return in.values.search.SearchMask16; }),
    LowWord(F::WordSearchMask32, "the search mask of cameras 17-32",
            [](const In& in) -> int64_t { return in.values.search.SearchMask32; }),
    LowWord(F::WordEventMask16, "the event mask of cameras 1-16",
            [](const In& in) -> int64_t { return in.values.search.EventMask16; }),
    LowWord(F::WordEventMask32, "the event mask of cameras 17-32",
            [](const In& in) -> int64_t { return in.values.search.EventMask32; }),
    Long(F::LongSearchStart, "the search start",
         [](const In& in) -> int64_t { return in.values.search.SearchStartTime; }),
    Long(F::LongSearchStop, "the search stop",
         [](const In& in) -> int64_t { return in.values.search.SearchStopTime; }),
    // The length of the text that follows in its 50 bytes.
    {F::WordSearchTextLength, "a search text", 2, 0, int64_t(kSearchTextBytes), W::LongerThan,
     [](const In& in) -> int64_t { return int64_t(in.values.search.SearchText.size()); }, nullptr},
    Run(F::SearchText50, "a search text", kSearchTextBytes, 0, int64_t(kSearchTextBytes),
        W::LongerThan, [](const In& in) { return TextBytes(in.values.search.SearchText); }),
    Number(F::WordSearchCameraBit, "the search camera's bit", 2, 0, kWord,
           [](const In& in) -> int64_t { return in.values.searchCameraBit; }),
    Number(F::ByteZero, "zero", 1, 0, 0, [](const In&) -> int64_t { return 0; }),
    Run(F::ActivityGrid512, "the activity grid's length", kActivityGridBytes, 0,
        int64_t(kActivityGridBytes), W::Outside,
        [](const In& in) { return in.values.activityGrid; }),
};

// LayoutOf uses the field's number as an index, so row i must describe field i; the empty first
// row holds the place of None. Checking this at compile time keeps a moved row from sending one
// field's value in another's place.
constexpr bool LayoutsInFieldOrder() {
    for (size_t i = 0; i < std::size(kLayouts); ++i) {
        if (size_t(kLayouts[i].field) != i) {
            return false;
        }
    }
    // The count relies on ActivityGrid512 being the last enumerator. A field added after it needs
    // its own layout row and this line changed to name it.
    return std::size(kLayouts) == size_t(F::ActivityGrid512) + 1;
}
static_assert(LayoutsInFieldOrder(), "one layout for each RequestField, in its order");

// `value` is the number itself for a number field and the count of bytes for a run. A p1 of 300 in
// a one-byte field reads "p1 300 is outside 0-255", and 70000 in WordP1 reads "p1 70000 is outside
// -32768 to 65535".
std::string Refusal(const RequestFieldLayout& layout, int64_t value) {
    switch (layout.wording) {
    case W::LongerThan:
        return std::string(layout.what) + " of " + std::to_string(value) +
               " characters is longer than " + std::to_string(layout.most);
    // The length found is left out of this text; the wanted width is told instead, as in "no dome
    // message of 3 bytes waits".
    case W::NoneWaits:
        return "no " + std::string(layout.what) + " of " + std::to_string(layout.width) +
               " bytes waits";
    case W::Outside:
    case W::None:
        break;
    }
    // "-32768-65535" would read as a subtraction.
    const char* to = layout.least < 0 ? " to " : "-";
    return std::string(layout.what) + " " + std::to_string(value) + " is outside " +
           std::to_string(layout.least) + to + std::to_string(layout.most);
}

// Appends the field to the payload; the refusal when its value does not fit.
std::optional<std::string> PutField(std::vector<uint8_t>& payload, const RequestFieldLayout& layout,
                                    const In& in) {
    if (layout.number != nullptr) {
        int64_t value = layout.number(in);
        if (layout.lowBits) {
            // For a width of 2 the mask is 65535. The shift is done in 64 bits, so a width of 4
            // would not overflow it either.
            value &= (int64_t(1) << (8 * layout.width)) - 1;
        }
        // This comes after the cut to the low bytes; the other way round, a mask of -1 would be
        // refused.
        if (value < layout.least || value > layout.most) {
            return Refusal(layout, value);
        }
        // The cast keeps a negative's two's complement and only the low bytes are written: -25536
        // is 0xFFFF9C40, goes out as 9C 40 and so names block 40000.
        PutBigEndian(payload, uint32_t(value), layout.width);
        return std::nullopt;
    }
    const Bytes bytes = layout.bytes(in);
    const auto length = int64_t(bytes.size());
    // Where least equals most the length must match exactly. The two dome fields read the same
    // message, so a 4-byte one is refused under request 142, which wants 3, and an empty one is
    // refused under both 142 and 190.
    if (length < layout.least || length > layout.most) {
        return Refusal(layout, length);
    }
    // kOwnLength is 0 and would make the subtraction below wrap around, so the run's own size
    // stands in for it and no padding is added.
    const size_t width = layout.width == kOwnLength ? bytes.size() : layout.width;
    payload.insert(payload.end(), bytes.begin(), bytes.end());
    // The zeros keep later fields at their fixed places: a search text of 4 characters gets 46 of
    // them, and an empty activity grid goes out as 512.
    payload.resize(payload.size() + (width - bytes.size()), 0);
    return std::nullopt;
}

} // namespace

std::span<const UnitRequestForm> UnitRequestForms() {
    // The view points into a table that lives as long as the program, so callers may keep it.
    return kForms;
}

// One kind can pass several tests, since Any accepts all of them; choosing between rows is left to
// their order in the table.
bool KindFits(UnitKindTest test, uint8_t kind) {
    switch (test) {
    case K::Any:
        return true;
    case K::KindZero:
        return kind == 0;
    case K::ClassTen:
        return IsSeveralDiskUnit(kind);
    case K::Mobile:
        return kind == kMobileUnitKind;
    case K::ThirtyTwoCamera:
        // 'P' is 0x50 and lies outside the range, hence its own test.
        return kind == 'P' || (kind >= 0x20 && kind <= 0x2F);
    // A form whose kind was left at its default fits no unit and is therefore never picked.
    case K::None:
        break;
    }
    return false;
}

// Every code in the table has an Any row, so null means that the code itself is unknown. The
// pointer leads into the constant table and must not be freed.
const UnitRequestForm* FindRequestForm(int16_t code, uint8_t unitKind) {
    for (const UnitRequestForm& form : kForms) {
        if (form.code == code && KindFits(form.kind, unitKind)) {
            return &form;
        }
    }
    return nullptr;
}

CameraMaskPair ScreenCameraMasks(const ScreenLayoutState& layout, uint8_t unitKind,
                                 bool showRq9Menus, const LinkOptions& options) {
    CameraMaskPair masks;
    for (int i = 0; i < 16; ++i) {
        // CellOfCamera is indexed from 0 and read up to entry 31. Camera 3 on screen sets bit 2 of
        // the first mask, which is 4; camera 20 is entry 19 and sets bit 3 of the second, which is
        // 8.
        masks.mask16 |= layout.CellOfCamera[size_t(i)] != kCameraNotShown ? 1 << i : 0;
        masks.mask32 |= layout.CellOfCamera[size_t(i + 16)] != kCameraNotShown ? 1 << i : 0;
    }
    if (!KindFits(UnitKindTest::ThirtyTwoCamera, unitKind) && layout.ScreenMode == 10 &&
        showRq9Menus) {
        // This replaces what the cells gave instead of adding to it. The second mask is left
        // alone, as the form of request 106 for such units does not send it.
        masks.mask16 = 255;
    }
    // The custom masks come last so that they also win over the fixed 255 above.
    if (options.customCameraMask) {
        masks.mask16 = options.customCameraMask16;
        masks.mask32 = options.customCameraMask32;
    }
    return masks;
}

const RequestFieldLayout& LayoutOf(RequestField field) {
    const auto index = size_t(field);
    // A number past the table yields the empty first row, whose field is None. BuildRequestPacket
    // notices that this is not the field it asked for and refuses.
    MOR_CHECK(index < std::size(kLayouts), return kLayouts[0]);
    return kLayouts[index];
}

BuiltRequest BuildRequestPacket(const UnitRequestForm& form, int32_t p1, int32_t p2,
                                const RequestValues& values) {
    // This holds a reference to the caller's values and is used only during the call; the packet
    // returned has its own copy of the bytes.
    const In in{p1, p2, values};
    std::vector<uint8_t> payload;
    for (RequestField field : form.fields) {
        const RequestFieldLayout& layout = LayoutOf(field);
        // The empty row has neither a number nor a bytes function, so PutField would call a null
        // pointer on it. None is tested separately because it does match the first row.
        MOR_CHECK(layout.field == field && field != F::None,
                  return BuiltRequest({}, "unit request " + std::to_string(form.code) +
                                              ": a field of no layout"));
        if (std::optional<std::string> refusal = PutField(payload, layout, in)) {
            // Fields already appended are dropped with the local payload, and the code in front of
            // the text tells which request was refused.
            return {{}, "unit request " + std::to_string(form.code) + ": " + *refusal};
        }
    }
    // Code 103 for kind 0 with p1 500 and p2 1 has the payload 01 01 F4 and goes out as FF FF 01
    // 02 00 00 00 03 01 01 F4. A form without fields gives the 8-byte header alone.
    return {FrameUnitPacket(form.messageClass, form.messageType, payload), {}};
}

} // namespace mor::readerctl
