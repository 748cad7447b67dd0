/*
 * Builds a raw file, a clip file and the clip's header from drawn pictures, a tone and till texts.
 * Three block plans a file drive the work: each plan becomes one block, and each second and camera
 * in it becomes one field that is drawn, encoded and handed to the block writer. One noise
 * generator, seeded for each block, runs through all its fields, so the order of drawing shapes
 * the grain. Failures travel up as an empty vector or false, with the reason in the caller's
 * string. Nothing goes to a file before all blocks and the header stand complete in memory.
 */
#include "tools/sample-recording/SampleRecording.h"

#include "platform/codec/kelvadi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace samplerecording {

namespace {

// Looked up by camera number modulo 8, so camera 16 is "Front door" again. Keep each title within
// 16 characters, the size of the slots BuildBlock copies them into.
constexpr const char* kTitles[] = {"Front door", "Car park", "Loading bay", "Lobby",
                                   "Till 1",     "Till 2",   "Stock room",  "Back gate"};

// The picture of a field: a colour by camera, a bar that moves with the time, the label.
kelvadi::Planes Picture(int camera, uint32_t unitTime, std::mt19937& noise) {
    std::vector<uint8_t> bgr(static_cast<size_t>(kPictureWidth) * kPictureHeight * 3);
    // Each channel starts between 60 and 209, and the different multipliers set neighbouring
    // cameras apart: camera 1 gets red 113, green 157 and blue 91.
    const int hueR = 60 + (camera * 53) % 150, hueG = 60 + (camera * 97) % 150,
              hueB = 60 + (camera * 31) % 150;
    // The bar steps 30 pixels a second and starts again after twelve steps, which is the picture's
    // width of 360: time 13 puts it at x 30.
    const int barX = static_cast<int>(unitTime % 12) * 30;
    const samplesite::Raster label = Label(camera, unitTime);
    std::uniform_int_distribution<int> grain(-3, 3);
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            int r = hueR + y / 8, g = hueG + x / 12, b = hueB;
            // Starting below row 120 keeps the bar clear of the label, whose last row is 89.
            if (x >= barX && x < barX + 30 && y > 120) {
                r = g = b = 230;
            }
            if (y >= kLabelTop && y < kLabelTop + kLabelHeight && x >= kLabelLeft &&
                x < kLabelLeft + kLabelWidth) {
                const uint32_t c = label.Pixel(x - kLabelLeft, y - kLabelTop);
                r = static_cast<int>(c >> 16);
                g = static_cast<int>((c >> 8) & 0xFF);
                b = static_cast<int>(c & 0xFF);
            } else {
                // One draw serves all three channels, so the grain changes the brightness and not
                // the colour. Label pixels take no grain, which keeps the text crisp.
                const int n = grain(noise);
                r += n;
                g += n;
                b += n;
            }
            uint8_t* p = &bgr[(static_cast<size_t>(y) * kPictureWidth + x) * 3];
            p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        }
    }
    return kelvadi::planes_from_bgr(bgr, kPictureWidth, kPictureHeight,
                                    static_cast<size_t>(kPictureWidth) * 3, true);
}

} // namespace

std::vector<uint8_t> Tone() {
    std::vector<uint8_t> ulaw(4000);
    for (size_t i = 0; i < ulaw.size(); ++i) {
        // A period is 8 samples, so the 4000 samples hold 500 whole periods and copies of the tone
        // join without a jump. The peak of 8000 fits int16_t.
        const double v = 8000.0 * std::sin(2 * 3.14159265358979 * 1000.0 * double(i) / 8000.0);
        ulaw[i] = kelvadi::linear_to_ulaw(static_cast<int16_t>(std::lround(v)));
    }
    return ulaw;
}

namespace {

// Writes the parts one after another into a temporary file beside the target and renames it at the
// end, so a failed write leaves a former file at the path as it was.
bool WriteFile(const std::filesystem::path& path, const std::vector<std::vector<uint8_t>>& parts,
               std::string& error) {
    const std::filesystem::path temp = path.string() + ".tmp";
    std::error_code ec;
    {
        // The inner scope closes the stream before the rename, which Windows can refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const auto& p : parts) {
            out.write(reinterpret_cast<const char*>(p.data()),
                      static_cast<std::streamsize>(p.size()));
        }
        // Buffered bytes may fail only when they reach the disk, so the flush comes before the
        // test. A failed open shows in the same state.
        out.flush();
        if (!out) {
            // Named as asked: the temporary name is this program's own.
            error = "cannot write " + path.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is read here because the remove below overwrites ec.
        error = "cannot write " + path.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace

// Cameras count from 0 in the code and from 1 on the picture: camera 0 reads "CAM 01".
std::string CameraLabel(int camera) {
    char s[16];
    std::snprintf(s, sizeof s, "CAM %02d", camera + 1);
    return s;
}

std::string TimeLabel(uint32_t unitTime) {
    // Only the time of day is shown: 90061 leaves 3661, which reads 01:01:01.
    const uint32_t t = unitTime % 86400;
    char s[16];
    std::snprintf(s, sizeof s, "%02u:%02u:%02u", t / 3600, t / 60 % 60, t % 60);
    return s;
}

// At scale 4 the eight characters of the time take 8 x 24 - 4 = 188 pixels, ending at x 194 of
// 204, and the second line ends at y 74 of 80. A longer text or larger scale needs a larger label.
samplesite::Raster Label(int camera, uint32_t unitTime) {
    samplesite::Raster r(kLabelWidth, kLabelHeight, 0x141414);
    r.Text(6, 6, CameraLabel(camera), kGlyphScale, kLabelInk);
    r.Text(6, 46, TimeLabel(unitTime), kGlyphScale, kLabelInk);
    return r;
}

int BlockCamera(uint8_t format, int i, int cameras) {
    // Above four cameras the format no longer matters. Up to four, the offsets give each format
    // its own range: i = 2 is camera 18 in 0x20 and camera 6 in 0x10.
    if (cameras > kCamerasPerBlock) {
        return i;
    }
    switch (format) {
    case 0x20:
        return 16 + i;
    case 0x10:
        return 4 + i;
    default:
        return i;
    }
}

std::string CameraTitle(int camera) {
    return kTitles[camera % 8];
}

std::string TillText(uint32_t unitTime) {
    char s[64];
    // The total is the sale plus 3.00: time 149 gives 49.49 and 52.49.
    std::snprintf(s, sizeof s, "TILL 1  SALE %u.%02u  TOTAL %u.%02u", unitTime % 50, unitTime % 100,
                  unitTime % 50 + 3, unitTime % 100);
    return s;
}

std::vector<BlockPlan> RawPlan(uint32_t seed, int seconds, int cameras) {
    // A working day's morning, shifted by the seed.
    const uint32_t base = 0x2A300000u + (seed % 1000) * 3600u + 8 * 3600u;
    std::vector<BlockPlan> plan;
    for (uint32_t i = 0; i < 3; ++i) {
        // Blocks start 60 seconds apart, so their times overlap once a block covers more than 60
        // seconds.
        plan.push_back({kFormats[i], i, base + i * 60, seconds, cameras});
    }
    return plan;
}

// Shifts the raw plan by three hours and 100 block numbers. Formats and cameras stay the same, but
// the grain differs because BuildBlock seeds it with the block number.
std::vector<BlockPlan> ClipPlan(uint32_t seed, int seconds, int cameras) {
    std::vector<BlockPlan> plan = RawPlan(seed, seconds, cameras);
    for (BlockPlan& b : plan) {
        b.blockNumber += 100;
        b.baseTime += 3 * 3600;
    }
    return plan;
}

// The picture encoded as a field; empty with the reason in error.
static std::vector<uint8_t> EncodePicture(int camera, uint32_t unitTime, std::mt19937& noise,
                                          std::string& error) {
    kelvadi::EncodeParams params;
    params.camera = static_cast<uint16_t>(camera);
    params.qualityCode = 1;
    std::vector<uint8_t> field;
    // Whatever a failed encoder left in field is dropped, since callers take an empty vector as
    // the sign of failure.
    if (kelvadi::encode_field(Picture(camera, unitTime, noise), params, field) !=
        kelvadi::Status::Ok) {
        error = "cannot encode a field of camera " + std::to_string(camera);
        return {};
    }
    return field;
}

// The grain is seeded from the seed and the time, so a field does not depend on what was drawn
// before it, unlike the fields of BuildBlock.
std::vector<uint8_t> SampleField(int camera, uint32_t unitTime, uint32_t seed, std::string& error) {
    std::mt19937 noise(seed * 7919u + unitTime);
    return EncodePicture(camera, unitTime, noise, error);
}

std::vector<uint8_t> BuildBlock(const BlockPlan& plan, uint32_t seed, std::string& error) {
    std::mt19937 noise(seed * 7919u + plan.blockNumber);
    kelvadi::BlockWriter writer(plan.format, 0, plan.blockNumber);
    // Format 0x10 gets its titles once for the block, while 0x30 gets one with each field below.
    if (plan.format == 0x10) {
        // The slots start as zeros, so a shorter title is followed by zero bytes.
        std::vector<std::array<char, 16>> titles(16);
        for (int c = 0; c < 16; ++c) {
            const std::string t = CameraTitle(c);
            std::copy(t.begin(), t.end(), titles[c].begin());
        }
        writer.set_titles(titles);
    }
    const std::vector<uint8_t> tone = Tone();
    // Seconds outside and cameras inside keep the field times from ever going backwards in a
    // block.
    for (int s = 0; s < plan.seconds; ++s) {
        for (int i = 0; i < plan.cameras; ++i) {
            const int camera = BlockCamera(plan.format, i, plan.cameras);
            const uint32_t time = plan.baseTime + static_cast<uint32_t>(s);
            const std::vector<uint8_t> field = EncodePicture(camera, time, noise, error);
            if (field.empty()) {
                return {};
            }
            const std::string title = CameraTitle(camera);
            const std::string text = plan.tillText.empty() ? TillText(time) : plan.tillText;
            kelvadi::BlockFieldIn in;
            in.field = field;
            in.camera = static_cast<uint8_t>(camera);
            in.time = time;
            // The second camera has type 1 in second 1 only, the third has type 2 in every second,
            // and the rest have 0.
            in.eventType = static_cast<uint8_t>(i == 1 && s == 1 ? 1 : i == 2 ? 2 : 0);
            if (i == 1 && plan.format != 0x20) {
                in.text = text; // the till's camera
            }
            // Together with the tests around it, this makes 0x30 the format with text, tone and
            // field titles at once; 0x20 has no text and 0x10 no tone.
            if (i == 0 && plan.format != 0x10) {
                in.ulaw = tone;
            }
            if (plan.format == 0x30) {
                in.title = title;
            }
            if (i == 2) {
                in.motion.fill(0);
                in.motion[5] = 0x3C; // a moving bar in the motion grid
            }
            if (const kelvadi::Status st = writer.add(in); st != kelvadi::Status::Ok) {
                error = std::string("cannot add a field: ") + kelvadi::status_name(st);
                return {};
            }
        }
    }
    return writer.finish();
}

bool WriteSampleRecording(const Options& options, std::string& error,
                          std::vector<FileWritten>* written) {
    // Checked before the folder is made, so a wrong count leaves nothing behind.
    if (options.cameras < 1 || options.cameras > kMaxCamerasPerBlock) {
        error = "cameras must be 1 to " + std::to_string(kMaxCamerasPerBlock);
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(options.folder, ec);
    if (ec) {
        error = "cannot make " + options.folder.string() + ": " + ec.message();
        return false;
    }
    std::vector<std::vector<uint8_t>> raw, clip;
    // BuildBlock gives up at the first failed field, so a finished block holds them all and the
    // product is exact: 4 seconds of 4 cameras make 16 fields, 48 in a file of three blocks.
    const int fieldsPerBlock = options.secondsPerBlock * options.cameras;
    for (BlockPlan& p : RawPlan(options.seed, options.secondsPerBlock, options.cameras)) {
        p.tillText = options.tillText;
        raw.push_back(BuildBlock(p, options.seed, error));
        if (raw.back().empty()) {
            return false;
        }
    }
    kelvadi::ClipSection earlier{"Earlier clip", {}};
    kelvadi::ClipSection section{"Sample clip", {}};
    for (BlockPlan& p : ClipPlan(options.seed, options.secondsPerBlock, options.cameras)) {
        p.tillText = options.tillText;
        clip.push_back(BuildBlock(p, options.seed, error));
        if (clip.back().empty()) {
            return false;
        }
        // The entry is made from the finished block, in the order the blocks take in the clip
        // file.
        section.entries.push_back(kelvadi::make_mini_header(clip.back()));
    }
    // An earlier section first: the reader keeps only the last one.
    earlier.entries.push_back(kelvadi::make_mini_header(raw.front()));
    earlier.entries.push_back(kelvadi::make_mini_header(raw.back()));
    const kelvadi::ClipSection sections[] = {earlier, section};
    std::vector<uint8_t> header;
    if (kelvadi::make_clip_header(sections, header) != kelvadi::Status::Ok) {
        error = "cannot make the clip header";
        return false;
    }
    // Stops at the first failure, and files already written stay. The clip goes before its header,
    // so a clip that failed gets no new header.
    if (!WriteFile(options.folder / kRawFile, raw, error) ||
        !WriteFile(options.folder / kClipFile, clip, error) ||
        !WriteFile(options.folder / kClipHeaderFile, {header}, error)) {
        return false;
    }
    if (written) {
        *written = {{kRawFile, int(raw.size()) * fieldsPerBlock},
                    {kClipFile, int(clip.size()) * fieldsPerBlock},
                    {kClipHeaderFile, 0}};
    }
    return true;
}

bool WriteTone(const std::filesystem::path& path, std::string& error) {
    return WriteFile(path, {Tone()}, error);
}

} // namespace samplerecording
