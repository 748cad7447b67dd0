#pragma once
// What the capture tests share: a temporary folder with its own registry store, the card
// setting written there, and the shared probes' answers as cardprobe's report slots.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace mor::capture::test {

class CardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Points the process's registry at a fresh store file in the temporary folder.
    void UseFreshRegistry();
    // Writes the "Morvest - Simulated Capture Card" setting; a null text writes nothing.
    void SetCard(const char* present, const char* model3D = nullptr,
                 const char* modelVga = nullptr);

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
    int m_storeCount = 0;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_hadOld = false;
};

// The probe's answer: 0 after a completed probe, -1 for no card; and the report slot the
// answer fills (cardprobe's numbering), -1 when it fills none.
struct ProbeOutcome {
    int result = -1;
    int slot = -1;
};

inline bool operator==(const ProbeOutcome& a, const ProbeOutcome& b) {
    return a.result == b.result && a.slot == b.slot;
}
void PrintTo(const ProbeOutcome& outcome, std::ostream* out);

// The shared probes, their models as report slots.
ProbeOutcome ProbeFlashPoint3DCard(std::string_view library = "fp3d32.dll");
ProbeOutcome ProbeFlashPointVgaCard(std::string_view library = "fpv32.dll");

} // namespace mor::capture::test
