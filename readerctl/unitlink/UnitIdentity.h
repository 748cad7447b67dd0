#pragma once
// What a unit tells about itself, read from its replies: the connection reply (105/0), the
// identity menu block (block 185) of some recorders, and the call information a mobile unit
// puts into its status reply. Plain parsers over outside bytes: a reply too short for its
// layout is an error naming the field, never a read past its end.

#include "platform/base/Result.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/SharedTables.h"

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace mor::readerctl {

struct ConnectionReplyFields {
    // 1 accepted, 0 not accepted (reason below), 2 bad password.
    uint8_t result = 0;
    uint8_t reason = 0;
    uint8_t thirdByte = 0;
    // 0 when the reply has no kind byte.
    uint8_t unitKind = 0;
    // A mobile unit on a slow link (bit 4 of byte 1 or 2).
    bool slowLink = false;
};

// At least result, reason and the third byte; the kind byte when there is a fourth.
Result<ConnectionReplyFields> ReadConnectionReply(std::span<const uint8_t> data);

enum class ModelGroup : uint8_t {
    None = 0,
    First,  // PXKMTA, PXKMTN2A, JR16WSA, JR10WSA
    Second, // JR16QA, JR10QA, JR4QA
};

struct UnitIdentity {
    uint8_t typeByte = 0;
    // Trimmed and in upper case.
    std::string model;
    // The type byte is one of 4, 5, 8 to 13.
    bool typeFlag = false;
    ModelGroup group = ModelGroup::None;
};

// The identity block: the block number, a spare byte, the type byte and the model code from
// byte 3 (always taken) up to byte 16, ending before the first zero byte after byte 3.
Result<UnitIdentity> ParseUnitIdentity(std::span<const uint8_t> data);

inline constexpr size_t kCallInformationBytes = 109;

// The mobile unit's identity record from its status reply (the serial number from bytes 60 to
// 79, after the model name); an error for a reply under 109 bytes, which leaves the caller's
// record as it was.
Result<ConnectionRecordData> ReadCallInformation(std::span<const uint8_t> data);

// A local date and time as a text that can stand in a file name: the general date form with
// ":", "/" and " " each turned into "-", and a "-" after the last part of each pass
// ("12-13-2026-1-05-09-AM---").
std::string DateStampText(const std::tm& local);

} // namespace mor::readerctl
