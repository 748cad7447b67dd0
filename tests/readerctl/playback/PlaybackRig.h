/*
 * Lets a test drive a real Playback without screen, unit or sound device. Block builders make raw
 * files, which the fixture opens, and commands go in through the same rows and handlers that
 * Playback offers. The test then moves time on itself: each tick calls the engine once and
 * advances the virtual scheduler. What Playback does in return lands in the recorders behind the
 * control, where the test reads it. Part of the state is shared by the whole library, so it is
 * reset before and after each test.
 */
#pragma once
// Playback as a subsystem sees the control, on virtual time: a display that records what it is
// asked to draw (and decodes each field, refusing what the codec refuses), requests to the unit
// recorded, the audio output on a recording wave device, and raw files of hand-built blocks.

#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"
#include "win/ScopedTempDir.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/codec/kelvadi.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "platform/win/WaveOut.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/LibraryAudio.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/UnitRequests.h"
#include "readerctl/core/clsAudio.h"
#include "readerctl/playback/Playback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace mor::readerctl::test {

// One call of DrawWaveletField.
struct Drawn {
    int camera = 0;
    int cell = 0;
    int32_t block = 0;
    int32_t field = 0;
    // Set when the codec rejects the field or its size differs from the layout's FieldLength.
    bool refused = false;
    // Sound buffers written to the device before the picture.
    int soundWrites = 0;
    bool operator==(const Drawn&) const = default;
};

class RecordingDisplay : public FakeDisplayService {
public:
    void LayoutScreens(int32_t& layout) override {
        // Records the raw value before it is narrowed to a byte for ScreenMode, so a test sees
        // what was asked for.
        layouts.push_back(layout);
        Layout().ScreenMode = uint8_t(layout);
    }
    bool DrawWaveletField(std::span<const uint8_t> field, std::string_view, uint8_t) override {
        // The pixels serve only to make the decoder do its full work and are dropped afterwards.
        std::vector<uint8_t> pixels(4896); // size code 4 at 24 bits: 45 x 36, stride 136
        const kelvadi::DecodeResult decoded = kelvadi::convertvb(field, 4, 24, pixels, scratch);
        const bool ok =
            decoded.status == kelvadi::Status::Ok && size_t(Layout().FieldLength) == field.size();
        // Refused fields are recorded too. Camera, cell, block and field are read from the shared
        // state at this moment, so Playback has to set them before it draws. Without audio the
        // sound count is 0.
        drawn.push_back({Layout().ShownCamera, Layout().ShownCell, CurrentPlay().currentBlock,
                         CurrentPlay().fieldIndex, !ok, soundWrites ? soundWrites() : 0});
        return ok;
    }
    void DrawEventFlags(uint8_t camera, uint8_t code) override {
        eventFlags.push_back({camera, code});
    }
    void EraseBorder() override { ++borderErases; }

    // Cameras 0 to n-1 in cells 0 to n-1, the others not shown.
    void ShowCameras(int n) {
        Layout().SingleView = 0;
        Layout().ScreenMode = 30;
        // Hides all cameras first, so a smaller n leaves no cell over from an earlier call. n must
        // not exceed the length of CellOfCamera.
        Layout().CellOfCamera.fill(kCameraNotShown);
        for (int c = 0; c < n; ++c) {
            Layout().CellOfCamera[size_t(c)] = uint8_t(c);
        }
    }
    // Gives the cameras in drawing order and leaves out refused fields, so only pictures that
    // decoded count.
    std::vector<int> DrawnCameras() const {
        std::vector<int> cameras;
        for (const Drawn& d : drawn) {
            if (!d.refused) {
                cameras.push_back(d.camera);
            }
        }
        return cameras;
    }

    std::vector<int> layouts;
    std::vector<Drawn> drawn;
    std::vector<std::pair<int, int>> eventFlags;
    int borderErases = 0;
    // Empty until CreateAudio sets it, so it is tested before each use.
    std::function<int()> soundWrites;
    kelvadi::DecodeScratch scratch;
};

// Requests as the unit link would send them, recorded; a request stays outstanding until the
// test answers it.
class RecordingRequests : public FakeUnitRequests {
public:
    struct Sent {
        int16_t code;
        int32_t param1;
        int32_t param2;
        int32_t timeoutMs;
        bool operator==(const Sent&) const = default;
    };
    bool RequestPending() const override { return pending; }
    bool BusyConnecting() const override { return connecting; }
    // The timeout is armed before the command is sent: SendUnitCommand copies the value last armed
    // into its record, and from here on the request counts as pending.
    void ArmRequestTimeout(int32_t intervalMs) override {
        armedMs = intervalMs;
        pending = true;
    }
    void SendUnitCommand(int16_t code, int32_t param1, int32_t param2) override {
        sent.push_back({code, param1, param2, armedMs});
    }
    void SendPreparedRequest(int16_t direction) override { prepared.push_back(direction); }
    void SendDiscoveryRequest() override { ++discoveries; }
    // Ends only the pending state. The records and the last timeout stay for the test to check.
    void Reply() { pending = false; }

    bool pending = false;
    bool connecting = false;
    int32_t armedMs = 0;
    std::vector<Sent> sent;
    std::vector<int16_t> prepared;
    int discoveries = 0;
};

class RigContext : public FakeControlContext {
public:
    DisplayService& Display() override { return screen; }
    // Only these two timers exist here; other names give null.
    vb::VbTimer* Timer(std::string_view name) override {
        if (name == "tmrUpdate") {
            return &tmrUpdate;
        }
        if (name == "tmrUpdateAlarmMonitor") {
            return &tmrUpdateAlarmMonitor;
        }
        return nullptr;
    }
    RecordingDisplay screen;
    // Declared before the timers because they take it in their constructors, and members are built
    // in this order.
    vb::VbForm form{"Rig"};
    vb::VbTimer tmrUpdate{form, 5};
    vb::VbTimer tmrUpdateAlarmMonitor{form, 1};
};

// A small grey field of a camera, in wire form.
inline std::vector<uint8_t> TinyField(uint16_t camera, uint8_t shade = 100) {
    kelvadi::Planes planes;
    planes.width = 16;
    planes.height = 8;
    // Each camera gets its own grey, for example 100 + 3 = 103 for camera 3. The sum is cut to a
    // byte, so it wraps above 255.
    planes.y.assign(size_t(planes.width * planes.height), uint8_t(shade + camera));
    kelvadi::EncodeParams params;
    params.camera = camera;
    params.lossless = true;
    std::vector<uint8_t> field;
    // ASSERT cannot be used in a function that returns a value, so a failed encode is reported and
    // the helper goes on.
    EXPECT_EQ(kelvadi::encode_field(planes, params, field), kelvadi::Status::Ok);
    return field;
}

struct FieldPlan {
    uint8_t camera = 0;
    // Mu-law bytes of the field's sound (formats 0x20 and 0x30).
    size_t soundBytes = 0;
};

inline std::vector<uint8_t> BuildBlock(uint8_t format, uint32_t number,
                                       const std::vector<FieldPlan>& fields) {
    kelvadi::BlockWriter writer(format, 0, number);
    // Pictures and sounds are all built before the first add, so their buffers stay in place until
    // finish() has run.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::vector<uint8_t>> sounds;
    for (size_t i = 0; i < fields.size(); ++i) {
        pictures.push_back(TinyField(fields[i].camera));
        // The sound of field i is filled with the byte 0x80 + i, so a test can tell from the bytes
        // which field they belong to.
        sounds.emplace_back(fields[i].soundBytes, uint8_t(0x80 + i));
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        kelvadi::BlockFieldIn in;
        in.field = pictures[i];
        in.camera = fields[i].camera;
        // Times rise by one per field and by 100 per block, so they keep rising across blocks of
        // up to 100 fields. Field 3 of block 2 gets the base plus 203.
        in.time = 0x2A300000u + number * 100 + uint32_t(i);
        in.eventType = 0;
        in.ulaw = sounds[i];
        EXPECT_EQ(writer.add(in), kelvadi::Status::Ok) << "field " << i;
    }
    return writer.finish();
}

// Fields of cameras 0 to n-1 in turn, `rounds` times.
inline std::vector<FieldPlan> Rounds(int cameras, int rounds, size_t soundBytes = 0) {
    std::vector<FieldPlan> plan;
    // The inner loop runs over the cameras, so Rounds(4, 2) gives 0, 1, 2, 3, 0, 1, 2, 3.
    for (int r = 0; r < rounds; ++r) {
        for (int c = 0; c < cameras; ++c) {
            plan.push_back({uint8_t(c), soundBytes});
        }
    }
    return plan;
}

inline void WriteBlocks(const std::filesystem::path& path,
                        const std::vector<std::vector<uint8_t>>& blocks) {
    // Replaces a file that is already there. The blocks follow each other with nothing between
    // them, in the order given.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& b : blocks) {
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    ASSERT_TRUE(out.good());
}

// The byte offset of field h's first byte in a block written by BuildBlock.
inline size_t FieldOffset(const std::vector<uint8_t>& block, size_t h) {
    kelvadi::FieldTables tables;
    kelvadi::BlockInfo info;
    const auto infoBytes =
        std::span(block).subspan(kelvadi::kBlockInfoOffset, kelvadi::kBlockInfoBytes);
    EXPECT_EQ(kelvadi::read_block_info(infoBytes, info), kelvadi::Status::Ok);
    // Asks for one entry more than there are fields.
    EXPECT_EQ(kelvadi::get_field_offsets(infoBytes, size_t(info.fieldCount) + 1, tables),
              kelvadi::Status::Ok);
    // The table counts in sectors and is 2 ahead of the position in the block, so a start of 5
    // gives 3 * kSectorBytes.
    return (size_t(tables.start[h]) - 2) * kelvadi::kSectorBytes;
}

class PlaybackRig : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLibraryStateForTests();
        afx::test::EnsureQtApp();
        control.unitLink.ResetOptions();
        auto made = std::make_unique<RecordingRequests>();
        // The pointer is taken before the recorder is handed to the unit link; the test only
        // borrows it.
        requests = made.get();
        control.unitLink.SetRequests(std::move(made));
        control.form.Load();
        control.screen.ShowCameras(16);
    }
    void TearDown() override {
        // Playback goes first, while the audio output and the shared state it uses still exist.
        // The audio is released before the previous wave factory comes back.
        playback.reset();
        LibraryAudio::Release();
        win::SetWaveOutFactory(std::move(previousFactory));
        ResetLibraryStateForTests();
    }

    // The audio output on a device that keeps what is written until the test finishes it.
    void CreateAudio() {
        // Keeps the factory that was in place so that TearDown can restore it.
        previousFactory = win::SetWaveOutFactory([this] {
            auto made = std::make_unique<win::RecordingWaveOut>();
            device = made.get();
            return made;
        });
        LibraryAudio::Create(control);
        ASSERT_TRUE(CurrentAudio().audio);
        // The count is read through device, which is set only once the factory has made a wave
        // device.
        control.screen.soundWrites = [this] { return device->Writes(); };
    }

    int16_t Open(const std::filesystem::path& path) { return playback->OpenRawFile(path.string()); }
    // Ticks the engine every 5 ms of virtual time until `done` or `ticks` ticks.
    int TickUntil(const std::function<bool()>& done, int ticks = 2000) {
        // The condition is tested before each tick, so one that already holds costs no tick and
        // returns 0. The result is the number of ticks run; reaching the limit is not a failure in
        // itself, and the caller has to check for it.
        for (int i = 0; i < ticks; ++i) {
            if (done()) {
                return i;
            }
            if (beforeTick) {
                beforeTick();
            }
            playback->EngineTick();
            scheduler.Advance(std::chrono::milliseconds(5));
        }
        return ticks;
    }
    void Ticks(int n) {
        // A condition that never holds makes it run exactly n ticks.
        TickUntil([] { return false; }, n);
    }
    mor::Result<int32_t> Run(int16_t command, int32_t param1 = 0, int32_t param2 = 0) {
        for (CommandRow& row : playback->Commands()) {
            if (row.command == command) {
                return row.act(control, CommandCall{command, param1, param2, {}});
            }
        }
        // A command without a row comes back as an error, so a test's ok() check catches a missing
        // row instead of passing silently.
        return mor::MakeError("no row");
    }
    // Playback's handler of a command that acts by source.
    mor::Result<int32_t> RunFor(CommandSource source, int16_t command, int32_t param1 = 0,
                                int32_t param2 = 0) {
        for (SourceHandler& handler : playback->SourceCommands()) {
            // Both must match, since one command number can have a handler for each of several
            // sources.
            if (handler.command == command && handler.source == source) {
                return handler.act(control, CommandCall{command, param1, param2, {}});
            }
        }
        return mor::MakeError("no handler");
    }
    std::filesystem::path Temp(const std::string& name) { return temp.path() / name; }

    ScopedTempDir temp;
    // Members are built in this order and destroyed in reverse: the scheduler needs the clock, and
    // the control needs the scheduler in place.
    win::FakeClock clock{win::MakeLocalTime(2024, 4, 18, 14, 5, 9)};
    vb::VirtualScheduler scheduler{clock};
    vb::ScopedScheduler scoped{scheduler};
    afx::ScriptedPrompts prompts;
    std::vector<std::string> warnings;
    // The handler writes into warnings, which is therefore declared before it.
    win::ScopedWarningHandler collect{[this](std::string_view t) { warnings.emplace_back(t); }};
    RigContext control;
    RecordingRequests* requests = nullptr;
    win::RecordingWaveOut* device = nullptr;
    win::WaveOutFactory previousFactory;
    // Built together with the fixture, so it exists before SetUp resets the shared state. It holds
    // on to control and has to come after it.
    std::unique_ptr<Playback> playback = std::make_unique<Playback>(control);
    // Optional hook that TickUntil calls ahead of each engine tick, after the condition has been
    // tested.
    std::function<void()> beforeTick;
};

} // namespace mor::readerctl::test
