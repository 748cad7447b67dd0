// Fuzz entry point for playback stepping through a damaged raw recording: the file of
// DamagedRecording.h with the input's patches is opened as playback opens a recorded file (its
// block cache on virtual time), then each further input byte is a step forward (bits 0-1: 0),
// backward (1), or a jump to a field (2: bit 2 the block, bits 3-7 the field) followed by a
// step forward; 3 lets the engine run a while.
//
// What playback promises: every step ends; a field it shows is the file's bytes at that field's
// place in its block (the unit's word order turned), no longer than that place; and a block or
// field it cannot read ends in its own error (logged, told, the file closed), never in a read
// outside the block.
#include "fuzz/DamagedRecording.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "fuzz/ScratchFolder.h"
#include "readerctl/FakeControlContext.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbScheduler.h"
#include "platform/vb/VbTimer.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/Warning.h"
#include "readerctl/core/OwnedState.h"
#include "readerctl/core/ScreenLayoutState.h"
#include "readerctl/playback/Playback.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Bytes;
using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr int kStepTicks = 4000; // 20 s of virtual time
// The fields of the sound recording's two blocks.
constexpr int kSoundFields[] = {3, 2};

struct Shown {
    int32_t block = 0;
    int32_t field = 0;
    Bytes bytes;
    int32_t length = 0;
};

class ShowingDisplay : public FakeDisplayService {
public:
    bool DrawWaveletField(std::span<const uint8_t> field, std::string_view, uint8_t) override {
        shown.push_back({CurrentPlay().currentBlock, CurrentPlay().fieldIndex,
                         Bytes(field.begin(), field.end()), Layout().FieldLength});
        return true;
    }
    std::vector<Shown> shown;
};

class Context : public test::FakeControlContext {
public:
    DisplayService& Display() override { return screen; }
    mor::vb::VbTimer* Timer(std::string_view name) override {
        return name == "tmrUpdate" ? &tmrUpdate : nullptr;
    }
    ShowingDisplay screen;
    mor::vb::VbForm form{"Rig"};
    mor::vb::VbTimer tmrUpdate{form, 5};
};

struct Rig {
    fuzzcheck::QtForms forms{"raw-playback"};
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2024, 4, 18, 14, 5, 9)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler scoped{scheduler};
    Context& control = *new Context; // kept for the run: the form kit's list goes first
};

void CheckShown(const Bytes& file, const Shown& shown) {
    const fuzzcheck::FieldPlace place = fuzzcheck::PlaceOfField(file, shown.block, shown.field);
    const size_t length = shown.bytes.size();
    Require(length > 0 && length % 4 == 0 && int32_t(length) == shown.length,
            "a field shown with another length than the display was told");
    Require(place.first + length <= place.next && place.first + length <= kelvadi::kBlockBytes,
            "a field shown runs past its place in its block");
    const uint8_t* stored = file.data() + size_t(shown.block) * kelvadi::kBlockBytes + place.first;
    for (size_t i = 0; i < length; ++i) {
        Require(shown.bytes[i] == stored[i - i % 4 + 3 - i % 4],
                "a field shown is not the file's bytes at its place");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig& rig = *new Rig;
    // The rig stays for the run, but its scratch folder (a played file of 4 MiB) goes at exit.
    static const fuzzcheck::FolderRemover removed{rig.forms.root()};
    if (size == 0) {
        return 0;
    }
    size_t at = 0;
    const Bytes file = fuzzcheck::DamagedRecording(data, size, at);
    const bool sound = file == fuzzcheck::SoundRecording();
    const auto path = rig.forms.root() / "played.raw";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        Require(out.good(), "the played file cannot be written");
    }
    ResetLibraryStateForTests();
    Context& control = rig.control;
    control.form.Load();
    ScreenLayoutState& layout = control.screen.Layout();
    layout.SingleView = 0;
    layout.ScreenMode = 30;
    layout.CellOfCamera.fill(kCameraNotShown);
    for (int c = 0; c < 16; ++c) {
        layout.CellOfCamera[size_t(c)] = uint8_t(c);
    }
    control.screen.shown.clear();
    size_t warnings = 0;
    mor::win::ScopedWarningHandler count{[&](std::string_view) { ++warnings; }};

    auto playback = std::make_unique<Playback>(control);
    if (playback->OpenRawFile(path.string()) != 0) {
        Require(!sound, "a sound file refused");
        Require(warnings > 0 && !control.Source().open, "a file refused without a word");
        return 0;
    }
    auto idle = [&] {
        const bool loading = playback->CDRead && playback->CDRead->tmrLoadData.Enabled();
        return !CurrentPlay().playing && !loading;
    };
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks && !idle(); ++i) {
            playback->EngineTick();
            rig.scheduler.Advance(std::chrono::milliseconds(5));
        }
        return idle();
    };
    Require(run(kStepTicks), "the file's first block was not loaded within 20 s");
    int soundSteps = 0; // steps taken before any jump outside a block
    bool outside = false;
    for (; at < size; ++at) {
        const uint8_t op = data[at];
        const bool wasOpen = control.Source().open;
        const size_t before = control.screen.shown.size();
        const size_t toldBefore = warnings;
        switch (op & 3) {
        case 0:
        case 1:
            playback->StepOneField((op & 3) == 0);
            break;
        case 2:
            // A jump to a field the block does not hold may end in the reader's error.
            outside = outside || (op >> 3) >= kSoundFields[op >> 2 & 1];
            playback->JumpTo(op >> 2 & 1, op >> 3, Playback::JumpKind::ExactField);
            playback->StepOneField(true);
            break;
        default:
            run(op >> 2);
            continue;
        }
        soundSteps += outside ? 0 : 1;
        Require(run(kStepTicks), "a step did not end within 20 s");
        for (size_t i = before; i < control.screen.shown.size(); ++i) {
            Require(wasOpen, "a field shown from a closed file");
            CheckShown(file, control.screen.shown[i]);
        }
        if (wasOpen && !control.Source().open) {
            Require(warnings > toldBefore, "the file closed without its error");
            Require(!sound || outside, "a sound file closed as unreadable");
        }
    }
    Require(!sound || soundSteps == 0 || !control.screen.shown.empty(),
            "a sound file stepped through showed no field");
    playback.reset();
    return 0;
}
