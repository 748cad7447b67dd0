#pragma once
// The application's flag word m_nFlags: state bits and the requests through which the main
// thread asks the serial thread for work. The word is shared between threads without a lock,
// so every change is one atomic read-modify-write: a bit set by one thread is never lost by
// another thread clearing a different bit. CMor3App exposes this same word as its m_nFlags.

#include <atomic>
#include <cstdint>

namespace AppFlag {

// The one-third video was shown when the monitor screen was entered.
inline constexpr uint32_t VideoShownOnMonitorScreen = 0x01;
// Long log on: CLogEntry writes lines.
inline constexpr uint32_t LongLog = 0x08;
// Requests, each cleared by the thread that serves it.
inline constexpr uint32_t ShowAbout = 0x10;
inline constexpr uint32_t SyncClock = 0x20;
inline constexpr uint32_t RepaintView = 0x40;
inline constexpr uint32_t DownloadSwitchers = 0x80;
inline constexpr uint32_t DownloadReceivers = 0x100;
inline constexpr uint32_t DownloadCameraTitles = 0x200;
inline constexpr uint32_t DownloadOneSwitcher = 0x400;

// The requests the serial thread serves (it serves one only when exactly one is set).
inline constexpr uint32_t SerialRequests = ShowAbout | SyncClock | DownloadSwitchers |
                                           DownloadReceivers | DownloadCameraTitles |
                                           DownloadOneSwitcher;
// While none of these is set the view timer does its focus step.
inline constexpr uint32_t Downloads =
    DownloadSwitchers | DownloadReceivers | DownloadCameraTitles | DownloadOneSwitcher;

} // namespace AppFlag

// The process-wide word (m_nFlags).
std::atomic<uint32_t>& AppFlagWord();

// Each returns the word as it was before the change.
uint32_t SetAppFlags(uint32_t bits);
uint32_t ClearAppFlags(uint32_t bits);
// True when any of `bits` is set.
bool TestAppFlags(uint32_t bits);
uint32_t AppFlags();
