/*
 * Gives each capture test its own folder, registry store and card setting, and turns probe results
 * into slot numbers that tests can compare. SetUp makes the folder and the first store; SetCard
 * then writes to whichever store UseFreshRegistry chose last, so it must come after that call.
 * TearDown deletes the folder with its stores.
 */
#include "CardTestSupport.h"

#include "platform/capture/FlashPointProbe.h"
#include "platform/win/RegistryStore.h"

#include <cstdlib>
#include <ostream>

namespace mor::capture::test {

namespace {

constexpr const char* kKey = "Morvest - Simulated Capture Card";

} // namespace

void CardTest::SetUp() {
    ::unsetenv("MOR_CARD_LIBRARY_DIR");
    // mkdtemp replaces the XXXXXX in place, which is why it needs a writable string and why
    // m_folder is set after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "mor-capture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    UseFreshRegistry();
}

void CardTest::TearDown() {
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

void CardTest::UseFreshRegistry() {
    // The count goes up before use, so SetUp's store is registry-1.txt and the next call starts on
    // registry-2.txt.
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
    // The old value is copied before setenv, which may invalidate getenv's pointer. m_hadOld tells
    // a variable that was set but empty from one that was not set.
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
    const FlashPoint3DProbe probe = ProbeFlashPoint3D(library);
    // Report slots 8 to 10: Plus, Lite, Pro.
    return {probe.result, probe.model ? 8 + static_cast<int>(*probe.model) : -1};
}

ProbeOutcome ProbeFlashPointVgaCard(std::string_view library) {
    const FlashPointVgaProbe probe = ProbeFlashPointVga(library);
    // Report slots 0 to 4, in the probe's order of tests.
    return {probe.result, probe.model ? static_cast<int>(*probe.model) : -1};
}

} // namespace mor::capture::test
