/*
 * Decodes little- and big-endian numbers, spans and text from a byte buffer. The fixed-width
 * readers and text() go through bytes(), which asks need() for room before it moves the offset. A
 * non-empty m_error is the failed state: once it is set, need() refuses further reads.
 */
#include "ByteReader.h"

#include "Format.h"

namespace mor {

void ByteReader::fail(std::string_view field, std::string_view what) {
    failAt(m_offset, field, what);
}

void ByteReader::failAt(size_t offset, std::string_view field, std::string_view what) {
    if (!m_error.empty()) {
        return; // the first failure is the one worth reporting
    }
    // The fixed words in the format keep the message from being empty, so ok() turns false even
    // when field and text are both empty.
    m_error = Format("%.*s at offset %zu: %.*s", int(field.size()), field.data(), offset,
                     int(what.size()), what.data());
    // Moving to the end makes atEnd() true, so a loop that runs until then stops after a failure.
    m_offset = m_bytes.size();
}

bool ByteReader::need(size_t count, std::string_view field) {
    if (!ok()) {
        return false;
    }
    // Compared with what is left, not added to the offset, so a huge count cannot wrap around.
    if (count > remaining()) {
        fail(field, Format("needs %zu bytes, %zu left", count, remaining()));
        return false;
    }
    return true;
}

std::span<const std::byte> ByteReader::bytes(size_t count, std::string_view field) {
    // A count of 0 also succeeds with an empty span, so ok() is what tells it from a failed read.
    if (!need(count, field)) {
        return {};
    }
    auto part = m_bytes.subspan(m_offset, count);
    m_offset += count;
    return part;
}

std::string ByteReader::text(size_t count, std::string_view field) {
    auto part = bytes(count, field);
    return std::string(reinterpret_cast<const char*>(part.data()), part.size());
}

uint8_t ByteReader::u8(std::string_view field) {
    auto part = bytes(1, field);
    return part.empty() ? 0 : static_cast<uint8_t>(part[0]);
}

uint16_t ByteReader::u16le(std::string_view field) {
    auto p = bytes(2, field);
    if (p.empty()) {
        return 0;
    }
    // The first byte is the low one: 0x34 0x12 gives 0x1234.
    return static_cast<uint16_t>(uint16_t(p[0]) | (uint16_t(p[1]) << 8));
}

uint32_t ByteReader::u32le(std::string_view field) {
    auto p = bytes(4, field);
    if (p.empty()) {
        return 0;
    }
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t ByteReader::u16be(std::string_view field) {
    auto p = bytes(2, field);
    if (p.empty()) {
        return 0;
    }
    return static_cast<uint16_t>((uint16_t(p[0]) << 8) | uint16_t(p[1]));
}

uint32_t ByteReader::u32be(std::string_view field) {
    auto p = bytes(4, field);
    if (p.empty()) {
        return 0;
    }
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

} // namespace mor
