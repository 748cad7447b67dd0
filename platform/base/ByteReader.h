#pragma once
// A bounds-checked reader over outside bytes. It never reads past the end: the first failed
// read records an error naming the field and the offset, later reads return zeros, and the
// parser looks at ok()/error() once it is done (or early, before it allocates by a count).

#include "Result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mor {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : m_bytes(bytes) {}
    ByteReader(const void* data, size_t size)
        : m_bytes(static_cast<const std::byte*>(data), size) {}

    size_t offset() const { return m_offset; }
    size_t size() const { return m_bytes.size(); }
    size_t remaining() const { return m_offset <= m_bytes.size() ? m_bytes.size() - m_offset : 0; }
    bool atEnd() const { return remaining() == 0; }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // Records a failure found by the parser itself (a bad value rather than a short read).
    void fail(std::string_view field, std::string_view what);
    void failAt(size_t offset, std::string_view field, std::string_view what);

    uint8_t u8(std::string_view field);
    uint16_t u16le(std::string_view field);
    uint32_t u32le(std::string_view field);
    int32_t i32le(std::string_view field) { return static_cast<int32_t>(u32le(field)); }
    uint16_t u16be(std::string_view field);
    uint32_t u32be(std::string_view field);

    // Exactly `count` bytes, or an empty span and an error.
    std::span<const std::byte> bytes(size_t count, std::string_view field);
    std::string text(size_t count, std::string_view field);
    // True when `count` more bytes are there; else records an error and returns false.
    bool need(size_t count, std::string_view field);
    void skip(size_t count, std::string_view field) { bytes(count, field); }

    uint8_t peekU8() const { return remaining() ? static_cast<uint8_t>(m_bytes[m_offset]) : 0; }

private:
    std::span<const std::byte> m_bytes;
    size_t m_offset = 0;
    std::string m_error;
};

} // namespace mor
