// The sound-card device through the run-time libasound, here a stand-in of our own found first
// on the library path: the device named is opened at 8 kHz mono 16-bit, what is written reaches
// the PCM in order and comes back done, a reset drops the device's buffer, a device in use or
// missing refuses the open.

#include "platform/win/WaveOut.h"

#include "platform/win/Warning.h"
#include "win/WaveOutTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

using namespace mor::win;

// Starts as zeros and an empty name, which is also what a reader gets when the stub could not be
// asked.
struct StubState {
    char device[64] = {};
    int format = 0;
    unsigned channels = 0, rate = 0;
    int opens = 0, closes = 0, drops = 0;
};

// The stub's record, through the library the device loaded.
StubState ReadStub() {
    StubState s;
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so this cannot
    // load a second one and read an empty record. The handle still counts as a reference and is
    // given back below.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    using StateFn = void (*)(char*, size_t, int*, unsigned*, unsigned*, int*, int*, int*);
    // A real libasound has no such symbol. The state then stays at its defaults, and a test sees 0
    // opens.
    auto state = lib ? reinterpret_cast<StateFn>(dlsym(lib, "stub_asound_state")) : nullptr;
    if (state) {
        state(s.device, sizeof s.device, &s.format, &s.channels, &s.rate, &s.opens, &s.closes,
              &s.drops);
    }
    if (lib) {
        dlclose(lib);
    }
    return s;
}

std::vector<uint8_t> StubBytes() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    using BytesFn = size_t (*)(unsigned char*, size_t);
    auto bytes = lib ? reinterpret_cast<BytesFn>(dlsym(lib, "stub_asound_bytes")) : nullptr;
    std::vector<uint8_t> out;
    if (bytes) {
        // The first call only asks for the length and the second copies. Bytes are only ever added
        // to the record, so the second call fills the whole vector even if more has been played in
        // between.
        out.resize(bytes(nullptr, 0));
        bytes(out.data(), out.size());
    }
    if (lib) {
        dlclose(lib);
    }
    return out;
}

TEST(WaveOutAlsa, PlaysTheNamedDeviceInOrderAndHandsBuffersBack) {
    std::unique_ptr<WaveOut> device = MakeWaveOut("alsa:card7");
    WaveOutListener listener;
    ASSERT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), 0u);
    const StubState opened = ReadStub();
    ASSERT_GT(opened.opens, 0) << "the stand-in libasound was not the one loaded";
    EXPECT_STREQ(opened.device, "card7");
    EXPECT_EQ(opened.format, 2); // S16_LE
    EXPECT_EQ(opened.channels, 1u);
    EXPECT_EQ(opened.rate, 8000u);

    // At 16000 bytes a second these last 62.5 and 37.5 ms. Neither is a multiple of the 320 bytes
    // that make 20 ms, so leftovers at the end of a buffer are covered too.
    std::vector<uint8_t> a(1000), b(600); // longer and shorter than a 20 ms piece
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<uint8_t>(i);
    }
    for (size_t i = 0; i < b.size(); ++i) {
        // Counts down and wraps below 0, while the first buffer counts up, so swapped or mixed
        // buffers would show in the comparison.
        b[i] = static_cast<uint8_t>(200 - i);
    }
    WaveHdr ha{a.data(), 1000, 4}, hb{b.data(), 600, 5};
    device->Prepare(&ha);
    device->Prepare(&hb);
    // The stub keeps the bytes of earlier devices in the same process, so the comparison starts
    // behind them.
    const size_t before = StubBytes().size();
    ASSERT_EQ(device->Write(&ha), 0u);
    ASSERT_EQ(device->Write(&hb), 0u);
    ASSERT_TRUE(listener.WaitDone(2));
    // The third field of each header, 4 and 5, is what the listener reports back, which shows the
    // order in which the buffers were done.
    EXPECT_EQ(listener.Done(), (std::vector<uintptr_t>{4, 5}));
    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    const std::vector<uint8_t> all = StubBytes();
    ASSERT_EQ(all.size(), before + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), all.begin() + before));

    const int dropsBefore = ReadStub().drops;
    EXPECT_EQ(device->Reset(), 0u);
    EXPECT_EQ(ReadStub().drops, dropsBefore + 1);
    // Read after the reset and right before the close, so that the difference of one belongs to
    // Close alone.
    const int closesBefore = ReadStub().closes;
    EXPECT_EQ(device->Close(), 0u);
    EXPECT_EQ(ReadStub().closes, closesBefore + 1);
}

TEST(WaveOutAlsa, TheDefaultDeviceByItsPlainName) {
    std::unique_ptr<WaveOut> device = MakeWaveOut("alsa");
    WaveOutListener listener;
    ASSERT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()), 0u);
    EXPECT_STREQ(ReadStub().device, "default");
    // Closed here because the listener, declared after the device, is destroyed before it and must
    // not be called any more.
    EXPECT_EQ(device->Close(), 0u);
}

TEST(WaveOutAlsa, ADeviceInUseOrMissingRefusesTheOpenAndSaysWhy) {
    std::vector<std::string> warnings;
    ScopedWarningHandler collect([&](std::string_view t) { warnings.emplace_back(t); });
    for (const char* name : {"alsa:busy", "alsa:missing"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<WaveOut> device = MakeWaveOut(name);
        WaveOutListener listener;
        EXPECT_EQ(device->Open(&WaveOutListener::Callback, listener.Instance()),
                  MMSYSERR_BADDEVICEID);
        // A refused open sends the listener nothing, not even the message that the device opened.
        EXPECT_TRUE(listener.messages.empty());
    }
    // One warning for each refused device, in the order of the loop, so the first belongs to
    // "busy".
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("busy"), std::string::npos) << warnings[0];
}

} // namespace
