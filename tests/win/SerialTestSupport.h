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
