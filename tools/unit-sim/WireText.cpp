/*
 * Converts an option's text to the unit's code page, putting the option's name before the
 * converter's message when that fails.
 */
#include "tools/unit-sim/WireText.h"

#include "platform/base/Cp1252.h"

namespace unitsim {

std::optional<std::string> WireText(const std::string& option, const std::string& utf8,
                                    std::string& error) {
    mor::Result<std::string> text = mor::Utf8ToCp1252(utf8);
    if (!text) {
        error = option + ": " + text.error().message;
        return std::nullopt;
    }
    return std::move(text).value();
}

} // namespace unitsim
