// Fuzz entry point for what a calling recorder sends about its alarm: the alarm information,
// the unit actions, the connection history and the three image replies. The first byte picks
// the reply; the rest is its payload. Nothing planned or copied may exceed what came.
#include "fuzz/FuzzChecks.h"
#include "readerctl/calls/AlarmRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mor::readerctl;
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> payload(data + 1, size - 1);
    switch (data[0] % 6) {
    case 0: {
        const auto plan = ParseAlarmInfo(payload, {5, 10, 5});
        if (plan.ok()) {
            FUZZ_CHECK(plan.value().entries.size() <= AlarmInfoPlan::kMostEntries);
            FUZZ_CHECK(plan.value().recordSize >= AlarmInfoPlan::kSmallestRecord);
            for (const AlarmCameraEntry& entry : plan.value().entries) {
                FUZZ_CHECK(entry.recordNumber < AlarmInfoPlan::kMostRecords);
                FUZZ_CHECK(entry.cameraTitle.size() <= 16);
                FUZZ_CHECK(entry.imageCount <= 10);
            }
        }
        break;
    }
    case 1: {
        const auto actions = ProcessUnitAction(payload);
        FUZZ_CHECK(actions.ok() == (payload.size() >= 8));
        break;
    }
    case 2: {
        const ConnectionHistoryLines history = ProcessConnectionHistory(payload);
        FUZZ_CHECK(history.lines.size() * 9 + 1 <= payload.size() || history.lines.empty());
        break;
    }
    default: {
        static constexpr uint8_t kTypes[] = {0, 100, 102};
        const auto image = ReadAlarmImage(kTypes[data[0] % 6 - 3], payload);
        if (image.ok()) {
            FUZZ_CHECK(!image.value().image.empty());
            FUZZ_CHECK(image.value().image.size() <= payload.size());
            FUZZ_CHECK(image.value().image.size() % 4 == 0);
        }
        break;
    }
    }
    return 0;
}
