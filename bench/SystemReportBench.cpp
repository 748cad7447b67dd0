// The users report at data test level 2 over 100 users and 50 maps of 100 sites each: every
// user walks every map he may see, the supervisors with their grants and the checks of every
// site against the map's picture.

#include "console/document/CLocatorDoc.h"
#include "console/mapview/SystemReport.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kUsers = 100;
constexpr int kMaps = 50;
constexpr int kSitesPerMap = 100;
constexpr int kCameras = 512;

// Builds in memory the document the report reads: 50 maps of 100 sites, then 100 users who refer
// to maps and cameras by key. The key strings must match those used for the maps, such as "Map 4".
void Fill(CLocatorDoc& doc) {
    doc.OnNewDocument();
    for (int m = 0; m < kMaps; ++m) {
        auto* plan = new CPlan();
        plan->m_Byte = CPlan::kTypeTag;
        plan->m_String2 = "Map " + std::to_string(m);
        for (int s = 0; s < kSitesPerMap; ++s) {
            // The 5000 sites share 512 camera numbers, so numbers wrap: map 5, site 12 gives 512 %
            // 512 = 0, the number of map 0, site 0.
            const auto number = static_cast<uint16_t>((m * kSitesPerMap + s) % kCameras);
            auto* camera = new CFixedCmraSite();
            camera->m_Byte = CFixedCmraSite::kTypeTag;
            camera->m_Word2 = number;
            camera->m_String2 = plan->m_String2;
            camera->m_Location = CPoint(s * 5, s * 3);
            // Only the first site with a number enters the camera table. SetAt on a later one
            // would replace that entry, so repeats are held by their map's list alone.
            if (doc.m_Cameras.Get(number) == nullptr) {
                doc.m_Cameras.SetAt(number, camera);
            }
            plan->m_SiteList.AddTail(camera);
        }
        doc.m_Plans.SetAt(plan->m_String2, plan);
    }
    for (int u = 0; u < kUsers; ++u) {
        auto* user =
            new CUserSetup(CPoint(0, 0), "user" + std::to_string(u), 1, 1,
                           "User " + std::to_string(u), "pw", "", 0, 0, CUserSetup::kTypeTag);
        // Users 0, 10 and so on up to 90 get this right, ten of the hundred.
        if (u % 10 == 0) {
            user->m_Rights.SetAt("Program Button", "Program Button");
        }
        // Even map numbers only: each user is given 25 of the 50 maps.
        for (int m = 0; m < kMaps; m += 2) {
            user->m_Maps.SetAt("Map " + std::to_string(m), "x");
        }
        // Every third camera from 0 to 510, which makes 171 entries per user.
        for (int c = 0; c < kCameras; c += 3) {
            user->m_Cameras.SetAt(std::to_string(c), "x");
        }
        doc.m_Users.SetAt(user->m_String2, user);
    }
}

void BM_UsersReportLevelTwo(benchmark::State& state) {
    CLocatorDoc doc;
    Fill(doc);
    size_t size = 0;
    for (auto _ : state) {
        SystemReport::Context context{
            .doc = doc, .cameraCount = kCameras, .alarmCount = 512, .level = 2};
        // Each map answers the same picture size. The last site of a map stands at (495, 297), so
        // all sites lie within 640 by 480.
        context.mapArea = [](const std::string&) -> std::optional<SystemReport::Area> {
            return SystemReport::Area{640, 480};
        };
        size = SystemReport::Write(SystemReport::Users, context)->size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["report_chars"] = double(size);
}
BENCHMARK(BM_UsersReportLevelTwo)->Unit(benchmark::kMillisecond);

} // namespace
