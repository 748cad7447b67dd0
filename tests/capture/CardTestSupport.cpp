#include "CardTestSupport.h"

#include "platform/base/ByteReader.h"
#include "platform/capture/CardLibrary.h"
#include "platform/capture/FlashPoint.h"
#include "platform/win/RegistryStore.h"

#include <cstdlib>
#include <ostream>

namespace mor::capture::test {

namespace {

constexpr const char* kKey = "Morvest - Simulated Capture Card";

struct ProbeCalls {
    CardLibrary library;
    FPV_LocateFn locate = nullptr;
    FPV_InitFn init = nullptr;
    FPV_CleanupFn cleanup = nullptr;
};

// A library that does not load, or lacks an entry point, is no card.
template <class QueryFn>
bool OpenProbe(std::string_view name, const char* queryName, ProbeCalls& calls, QueryFn& query) {
    Result<CardLibrary> library = CardLibrary::Load(name);
    if (!library) {
        return false;
    }
    calls.library = std::move(library.value());
    auto locate = calls.library.GetProc<FPV_LocateFn>("FPV_Locate");
    auto init = calls.library.GetProc<FPV_InitFn>("FPV_Init");
    auto found = calls.library.GetProc<QueryFn>(queryName);
    auto cleanup = calls.library.GetProc<FPV_CleanupFn>("FPV_Cleanup");
    if (!locate || !init || !found || !cleanup) {
        return false;
    }
    calls.locate = locate.value();
    calls.init = init.value();
    query = found.value();
    calls.cleanup = cleanup.value();
    return true;
}

} // namespace

void CardTest::SetUp() {
    ::unsetenv("MOR_CARD_LIBRARY_DIR");
    std::string pattern = (std::filesystem::temp_directory_path() / "mor-capture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    UseFreshRegistry();
}

void CardTest::TearDown() {
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void CardTest::UseFreshRegistry() {
    win::RegistryStore::SetInstancePath(m_folder /
                                        ("registry-" + std::to_string(++m_storeCount) + ".txt"));
}

void CardTest::SetCard(const char* present, const char* model3D, const char* modelVga) {
    win::RegistryStore& store = win::RegistryStore::Instance();
    if (present != nullptr) {
        ASSERT_TRUE(store.WriteString(kKey, "Card", "Present", present).ok());
    }
    if (model3D != nullptr) {
        ASSERT_TRUE(store.WriteString(kKey, "Card", "Model3D", model3D).ok());
    }
    if (modelVga != nullptr) {
        ASSERT_TRUE(store.WriteString(kKey, "Card", "ModelVga", modelVga).ok());
    }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_old = old;
        m_hadOld = true;
    }
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_hadOld) {
        ::setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        ::unsetenv(m_name.c_str());
    }
}

void PrintTo(const ProbeOutcome& outcome, std::ostream* out) {
    *out << "{result " << outcome.result << ", slot " << outcome.slot << "}";
}

ProbeOutcome ProbeFlashPoint3DCard(std::string_view library) {
    ProbeCalls calls;
    FPV_GetMiscParmFn getMiscParm = nullptr;
    if (!OpenProbe(library, "FPV_GetMiscParm", calls, getMiscParm) || calls.locate() != 0) {
        return {};
    }
    calls.init();
    int32_t model = -1;
    getMiscParm(46, &model);
    calls.cleanup();
    // Report slots 8 to 10: Plus, Lite, Pro.
    return {0, model >= 0 && model <= 2 ? 8 + model : -1};
}

ProbeOutcome ProbeFlashPointVgaCard(std::string_view library) {
    ProbeCalls calls;
    FPV_GetVersionInfoFn getVersionInfo = nullptr;
    if (!OpenProbe(library, "FPV_GetVersionInfo", calls, getVersionInfo) || calls.locate() != 0) {
        return {};
    }
    calls.init();
    FPV_VersionInfo info{};
    getVersionInfo(&info);
    calls.cleanup();

    ByteReader reader(info.bytes, sizeof info.bytes);
    reader.skip(6, "start");
    const uint16_t bus = reader.u16le("bus");
    const uint16_t memory = reader.u16le("memory");
    reader.skip(6, "reserved");
    const uint32_t flags = reader.u32le("flags");
    reader.skip(8, "reserved");
    const uint16_t variant = reader.u16le("variant");
    EXPECT_TRUE(reader.ok()) << reader.error();

    // The models in the probe's order of tests; report slots 0 to 4.
    const bool lite = (flags & 0x20) != 0;
    const bool pci = (flags & 0x02) != 0;
    int slot = -1;
    if (bus == 0) {
        slot = 0;
    } else if (!lite && !pci && memory == 0x800) {
        slot = 1;
    } else if (lite && pci && variant != 2) {
        slot = 2;
    } else if (!lite && !pci && memory == 0x1000) {
        slot = 3;
    } else if (!lite && pci) {
        slot = 4;
    }
    return {0, slot};
}

} // namespace mor::capture::test
