#pragma once
// The request table of the unit link as data: for each request code, its forms by the kind of
// the connected unit (tested in row order, the first that fits is taken), each a class, a type
// and the payload fields in order. The packet is the 8-byte header and those fields, big-endian.

#include <cstdint>
#include <span>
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
    WordP1, // the low 16 bits of p1
    LongP1,
    LongP2,
    ByteSelectedDisk,   // the disk a class-10 unit is asked about
    LongPasswordDigest, // the stored digest of the link's password
    WordCameraMask16,   // cameras 1-16 on screen (or the custom mask)
    WordCameraMask32,   // cameras 17-32 likewise
    MenuBlockUpload17,  // the 17 bytes of the staged menu block
};

struct UnitRequestForm {
    int16_t code = 0;
    UnitKindTest kind = UnitKindTest::None;
    uint8_t messageClass = 0;
    uint8_t messageType = 0;
    std::vector<RequestField> fields;
};

// The forms of the codes this link builds so far, in table order.
std::span<const UnitRequestForm> UnitRequestForms();

bool KindFits(UnitKindTest test, uint8_t unitKind);
// The form of a code for a unit kind; none when the code has no row.
const UnitRequestForm* FindRequestForm(int16_t code, uint8_t unitKind);

// The values a request's fields may take besides p1 and p2.
struct RequestValues {
    uint8_t selectedDisk = 0;
    int32_t passwordDigest = 0;
    int32_t cameraMask16 = 0;
    int32_t cameraMask32 = 0;
    std::span<const uint8_t> menuBlockUpload;
};

// The packet of a form; empty when a byte field is out of range (nothing is sent).
std::vector<uint8_t> BuildRequestPacket(const UnitRequestForm& form, int32_t p1, int32_t p2,
                                        const RequestValues& values);

} // namespace mor::readerctl
