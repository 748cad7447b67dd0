#pragma once
// A property bag: the saved state of a control as named values, names compared without regard to
// case. A control writes each persisted property with its default, and a value equal to its
// default is left out; reading a missing name (or a value that does not convert to the
// default's type) gives the default. Saved as text, one "Name = value" line each, with the
// value's type; a damaged line is reported and skipped, the others still load.

#include "platform/base/Result.h"
#include "platform/com/Variant.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mor::com {

class PropertyBag {
public:
    // The stored value, coerced to the default's type (a font when the default is a font); the
    // default when the name is missing or its value does not convert (reported).
    Variant ReadProperty(std::string_view name, const Variant& defaultValue) const;
    // Stores `value` under `name`; left out (and any older value removed) when it equals
    // `defaultValue`. Fonts compare by their description.
    void WriteProperty(std::string_view name, const Variant& value, const Variant& defaultValue);

    bool Contains(std::string_view name) const;
    // The stored entries, in the order they were first written.
    const std::vector<std::pair<std::string, Variant>>& entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

    // Text form: "Name = I2 12", "Name = BSTR \"text\"", "Name = BOOL True",
    // "Name = UI1() 01 02", "Name = FONT \"MS Sans Serif\" 8.25 700 0 0 0 0".
    std::string Save() const;
    // Lines that cannot be read are skipped; each is reported with its line number in `problems`
    // (when given).
    static PropertyBag Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // Writes a temporary file beside `path` and renames it over the old one.
    Result<void> SaveToFile(const std::filesystem::path& path) const;
    static Result<PropertyBag> LoadFromFile(const std::filesystem::path& path,
                                            std::vector<std::string>* problems = nullptr);

    // One value of the text form ("I2 12", "BSTR \"text\""), as scripts of the control host
    // write values too.
    static Result<Variant> ParseValue(std::string_view text);
    static Result<std::string> ValueText(const Variant& value);

private:
    std::vector<std::pair<std::string, Variant>> m_entries;
};

} // namespace mor::com
