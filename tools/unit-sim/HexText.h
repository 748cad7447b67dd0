#pragma once
// The hex text that the simulated units read their fixtures from and write their logs in.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace unitsim {

using Bytes = std::vector<uint8_t>;

// Hex text; blanks are ignored, and "#" starts a comment that runs to the end of its line.
std::optional<Bytes> ParseHex(const std::string& text);
// "FF FF 05 00": upper case, one blank between bytes.
std::string Hex(const uint8_t* data, size_t size);
uint32_t BigEndian(const uint8_t* p, size_t width);
// Appends the low `width` bytes of a value, the most significant first.
void PutBigEndian(Bytes& out, uint32_t value, size_t width);
// "C/T" as class * 256 + type; -1 without a slash.
int ClassType(const std::string& text);
// The packets of a hex reply file, cut by their lengths so that misbehaviour works packet by
// packet; none when the file cannot be read or is not hex.
std::optional<std::vector<Bytes>> PacketsOfFile(const std::filesystem::path& file);

} // namespace unitsim
