// Fuzz entry point for the reader control's settings files. The input as "bwval.dat": every
// setting must end inside its range (or at its default), whatever the lines hold. The input as
// the "defstr.dat" record: the 13 strings are read or refused; read strings written back give
// the record's start unchanged.
#include "readerctl/core/ControlSettings.h"
#include "fuzz/FuzzChecks.h"
#include "platform/vb/VbRandomFile.h"
#include "platform/vb/VbTextFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckBandwidth(std::string_view text) {
    mor::readerctl::ControlSettings settings;
    settings.DataFolder = "c:\\data";
    bool overflowed = false;
    mor::readerctl::BandwidthSettings b =
        settings.ParseBandwidth(mor::vb::SplitLines(text), &overflowed);
    FUZZ_CHECK(b.EngineBaseInterval >= 5 && b.EngineBaseInterval <= 24955);
    FUZZ_CHECK(b.ConnectionTimeout >= 5 && b.ConnectionTimeout <= 60);
    FUZZ_CHECK(b.ConnectionRequestTimeout >= 3 && b.ConnectionRequestTimeout <= 60);
    FUZZ_CHECK(b.SendMenuBlockNumber60 == 0 || b.SendMenuBlockNumber60 == 1);
    FUZZ_CHECK(b.MenuBlockTimerInterval >= 20 && b.MenuBlockTimerInterval <= 1000);
    FUZZ_CHECK(!b.SecurityDbPath.empty());
    FUZZ_CHECK(b.RawAudioBytesMin >= 80 && b.RawAudioBytesMin <= 8000);
    FUZZ_CHECK(b.RawAudioBytesMax >= b.RawAudioBytesMin && b.RawAudioBytesMax <= 9000);
    FUZZ_CHECK(b.AudioBuffersMin >= 1 && b.AudioBuffersMin <= 30);
    FUZZ_CHECK(b.AudioBuffersMax >= 1 && b.AudioBuffersMax <= 30);
    FUZZ_CHECK(b.AudioWindowWidth >= 2000 && b.AudioWindowWidth <= 20000);
    FUZZ_CHECK(b.AlarmListenPort >= 1024 && b.AlarmListenPort <= 65535);
    FUZZ_CHECK(b.BandwidthChunkDelay >= 0 && b.BandwidthChunkDelay <= 1000);
    FUZZ_CHECK(b.BandwidthChunkSize >= 1 && b.BandwidthChunkSize <= 100);
}

void CheckDefaultStrings(std::string_view record) {
    auto strings = mor::vb::ReadCountedStrings(record, 13);
    if (!strings.ok()) {
        FUZZ_CHECK(strings.error == mor::vb::vbErrBadRecordLength);
        return;
    }
    auto image = mor::vb::WriteCountedStrings(strings.value, record.size());
    FUZZ_CHECK(image.ok());
    FUZZ_CHECK(record.substr(0, image.value.size()) == image.value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckBandwidth(input);
    CheckDefaultStrings(input);
    return 0;
}
