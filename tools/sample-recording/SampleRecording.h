#pragma once
// The sample recording: a raw recorded file and a clip with its header file, made of recorder
// blocks of formats 0x30, 0x20 and 0x10 whose pictures show their camera and time, with camera
// titles, till text and a mu-law tone. For tests and the sample run.

#include "tools/sample-site/SamplePictures.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace samplerecording {

inline constexpr const char* kRawFile = "sample.raw";
inline constexpr const char* kClipFile = "SAMPLE.60D";
inline constexpr const char* kClipHeaderFile = "SAMPLE.60H";
inline constexpr uint8_t kFormats[] = {0x30, 0x20, 0x10};
inline constexpr int kCamerasPerBlock = 4;
inline constexpr int kSecondsPerBlock = 4;
inline constexpr int kPictureWidth = 360, kPictureHeight = 288;

// The picture's label at (kLabelLeft, kLabelTop): "CAM nn" over "hh:mm:ss", white
// (kLabelInk) on a dark band.
inline constexpr int kGlyphScale = 4;
inline constexpr int kLabelLeft = 10, kLabelTop = 10, kLabelWidth = 204, kLabelHeight = 80;
inline constexpr uint32_t kLabelInk = 0xF0F0F0;
std::string CameraLabel(int camera);
std::string TimeLabel(uint32_t unitTime);
samplesite::Raster Label(int camera, uint32_t unitTime);

// Cameras of each block: 0-3 (0x30), 16-19 (0x20), 4-7 (0x10); with more than four cameras a
// block, cameras 0 to n-1 in every format (the sixteen-cell layouts).
inline constexpr int kMaxCamerasPerBlock = 16;
int BlockCamera(uint8_t format, int i, int cameras = kCamerasPerBlock);
std::string CameraTitle(int camera);
std::string TillText(uint32_t unitTime);

struct BlockPlan {
    uint8_t format;
    uint32_t blockNumber;
    uint32_t baseTime;
    int seconds = kSecondsPerBlock; // fields of every camera, one a second
    int cameras = kCamerasPerBlock;
    // The till's text in code page 1252, the same in every till field; empty: TillText.
    std::string tillText{};
};
// The blocks of the raw file (numbers 0-2) and of the clip (100-102), from the seed.
std::vector<BlockPlan> RawPlan(uint32_t seed, int seconds = kSecondsPerBlock,
                               int cameras = kCamerasPerBlock);
std::vector<BlockPlan> ClipPlan(uint32_t seed, int seconds = kSecondsPerBlock,
                                int cameras = kCamerasPerBlock);
// Half a second of a 1 kHz tone at 8 kHz, as the blocks carry it: G.711 mu-law bytes.
std::vector<uint8_t> Tone();
// Writes the tone's bytes to `path` (a ".ul" file), through a temporary name.
bool WriteTone(const std::filesystem::path& path, std::string& error);

// One field of the sample pictures as a unit sends it (its camera and time in the label);
// empty on failure with the reason in error.
std::vector<uint8_t> SampleField(int camera, uint32_t unitTime, uint32_t seed, std::string& error);

// One whole block, 2,097,152 bytes; empty on failure with the reason in error.
std::vector<uint8_t> BuildBlock(const BlockPlan& plan, uint32_t seed, std::string& error);

struct Options {
    std::filesystem::path folder;
    uint32_t seed = 1;
    int secondsPerBlock = kSecondsPerBlock;
    // Cameras in every block: 4, or up to 16.
    int cameras = kCamerasPerBlock;
    // The till's text in code page 1252; empty: TillText, the sale of each second.
    std::string tillText;
};
// What was written: each file and the fields its blocks hold.
struct FileWritten {
    std::string name;
    int fields = 0;
};
// Writes the three files into the folder (each through a temporary name, renamed when whole).
bool WriteSampleRecording(const Options& options, std::string& error,
                          std::vector<FileWritten>* written = nullptr);

} // namespace samplerecording
