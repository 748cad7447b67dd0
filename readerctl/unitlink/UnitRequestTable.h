#pragma once
// The request table of the unit link as data: for each request code, its forms by the kind of
// the connected unit (tested in row order, the first that fits is taken), each a class, a type
// and the payload fields in order. The packet is the 8-byte header and those fields, big-endian.

#include "readerctl/core/OwnedState.h"
#include "readerctl/core/ScreenLayoutState.h"
#include "readerctl/core/SharedTables.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mor::readerctl {

// Which units a form is for.
enum class UnitKindTest : uint8_t {
    None = 0,
    Any,
    KindZero,        // the connection reply carried no kind byte
    ClassTen,        // 'p', 'P', '!': several disks
    Mobile,          // '@'
    ThirtyTwoCamera, // 'P', 0x20 to 0x2F
};

// Where a payload field's value comes from, and its width.
enum class RequestField : uint8_t {
    None = 0,
    ByteP1, // p1, which must lie in 0 to 255
    ByteP2, // p2, likewise
    WordP1, // p1, which must lie in -32768 to 65535 (a negative goes as its 16-bit pattern)
    LongP1,
    LongP2,
    ByteSelectedDisk,   // the disk a class-10 unit is asked about
    LongPasswordDigest, // the stored digest of the link's password
    WordCameraMask16,   // cameras 1-16 on screen (or the custom mask), its low 16 bits
    WordCameraMask32,   // cameras 17-32 likewise
    MenuBlockUpload17,  // the 17 bytes of the staged menu block
    ByteMenuBlockNumber,
    ByteKeyCode,
    ByteTextCamera, // the text request's camera and event, each 0 to 255
    ByteTextEvent,
    TextBytes,    // the text itself, one byte a character
    DomeCommand3, // command, parameter, command XOR parameter
    MouseTrack4,  // the dome's mouse-track command
    LongUnitDate, // the date a unit is set to
    ByteUnitOption,
    WordAudioBytesMin, // the audio sizes, each its low 16 bits
    WordAudioBytesMax,
    LongChunkDelay, // the bandwidth settings
    LongChunkSize,
    // The search parameters: the first pair of masks (alarm and text searches), the second
    // (event search), each its low 16 bits; the times, the text's length and its 50 bytes
    // filled with zeros.
    WordSearchMask16,
    WordSearchMask32,
    WordEventMask16,
    WordEventMask32,
    LongSearchStart,
    LongSearchStop,
    WordSearchTextLength,
    SearchText50,
    // Motion search: the camera's bit, a zero byte, the 512 bytes of the activity grid.
    WordSearchCameraBit,
    ByteZero,
    ActivityGrid512,
};

struct UnitRequestForm {
    int16_t code = 0;
    UnitKindTest kind = UnitKindTest::None;
    uint8_t messageClass = 0;
    uint8_t messageType = 0;
    std::vector<RequestField> fields;
};

// The forms of every request code, in table order.
std::span<const UnitRequestForm> UnitRequestForms();

bool KindFits(UnitKindTest test, uint8_t unitKind);
// The form of a code for a unit kind; none when the code has no row.
const UnitRequestForm* FindRequestForm(int16_t code, uint8_t unitKind);

inline constexpr size_t kSearchTextBytes = 50;
inline constexpr size_t kActivityGridBytes = 512;

// The values a request's fields may take besides p1 and p2.
struct RequestValues {
    uint8_t selectedDisk = 0;
    int32_t passwordDigest = 0;
    int32_t cameraMask16 = 0;
    int32_t cameraMask32 = 0;
    std::span<const uint8_t> menuBlockUpload;
    uint8_t menuBlockNumber = 0;
    uint8_t keyCode = 0;
    int32_t textCamera = 0;
    int32_t textEvent = 0;
    std::string_view text;
    // The dome message taken for request 142 or 190; empty when none waited.
    std::span<const uint8_t> domeMessage;
    UnitTime unitDate = 0;
    uint8_t unitOption = 0;
    int32_t audioBytesMin = 0;
    int32_t audioBytesMax = 0;
    int32_t chunkDelay = 0;
    int32_t chunkSize = 0;
    SearchParameters search;
    int32_t searchCameraBit = 0;
    std::span<const uint8_t> activityGrid;
};

// The camera masks of request 106: bit i of the first for camera i + 1 on screen, of the second
// for camera i + 17. A one-mask unit in layout 10 with the mobile-unit menus on gets cameras
// 1-8; the custom masks, while enabled, replace both.
struct CameraMaskPair {
    int32_t mask16 = 0;
    int32_t mask32 = 0;
};
CameraMaskPair ScreenCameraMasks(const ScreenLayoutState& layout, uint8_t unitKind,
                                 bool showRq9Menus, const LinkOptions& options);

// How a payload field goes on the wire: its width, where its value comes from and the values it
// may take. A number must lie in [least, most] and goes out big-endian in `width` bytes (a
// negative one as its two's complement), unless
// it is a mask or size taken as its low bytes (lowBits), which never refuses; a run of bytes must
// be [least, most] bytes long and is padded with zeros to `width` (the text alone is as long as
// it is: width kOwnLength). Building a packet sizes and writes it from this alone.
struct RequestFieldInput {
    int32_t p1 = 0;
    int32_t p2 = 0;
    const RequestValues& values;
};
// How a value outside its range is told.
enum class RefusalWording : uint8_t {
    None = 0,
    Outside,    // "<what> <value> is outside <least>-<most>"
    LongerThan, // "<what> of <value> characters is longer than <most>"
    NoneWaits,  // "no <what> of <width> bytes waits"
};
struct RequestFieldLayout {
    RequestField field = RequestField::None;
    const char* what = "";
    size_t width = 0;
    int64_t least = 0;
    int64_t most = 0;
    RefusalWording wording = RefusalWording::Outside;
    // Exactly one of the two is set.
    int64_t (*number)(const RequestFieldInput&) = nullptr;
    std::span<const uint8_t> (*bytes)(const RequestFieldInput&) = nullptr;
    // A number that goes out as its low `width` bytes whatever the bits above: a mask of -1
    // (&HFFFF as a container's 16-bit Integer) is every camera.
    bool lowBits = false;
};
inline constexpr size_t kOwnLength = 0;
const RequestFieldLayout& LayoutOf(RequestField field);

// The packet of a form, or why it cannot go out (a value that does not fit its field).
struct BuiltRequest {
    std::vector<uint8_t> packet;
    std::string refusal;
};
BuiltRequest BuildRequestPacket(const UnitRequestForm& form, int32_t p1, int32_t p2,
                                const RequestValues& values);

} // namespace mor::readerctl
