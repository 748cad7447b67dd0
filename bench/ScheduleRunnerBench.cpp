// The schedule runner's catch-up pass, as after a login late in the day: 32 groups of 16
// points and 511 cameras, each with a record for every day type (six events each) and ten
// dates of each holiday, all due at once. It runs on the GUI thread inside the view timer's
// 300 ms tick, so "tick_share_pct" is the part of one tick a pass takes. Beside it, a bare
// walk of the same maps reading every event: what the runner adds on top of the lookups.

#include "support/FakeConsoleServices.h"
#include "support/FakeScheduleRunnerHost.h"

#include "console/dialogs/schedules/CTimeScheduleRunner.h"
#include "console/dialogs/schedules/ScheduleRecords.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CTimeofDaySchedule.h"
#include "platform/archive/MapStringToString.h"
#include "platform/archive/MapWordToOb.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace sch = mor::schedules;

constexpr int kGroupMembers = 16;
constexpr int kCameras = 511;
constexpr double kTickMs = 300.0;

// Events are counted, not kept: the pass records thousands of lines.
class CountingServices : public FakeConsoleServices {
public:
    void AddEvent(const std::string&) override { ++events; }
    long events = 0;
};

void FillDays(CLocatorDoc& doc, uint16_t owner, uint16_t siteFunction) {
    CMapWordToOb& dayMap = sch::DayMapFor(doc, owner);
    for (int day = 1; day <= sch::kLastHolidayDay; ++day) {
        CTimeofDaySchedule* record = sch::NewScheduleRecord();
        record->m_Word1 = static_cast<uint16_t>(day);
        record->SetWord(siteFunction, sch::kSiteFunctionWord);
        for (int event = 1; event <= sch::kEvents; ++event) {
            sch::SetEventFunction(*record, event, static_cast<uint16_t>(event % 2));
            sch::SetEventTime(*record, event,
                              static_cast<uint16_t>(sch::MinuteValue(event * 3, day)));
        }
        dayMap.SetAt(static_cast<uint16_t>(day), record);
    }
    for (int holiday = 1; holiday <= sch::kHolidays; ++holiday) {
        for (int date = 0; date < 10; ++date) {
            dayMap.SetAt(sch::HolidayDateKey(holiday, 1 + date, 1 + holiday),
                         sch::NewScheduleRecord());
        }
    }
}

struct Site {
    Site() {
        services.document = &doc;
        services.alarms = 512;
        services.cameras = kCameras;
        for (int alarm = 0; alarm < 512; ++alarm) {
            doc.m_AlarmSites.SetAt(static_cast<uint16_t>(alarm), new CAlarmSite);
        }
        for (int g = 0; g < sch::kGroups; ++g) {
            auto* members = new CMapStringToString;
            for (int m = 0; m < kGroupMembers; ++m) {
                const std::string key = std::to_string(g * kGroupMembers + m);
                members->SetAt(key, key);
            }
            doc.m_ScheduleGroups.SetAt(static_cast<uint16_t>(g), members);
            FillDays(doc, static_cast<uint16_t>(g), 0);
        }
        doc.m_Macros.Add("none");
        doc.m_Macros.Add("Lights\t001A00~002B00~");
        for (int c = 0; c < kCameras; ++c) {
            doc.m_Cameras.SetAt(static_cast<uint16_t>(c), new CFixedCmraSite);
            FillDays(doc, sch::CameraOwnerKey(c), c % 2 == 0 ? 1 : 513);
        }
        doc.m_pCurrentMap = &map;
        // 2 January (a date of holiday 1), 23:59: every event is due.
        services.clock.SetLocal(mor::win::MakeLocalTime(2004, 1, 2, 23, 59, 0));
    }
    ~Site() { doc.m_pCurrentMap = nullptr; }

    CountingServices services;
    CLocatorDoc doc;
    CPlan map;
};

void BM_CatchUpPass(benchmark::State& state) {
    Site site;
    for (auto _ : state) {
        state.PauseTiming();
        site.services.sendQueue.Clear();
        auto runner = std::make_unique<CTimeScheduleRunner>(
            site.services, std::make_unique<FakeScheduleRunnerHost>(), 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(runner->CheckTimeSchedules());
    }
    // The pass's seconds over the tick's, in percent.
    state.counters["tick_share_pct"] =
        benchmark::Counter(kTickMs / 1000.0 / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.counters["commands"] = static_cast<double>(site.services.sendQueue.Size());
}
BENCHMARK(BM_CatchUpPass)->Unit(benchmark::kMillisecond);

void BM_BareWalkOfTheSameMaps(benchmark::State& state) {
    Site site;
    for (auto _ : state) {
        long sum = 0;
        for (const auto& [owner, object] : site.doc.m_Schedules) {
            const auto* dayMap = dynamic_cast<const CMapWordToOb*>(object);
            for (const auto& [key, entry] : *dayMap) {
                const auto* record = dynamic_cast<const CTimeofDaySchedule*>(entry);
                for (int event = 1; event <= sch::kEvents; ++event) {
                    sum += sch::EventTime(*record, event);
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareWalkOfTheSameMaps)->Unit(benchmark::kMillisecond);

} // namespace
