#pragma once
// A COM port over termios. Reads and writes follow libserialport's blocking loop: a steady-clock
// deadline, a retry on EINTR, poll() for readiness, and on a read timeout the bytes read so far.
// Nothing here blocks without a deadline. open, read, write and close go through the
// system-call table (SysCalls.h), so a test can inject EINTR, EIO or short writes.
//
// Failures come back as mor::Result errors from a small closed set, told apart by
// SerialErrorKindOf(): a bad argument, a system failure (with the call, the device and the
// system's text) and a timeout (a write whose bytes did not all go out in time).
//
// One thread may read while another writes on the same port; Close and moves need both idle.

#include "platform/base/Result.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace mor::win {

enum class SerialErrorKind {
    None = 0,
    BadArgument,
    SystemFailure,
    Timeout,
};

// The kind of an error returned by this module (None for any other error).
SerialErrorKind SerialErrorKindOf(const Error& error);

// A system failure after which nothing more passes on the open port: a hang-up, EIO, ENXIO or
// ENODEV (an unplugged USB adapter, a pseudo-terminal whose other end closed). The device may
// come back at its path; only opening it again reaches it.
bool SerialDeviceGone(const Error& error);

enum class SerialPurge {
    None = 0,
    Input,
    Output,
    Both,
};

enum class SerialParity {
    None = 0,
    Odd,
    Even,
};

struct SerialSettings {
    int baudRate = 9600;
    int dataBits = 8;
    SerialParity parity = SerialParity::None;
    int stopBits = 1;
};

// What the port's driver tells of its state: the queues, the hold states of the handshake in
// force, and the line errors counted since the port opened (where the driver counts them).
struct SerialPortStatus {
    size_t bytesIn = 0;   // received, not read
    size_t bytesOut = 0;  // written, not yet sent
    bool ctsHold = false; // hardware handshake on and CTS low
    bool dcdHold = false; // carrier watched and DCD low
    bool lineErrorsKnown = false;
    unsigned frameErrors = 0;
    unsigned overruns = 0;       // the UART's
    unsigned bufferOverruns = 0; // the driver's input buffer
    unsigned parityErrors = 0;
    unsigned breaks = 0;
};

// Looks a COM port name up in the settings: the device of this machine that stands for it, a
// native path; nullopt or an empty path means "not set".
using SerialPortLookup =
    std::function<std::optional<std::filesystem::path>(std::string_view portName)>;

// "COM1".."COM4" (any case) to a device path: the lookup's answer when it has one, else
// /dev/ttyS0../dev/ttyS3. Any other name is a bad argument.
Result<std::filesystem::path> SerialDevicePath(std::string_view portName,
                                               const SerialPortLookup& lookup);

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing device for reading and writing, exclusively where the device allows it.
    // The path is native: opened with its bytes as they are, and named so in the errors.
    static Result<SerialPort> Open(const std::filesystem::path& devicePath);

    bool isOpen() const { return m_fd >= 0; }
    const std::filesystem::path& devicePath() const { return m_path; }

    // Raw 8-bit transfer, no echo, no flow control, receiver on, modem lines ignored. Speeds are
    // the ones termios offers (50 to 4000000); anything else is a bad argument.
    Result<void> Configure(const SerialSettings& settings);

    // Waits until `buffer` is full or the deadline passes; returns the count read (fewer on
    // timeout, 0 when nothing came). A zero timeout takes only what is waiting. A peer that has
    // gone is a system failure, reported once the bytes already read have been returned.
    Result<size_t> Read(std::span<std::byte> buffer, std::chrono::milliseconds timeout);
    // Waits for the first byte only, then returns what has arrived (at most the buffer's size).
    Result<size_t> ReadSome(std::span<std::byte> buffer, std::chrono::milliseconds timeout);
    // Writes every byte before the deadline or fails with a timeout naming how many went out.
    Result<void> Write(std::span<const std::byte> bytes, std::chrono::milliseconds timeout);
    Result<void> Write(std::string_view text, std::chrono::milliseconds timeout);
    // The bytes the last Write put out, also when it failed part-way: a retry goes on from
    // there instead of sending them twice.
    size_t LastWriteCount() const { return m_lastWriteCount; }

    // Bytes received and not read yet.
    Result<size_t> BytesWaiting() const;
    Result<void> Purge(SerialPurge which);
    // The queues and hold states; an error only when the port cannot be asked at all.
    Result<SerialPortStatus> Status() const;
    void Close();

private:
    friend class SerialPty;
    SerialPort(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}

    Result<size_t> ReadUntil(std::span<std::byte> buffer, std::chrono::milliseconds timeout,
                             bool returnOnFirstBytes);

    int m_fd = -1;
    std::filesystem::path m_path;
    // Set when a read failed after some bytes had arrived: those bytes were returned, and the
    // next call reports the failure.
    std::optional<Error> m_pendingError;
    size_t m_lastWriteCount = 0;
};

} // namespace mor::win
