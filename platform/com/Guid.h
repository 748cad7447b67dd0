#pragma once
// Class and interface identifiers: 128-bit values written "{6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}",
// compared as values; text compares without regard to case, as the registry does.

#include "platform/base/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mor::com {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4 = {};

    bool operator==(const Guid&) const = default;
    bool IsNull() const { return *this == Guid{}; }
};

using CLSID = Guid;
using IID = Guid;

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", braces optional, hex digits of either case.
Result<Guid> ParseGuid(std::string_view text);
// Upper-case text with braces, as the registry shows it.
std::string GuidToString(const Guid& guid);

struct GuidHash {
    std::size_t operator()(const Guid& guid) const;
};

} // namespace mor::com
