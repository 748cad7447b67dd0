#pragma once
// The user texts of the control library, by number (6000 to 6403), and the one loader of them,
// GetResText. A container may set a text provider: then every text is asked of it first, and
// the library's own table answers where the provider fails.

#include "platform/vb/VbError.h"
#include "readerctl/core/TextIds.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mor::readerctl {

// The library's name, which a message box of the library that gives no title of its own shows
// (not its container's name).
inline constexpr const char* kLibraryTitle = "Trevicon";

// The library's own text of a number; error 326 for a number the table does not hold.
vb::VbValue<std::string> TableText(int32_t number);
// Numbers held by the table, lowest first.
std::vector<int32_t> TableNumbers();

// A provider answers a number with its text, or nothing when it fails for that number.
using TextProviderFn = std::function<std::optional<std::string>(int32_t)>;
// Sets (or, when empty, removes) this thread's provider.
void SetTextProviderFn(TextProviderFn provider);
bool HasTextProvider();
// The provider made by its ProgID, asked by late binding ("getresourcestring"); none, and a
// warning, when it cannot be made.
void SetTextProvider(const std::string& progId);

// The text of a number: the provider's answer (also an empty one), else the table's. A number
// outside the table without an answer of the provider gives "" and is reported as a bug of the
// caller: the library asks only for numbers of its table.
std::string GetResText(int32_t number);
inline std::string GetResText(TextId id) {
    return GetResText(static_cast<int32_t>(id));
}

} // namespace mor::readerctl
