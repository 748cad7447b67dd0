#pragma once
// The disk-map and clip handling wired as the control wires them: the reply handlers that hand
// the link's disk, search, unit-file and clip replies to DiskReplyHandling and the
// ClipRecorder, neighbours that say what they were asked, a clip volume with the test's free
// space and file system, and disk maps written as the unit writes them (a 32-byte mini header
// a block: block number, begin and end time, big-endian).

#include "readerctl/unitlink/ClipRecorder.h"
#include "readerctl/unitlink/DiskClipReplies.h"
#include "readerctl/unitlink/DiskNeighbours.h"
#include "readerctl/unitlink/DiskReplyHandling.h"

#include "readerctl/SeamFakes.h"
#include "win/ScopedTempDir.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace diskcliprig {

using namespace mor::readerctl;

// The control's Windows paths ("c:\clips\a.60D") under a temporary drive root for its life.
class ScopedDriveRoot {
public:
    ScopedDriveRoot() {
        const char* old = std::getenv("MOR_DRIVE_ROOT");
        m_old = old ? old : "";
        setenv("MOR_DRIVE_ROOT", root.path().c_str(), 1);
    }
    ~ScopedDriveRoot() {
        if (m_old.empty()) {
            unsetenv("MOR_DRIVE_ROOT");
        } else {
            setenv("MOR_DRIVE_ROOT", m_old.c_str(), 1);
        }
    }
    ScopedDriveRoot(const ScopedDriveRoot&) = delete;
    ScopedDriveRoot& operator=(const ScopedDriveRoot&) = delete;
    const std::filesystem::path& path() const { return root.path(); }

private:
    ScopedTempDir root;
    std::string m_old;
};

struct RecordingDiskNeighbours : FakeDiskNeighbours {
    std::vector<std::string> calls;
    void Stop_Play() override { calls.push_back("Stop_Play"); }
    void Field_Advance() override { calls.push_back("Field_Advance"); }
    void PlayFromEntry(int32_t entry) override {
        calls.push_back("PlayFromEntry " + std::to_string(entry));
    }
    void ShowDiskView() override { calls.push_back("ShowDiskView"); }
    void UpdateSearchProgress(int16_t percent) override {
        calls.push_back("UpdateSearchProgress " + std::to_string(percent));
    }
    void ShowSearchResults() override { calls.push_back("ShowSearchResults"); }
};

struct FixedVolume : ClipVolume {
    double freeBytes = 1e12;
    std::string fileSystem = "NTFS";
    std::vector<std::string>* asked = nullptr;
    double FreeSpaceAvailable(const std::string& path) const override {
        if (asked) {
            asked->push_back(path);
        }
        return freeBytes;
    }
    std::string FileSystemOf(std::string_view driveLetter) const override {
        if (asked) {
            asked->push_back(std::string(driveLetter));
        }
        return fileSystem;
    }
};

// The link's disk and clip replies alone: the replies the control's fuller set handles are
// left unanswered here.
struct DiskClipOnly final : DiskClipReplies {
    using DiskClipReplies::DiskClipReplies;
    bool HandleImagePacket(std::span<const uint8_t>) override { return false; }
    bool HandleImageWithAudio(std::span<const uint8_t>, int16_t) override { return false; }
    void HandleVideoFormat(std::span<const uint8_t>) override {}
    void RefreshTimeOverlay() override {}
    void ExportBlock(std::span<const uint8_t>) override {}
    bool ExportDatabaseOpen() const override { return false; }
    void ExportImage(int32_t) override {}
    bool RecordFileOpen() const override { return false; }
    void AddRecordFileCameraTitles(std::span<const uint8_t>) override {}
    void ReleaseRecordDatabase() override {}
    void EndOfPlay() override {}
    void ForgetLastBlockShown() override {}
    bool Playing() const override { return CurrentPlay().playing; }
    void StepOneField(bool) override {}
};

// The disk and clip handling with recording neighbours and a fixed volume, and the reply
// handlers that the link hands their replies to.
class DiskAndClipReplies {
public:
    DiskAndClipReplies(ControlContext& control, UnitLink& link)
        : clip(control, link, neighbours), disk(control, link, clip, neighbours),
          handlers(disk, clip) {
        auto fixed = std::make_unique<FixedVolume>();
        volume = fixed.get();
        clip.SetVolume(std::move(fixed));
    }

    RecordingDiskNeighbours neighbours;
    ClipRecorder clip;
    DiskReplyHandling disk;
    DiskClipOnly handlers;
    FixedVolume* volume = nullptr;
};

struct MapEntry {
    uint32_t block = 0;
    uint32_t begin = 0;
    uint32_t end = 0;
};

inline void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = uint8_t(value >> 24);
    out[at + 1] = uint8_t(value >> 16);
    out[at + 2] = uint8_t(value >> 8);
    out[at + 3] = uint8_t(value);
}

// The 100/0 payload of these blocks: each mini header holds the block number at 0, the begin
// time at 4, the end time at 8 and format 0x10 at 13; the rest is 0.
inline std::vector<uint8_t> DiskMapPayload(const std::vector<MapEntry>& entries) {
    std::vector<uint8_t> bytes(entries.size() * 32);
    for (size_t i = 0; i < entries.size(); ++i) {
        PutBigEndian32(bytes, i * 32, entries[i].block);
        PutBigEndian32(bytes, i * 32 + 4, entries[i].begin);
        PutBigEndian32(bytes, i * 32 + 8, entries[i].end);
        bytes[i * 32 + 13] = 0x10;
    }
    return bytes;
}

// n blocks one after another: block 1000 + i from base + 100 i to base + 100 i + 90.
inline std::vector<MapEntry> LinearDisk(size_t n, uint32_t base = 1'000'000) {
    std::vector<MapEntry> entries;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t begin = base + uint32_t(100 * i);
        entries.push_back({uint32_t(1000 + i), begin, begin + 90});
    }
    return entries;
}

// A disk that wrapped: entries 0-3 hold the newest recording (base + 1000 on), entries 4-9 the
// older one it has not yet overwritten (base + 400 on).
inline std::vector<MapEntry> WrappedDisk(uint32_t base = 1'000'000) {
    std::vector<MapEntry> entries;
    for (uint32_t i = 0; i < 10; ++i) {
        const uint32_t begin = i < 4 ? base + 1000 + 100 * i : base + 400 + 100 * (i - 4);
        entries.push_back({2000 + i, begin, begin + 90});
    }
    return entries;
}

} // namespace diskcliprig
