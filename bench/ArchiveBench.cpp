// A synthetic archive of about 10 MB, written by our own writer in the layout of an iconic file
// followed by a user file's map: thousands of maps holding cameras, domes with buttons,
// auxiliary sites, recorders and map links, thousands of alarm sites and of users with their
// grant maps. Measured apart: (a) reading the file's bytes into memory, (b) decoding them into
// objects, (c) the document's clearing of the decoded site, as at closing and at each login,
// and (d) the document's whole open of the same site split into its data files (reading,
// decoding, the checks and repairs of a read, linking cameras to recorders).

#include "console/document/CLocatorDoc.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CAuxSite.h"
#include "console/site/CAuxiliaryBttn.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CMapIcon.h"
#include "console/site/CPTZCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CSiteList.h"
#include "console/site/CUserSetup.h"
#include "console/site/CVorn.h"
#include "console/site/DataFileLayout.h"
#include "platform/archive/ArchiveLoad.h"
#include "platform/archive/MapStringToOb.h"
#include "platform/archive/MapWordToOb.h"

#include "ThreadCpuClock.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Alarm, camera and auxiliary numbers are built as plan times the count per plan plus an index,
// then cut to 16 bits. The largest now are 1,999 * 10 + 9 = 19,999 for alarms and for cameras with
// domes, and 7,999 for auxiliary sites. With ten a plan, more than 6,553 plans would pass 65,535;
// numbers would wrap and later sites would replace earlier ones in the maps.
constexpr int kPlans = 2000;
constexpr int kAlarmsPerPlan = 10;
constexpr int kCamerasPerPlan = 8;
constexpr int kDomesPerPlan = 2;
constexpr int kAuxPerPlan = 4;
constexpr int kUsers = 2000;
// Each of the 2,000 users gets this many entries, 800,000 string pairs in all, so this count
// weighs heavily on the file's size and on the decoding time.
constexpr int kCameraGrantsPerUser = 400;

std::string Name(const char* prefix, int n) {
    return prefix + std::to_string(n);
}

// One template serves the alarm, recorder, camera, auxiliary and link classes because their
// constructors take the same arguments in the same order. The title is made from the number, and
// the caller takes ownership of the object.
template <class T>
T* MakeSite(const char* kind, int x, int y, uint16_t icon, uint16_t number, const std::string& map,
            uint8_t type) {
    return new T(CPoint(x, y), kind, icon, number, map, "", Name("Title ", number), 0, 0, type);
}

// Buttons are keyed 0 to count - 1, each with one word set at its key plus one. They are not put
// in m_owned: the site holding the map deletes them, so adding them there would delete them twice.
void AddButtons(CMapWordToOb& buttons, int count) {
    for (int k = 0; k < count; ++k) {
        auto* button = new CAuxiliaryBttn(CPoint(0, 0), Name("Button ", k), 0, uint16_t(k));
        button->SetWord(uint16_t(k + 1), 0);
        buttons.SetAt(uint16_t(k), button);
    }
}

// The collections of the synthetic file, in file order, with the objects they hold.
struct SyntheticSite {
    CMapWordToOb m_AlarmSites;
    // This map, the monitor screen and the switchers stay empty, yet they are still written,
    // because the readers expect every collection in its place.
    CMapWordToOb m_OffMapAlarms;
    CMapStringToOb m_Plans;
    CMapWordToOb m_Cameras;
    CMapWordToOb m_AuxSites;
    CSiteList m_MonitorScreen;
    CMapWordToOb m_Switchers;
    CMapStringToOb m_Users;
    // The one list that owns. A site is also reachable through its plan's list and mostly through
    // a number map, so deleting through those would meet the same object more than once.
    std::vector<CObject*> m_owned;

    SyntheticSite() {
        for (int p = 0; p < kPlans; ++p) {
            const std::string map = Name("Map ", p);
            auto* plan = new CPlan(CPoint(0, 0), map + ".bmp", 0, 0, map, "", "", 0, 0, 13);
            m_Plans.SetAt(map, plan);
            m_owned.push_back(plan);
            // Each site of a plan goes through here, which puts it on the map and in the list of
            // owned objects together. A site created without this call would be leaked unless it
            // were added to m_owned by hand.
            auto place = [&](CSite* site) {
                plan->m_SiteList.AddTail(site);
                m_owned.push_back(site);
            };
            for (int i = 0; i < kAlarmsPerPlan; ++i) {
                // Numbers run on from plan to plan, so they are unique in the whole site: alarm 4
                // of plan 3 is 34.
                const auto number = uint16_t(p * kAlarmsPerPlan + i);
                auto* alarm = MakeSite<CAlarmSite>("Alarm", i * 30, 40, 49, number, map, 14);
                for (int w = 0; w < 16; ++w) {
                    alarm->SetWord(uint16_t(w), w);
                }
                m_AlarmSites.SetAt(number, alarm);
                place(alarm);
            }
            // The recorder is made before the cameras because they point to it. It has no map of
            // its own and is reached through the plan's list and the cameras' pointers.
            auto* recorder = MakeSite<CVorn>("Vorn", 10, 10, 79, uint16_t(p), map, 2);
            // The remainder keeps the last part of the address between 0 and 249, so plans 0 and
            // 250 share one address.
            recorder->SetString3("192.168.0." + std::to_string(p % 250));
            place(recorder);
            // Fixed cameras and domes share one run of ten numbers a plan: indexes 0 to 7 are
            // fixed, 8 and 9 are domes. In plan 3 the domes are 38 and 39.
            for (int i = 0; i < kCamerasPerPlan + kDomesPerPlan; ++i) {
                const auto number = uint16_t(p * (kCamerasPerPlan + kDomesPerPlan) + i);
                CBaseCameraSite* camera = nullptr;
                if (i < kCamerasPerPlan) {
                    camera =
                        MakeSite<CFixedCmraSite>("Fixed Camera", i * 30, 80, 1, number, map, 5);
                } else {
                    auto* dome =
                        MakeSite<CPTZCmraSite>("PTZ Camera", i * 30, 80, 38, number, map, 9);
                    // The words and buttons are filled through the dome's own type, before the
                    // pointer is narrowed to the camera base for the steps both kinds share.
                    dome->m_WordArray.Add(1);
                    dome->m_WordArray.Add(2);
                    AddButtons(dome->m_Buttons, 9);
                    camera = dome;
                }
                // The link is set both as a pointer and as the recorder's number, which is the
                // plan's index. Inputs count from one, so index 0 is input 1 and the last dome is
                // input 10.
                camera->m_pRecorder = recorder;
                camera->m_nRecorder = p;
                camera->m_nRecorderInput = i + 1;
                m_Cameras.SetAt(number, camera);
                place(camera);
            }
            for (int i = 0; i < kAuxPerPlan; ++i) {
                const auto number = uint16_t(p * kAuxPerPlan + i);
                auto* aux = MakeSite<CAuxSite>("Auxiliary", i * 30, 120, 61, number, map, 12);
                aux->SetWord(0x0105, 1);
                AddButtons(aux->m_Buttons, 3);
                m_AuxSites.SetAt(number, aux);
                place(aux);
            }
            // Link numbers repeat as 0 to 2 on every plan, which does no harm because links are
            // kept in no map keyed by number.
            for (int i = 0; i < 3; ++i) {
                auto* link = MakeSite<CMapIcon>("Map Link", i * 30, 160, 85, uint16_t(i), map, 3);
                // Each plan links to the next three, wrapping at the end: plan 1,999 links to maps
                // 0, 1 and 2, so every link names a map that exists.
                link->SetString3(Name("Map ", (p + i + 1) % kPlans));
                place(link);
            }
        }
        for (int u = 0; u < kUsers; ++u) {
            auto* user = new CUserSetup(CPoint(0, 0), Name("user", u), 0, 0, Name("Full Name ", u),
                                        "", "", 0, 0, 15);
            user->m_Rights.SetAt("Program Button", "0");
            user->m_Rights.SetAt("Shunt Alarms", "5");
            for (int c = 0; c < kCameraGrantsPerUser; ++c) {
                user->m_Cameras.SetAt(std::to_string(c), "");
            }
            user->m_Maps.SetAt(Name("Map ", u % kPlans), "");
            // The key is read back from the user object instead of being built again, so the map's
            // key and the object's own string cannot differ.
            m_Users.SetAt(user->GetString2(), user);
            m_owned.push_back(user);
        }
    }

    ~SyntheticSite() {
        for (CObject* object : m_owned) {
            delete object; // cameras' and auxiliary sites' buttons go with them
        }
    }

    // The order of these calls is the file format. The decoding and clearing runs read in the same
    // order, so a change here must be made there too.
    void SerializeIconic(CArchive& ar) {
        m_AlarmSites.Serialize(ar);
        m_OffMapAlarms.Serialize(ar);
        m_Plans.Serialize(ar);
        m_Cameras.Serialize(ar);
        m_AuxSites.Serialize(ar);
        m_MonitorScreen.Serialize(ar);
        m_Switchers.Serialize(ar);
    }

    // Users come last, after the iconic part. The document's files hold the two parts separately,
    // which is why the iconic part has its own method.
    void Serialize(CArchive& ar) {
        SerializeIconic(ar);
        m_Users.Serialize(ar);
    }
};

void WriteBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Aborts when storing fails, since no run could measure anything without the file.
std::vector<std::byte> Store(const std::function<void(CArchive&)>& body) {
    auto bytes = StoreArchive(body);
    if (!bytes.ok()) {
        std::fprintf(stderr, "archive_bench: %s\n", bytes.error().message.c_str());
        std::abort();
    }
    return std::move(bytes).value();
}

// The file, written once for the whole run and removed at exit.
class SyntheticFile {
public:
    // The random suffix keeps runs started side by side out of each other's folder. The object
    // tree lives only as long as this constructor; afterwards just the files remain, so its memory
    // does not weigh on the runs.
    SyntheticFile() {
        m_folder = std::filesystem::temp_directory_path() /
                   ("archive_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(m_folder);
        m_path = m_folder / "site.bin";
        auto site = std::make_unique<SyntheticSite>();
        const std::vector<std::byte> bytes = Store([&](CArchive& ar) { site->Serialize(ar); });
        WriteBytes(m_path, bytes);
        m_size = bytes.size();
        WriteBytes(m_folder / "kor.1st", Store([&](CArchive& ar) { site->m_Users.Serialize(ar); }));
        WriteBytes(m_folder / "kor.2nd", Store([&](CArchive& ar) { site->SerializeIconic(ar); }));
        // Two zero bytes stand for the count of each empty collection, 7 * 2 = 14.
        WriteBytes(m_folder / "kor.3rd", std::vector<std::byte>(14)); // seven empty collections
    }
    ~SyntheticFile() {
        // The overload with an error code is used because an exception leaving a destructor would
        // end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // The same site as the document's three data files.
    std::string DataFile(const char* name) const { return (m_folder / name).string(); }

    const std::filesystem::path& Path() const { return m_path; }
    size_t Size() const { return m_size; }

    std::vector<std::byte> ReadBytes() const {
        std::ifstream in(m_path, std::ios::binary);
        std::vector<char> content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        std::vector<std::byte> bytes(content.size());
        std::memcpy(bytes.data(), content.data(), content.size());
        return bytes;
    }

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_path;
    size_t m_size = 0;
};

// Built on the first call and kept until exit. Each benchmark calls this before its loop, so the
// cost of writing the site falls outside the timing.
const SyntheticFile& File() {
    static const SyntheticFile file;
    return file;
}

// Reading the file's bytes from the page cache once: the yardstick of the decoding and of the
// whole open ("x_page_cache_read", the target 40 or less for decoding), taken once after each
// of their runs, all in the thread's CPU time; the ratio is the median run over the median read.
double PageCacheReadSeconds() {
    const SyntheticFile& file = File();
    // The buffer is allocated and zeroed before the clock starts, so only opening the stream and
    // reading are counted.
    std::vector<std::byte> bytes(file.Size());
    const double start = benchtool::ThreadCpuSeconds();
    std::ifstream in(file.Path(), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
    return benchtool::ThreadCpuSeconds() - start;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3 and 10 give 2.5.
// No values give 0.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

constexpr const char* kReadMethod = "yardstick: the file's bytes read from the page cache once "
                                    "after each run; median run over median read, thread CPU time";

void BM_ReadFileBytes(benchmark::State& state) {
    const SyntheticFile& file = File();
    for (auto _ : state) {
        std::ifstream in(file.Path(), std::ios::binary);
        std::vector<std::byte> bytes(file.Size());
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.Size()));
    state.counters["file_bytes"] = static_cast<double>(file.Size());
}

void BM_DecodeArchive(benchmark::State& state) {
    const std::vector<std::byte> bytes = File().ReadBytes();
    size_t objects = 0;
    std::vector<double> decodes, reads;
    for (auto _ : state) {
        const double start = benchtool::ThreadCpuSeconds();
        // Declared inside the loop so that every decode fills empty collections.
        CMapWordToOb alarms, offMap, cameras, auxSites, switchers;
        CMapStringToOb plans, users;
        CSiteList monitorScreen;
        std::vector<CObject*> loaded;
        auto result = LoadArchive(bytes, [&](CArchive& ar) {
            alarms.Serialize(ar);
            offMap.Serialize(ar);
            plans.Serialize(ar);
            cameras.Serialize(ar);
            auxSites.Serialize(ar);
            monitorScreen.Serialize(ar);
            switchers.Serialize(ar);
            users.Serialize(ar);
            loaded = ar.LoadedObjects();
        });
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            break;
        }
        // The sample is taken before the timer is paused, which keeps the freeing and the
        // yardstick read out of it.
        decodes.push_back(benchtool::ThreadCpuSeconds() - start);
        state.PauseTiming();
        reads.push_back(PageCacheReadSeconds());
        objects = loaded.size();
        // Two passes are needed. The loaded list also holds objects owned by others, such as a
        // dome's buttons, so every owner must first let go of them; otherwise deleting the dome
        // and then the list's entry would free a button twice.
        for (CObject* object : loaded) {
            object->ForgetOwnedObjects();
        }
        for (CObject* object : loaded) {
            delete object;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["objects"] = static_cast<double>(objects);
    state.SetLabel(kReadMethod);
    state.counters["decode_cpu_ms"] = Median(decodes) * 1e3;
    state.counters["read_cpu_ms"] = Median(reads) * 1e3;
    state.counters["x_page_cache_read"] = Median(decodes) / Median(reads);
}

void BM_ClearDocument(benchmark::State& state) {
    const std::vector<std::byte> bytes = File().ReadBytes();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh document is filled while the timer is paused, since clearing uses up the site
        // and each run needs a full one.
        CLocatorDoc doc;
        auto result = LoadArchive(bytes, [&](CArchive& ar) {
            doc.m_AlarmSites.Serialize(ar);
            doc.m_OffMapAlarms.Serialize(ar);
            doc.m_Plans.Serialize(ar);
            doc.m_Cameras.Serialize(ar);
            doc.m_AuxSites.Serialize(ar);
            doc.m_MonitorScreen.Serialize(ar);
            doc.m_Switchers.Serialize(ar);
            doc.m_Users.Serialize(ar);
        });
        if (!result) {
            state.SkipWithError(result.error().message.c_str());
            break;
        }
        // Brings the plan arrays and the cameras' recorder links up to date after the bare decode,
        // so the clearing works on a linked site.
        doc.RebuildPlanArrays();
        doc.RelinkCameras();
        state.ResumeTiming();
        doc.DeleteContents();
    }
}

void BM_OpenDocument(benchmark::State& state) {
    const SyntheticFile& file = File();
    CLocatorDoc doc;
    // All three paths must be set before the open, which is passed only the second: users in the
    // first file, the iconic part in the second, empty collections in the third.
    doc.m_strUserFile = file.DataFile("kor.1st");
    doc.m_strDataFile = file.DataFile("kor.2nd");
    doc.m_str3rdFile = file.DataFile("kor.3rd");
    std::vector<double> opens, reads;
    for (auto _ : state) {
        state.PauseTiming();
        // The same document is used for every run, so the previous site is cleared with the timer
        // paused; the first time there is nothing to clear.
        doc.DeleteContents();
        reads.push_back(PageCacheReadSeconds());
        state.ResumeTiming();
        const double start = benchtool::ThreadCpuSeconds();
        // A repair counts as a failure too, so a site the document had to mend is not measured as
        // a normal open.
        if (!doc.OnOpenDocument(doc.m_strDataFile) || !doc.Repairs().empty()) {
            state.SkipWithError("the site did not open whole");
            break;
        }
        opens.push_back(benchtool::ThreadCpuSeconds() - start);
    }
    state.SetLabel(kReadMethod);
    // Read from the last open; a whole site gives 2,000 * 10 = 20,000.
    state.counters["cameras"] = static_cast<double>(doc.m_Cameras.GetCount());
    state.counters["x_page_cache_read"] = Median(opens) / Median(reads);
}

// No iteration count is fixed, so the library picks one for each run from the time measured.
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

} // namespace
