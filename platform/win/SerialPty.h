#pragma once
// A pseudo-terminal pair standing in for a null-modem cable: the program that creates it talks
// on the master side, and the other end opens the slave's path like any serial device. Used by
// the simulated interface unit and by the serial tests.

#include "platform/base/Result.h"
#include "platform/win/SerialPort.h"

#include <string>

namespace mor::win {

class SerialPty {
public:
    SerialPty() = default;
    ~SerialPty();
    SerialPty(SerialPty&& other) noexcept;
    SerialPty& operator=(SerialPty&& other) noexcept;
    SerialPty(const SerialPty&) = delete;
    SerialPty& operator=(const SerialPty&) = delete;

    // Creates the pair with the line raw (no echo, no translation) from the start. The pair
    // keeps a descriptor of the slave open, so the master stays usable while the far end closes
    // and reopens the slave.
    static Result<SerialPty> Create();

    SerialPort& master() { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }

    // Hangs up: the far end's reads fail from now on.
    void Close();

private:
    SerialPort m_master;
    std::string m_slavePath;
    int m_slaveFd = -1;
};

} // namespace mor::win
