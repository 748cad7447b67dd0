#pragma once
// Helpers shared by the tests that talk over a serial port.

#include "platform/win/SerialPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <span>
#include <string>

// Reads up to `count` bytes as text; a read error fails the test and gives "".
inline std::string ReadText(mor::win::SerialPort& port, size_t count,
                            std::chrono::milliseconds timeout) {
    std::string text(count, '\0');
    auto got = port.Read(std::as_writable_bytes(std::span(text.data(), text.size())), timeout);
    if (!got.ok()) {
        ADD_FAILURE() << got.error().message;
        return {};
    }
    text.resize(got.value());
    return text;
}

// Reads until `text` has arrived or 20 s have passed; everything read. A read error fails the
// test and ends the reading.
inline std::string ReadUntil(mor::win::SerialPort& port, const std::string& text) {
    using namespace std::chrono_literals;
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    std::byte buffer[64];
    while (got.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        auto read = port.ReadSome(buffer, 100ms);
        if (!read.ok()) {
            ADD_FAILURE() << read.error().message;
            break;
        }
        got.append(reinterpret_cast<const char*>(buffer), read.value());
    }
    return got;
}
