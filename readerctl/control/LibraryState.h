#pragma once
// The control library's variables that every control of a thread shares: what is open and how
// it plays, the engine's timing, the link options, the display format and the paged layouts'
// camera maps. One copy per thread, like the shared tables.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mor::readerctl {

class clsAudio;

struct LibraryState {
    int16_t SourceKind = 0;
    uint8_t DiskMapSource = 0;
    bool SourceOpen = false;
    bool IsPal = false;
    uint8_t UnitKind = 0;
    uint8_t FastPlay = 0;
    int16_t AdjustedDrawMask = 0;
    bool CustomCameraMask = false;
    int32_t CustomCameraMask16 = 0xFFFF;
    int32_t CustomCameraMask32 = 0xFFFF;
    int32_t SiteCameraMask16 = 0xFFFF;
    int32_t SiteCameraMask32 = 0xFFFF;
    bool DiscoveryPending = false;
    int16_t EngineBaseInterval = 0;
    int16_t EngineExtraInterval = 0;
    bool UseExtraInterval = false;
    bool LiveMode = false;
    uint8_t ConnectionRole = 0;
    bool SlowLink = false;
    bool DatedRq9Database = false;
    bool AudioAvailable = false;
    std::array<uint8_t, 3> AlarmImageCounts{};
    bool AutoDisconnect = false;
    std::string RecordDatabaseName;
    uint8_t CurrentDisk = 0;
    uint8_t CacheSlot = 0;
    uint8_t DisplayBitsPerPixel = 0;
    uint8_t DisplayBytesPerPixel = 0;
    // Cameras of the cells of each paged layout (InitArrays).
    std::array<std::vector<uint8_t>, 11> CamMap;
    // The open file's position (ResetPlayState clears them).
    int32_t BlockCount = 0;
    int32_t CurrentBlock = 0;
    int32_t FieldIndex = 0;
    bool ServerPlayStop = false;
    int32_t FieldReaderProgress = 0;
    // The audio object; none when the device could not be opened.
    std::shared_ptr<clsAudio> Audio;
};

LibraryState& Library();

} // namespace mor::readerctl
