#pragma once
// The sample mobile-unit recording (".rqb"): what a vehicle's cameras saw and heard around an
// alarm, written through the control's own database class so that the sample run, the image log
// and the tests have one to open.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace samplerecording {

// Cameras 0-3, one picture each a second, in stored form; a camera-99 row of the tone before
// each second's pictures; title blocks of sixteen 16-byte titles: the first before the first
// picture, the second (other titles) from the middle on.
inline constexpr int kMobileCameras = 4;
inline constexpr int kMobileSeconds = 6;
inline constexpr int kMobileImageRows = kMobileCameras * kMobileSeconds;
inline constexpr int kMobileAudioRows = kMobileSeconds;
inline constexpr int kMobileTitleBlocks = 2;
inline constexpr const char* kMobileVehicle = "VAN 12";
inline constexpr const char* kMobileBadge = "B-0412";
inline constexpr const char* kMobileActions[] = {"Called the driver", "Police informed",
                                                 "Alarm closed"};

// A title block: sixteen titles of 16 bytes, space-padded; `second` gives the later block.
std::string MobileTitle(int camera, bool second);
// The tone as the rows carry it: 16-bit little-endian samples.
std::vector<uint8_t> MobileToneSamples();
// The unit time of the first second.
uint32_t MobileStartTime(uint32_t seed);

// Writes the recording to `path` (an old file there is replaced only when the new one is whole).
bool WriteMobileRecording(const std::filesystem::path& path, uint32_t seed, std::string& error);

} // namespace samplerecording
