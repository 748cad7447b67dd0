#pragma once
// What the cardprobe tests share: the capture tests' fixture (fresh registry, the simulated
// FlashPoint setting) with every fake card taken out, and the fakes' settings.

#include "capture/CardTestSupport.h"

#include "cardprobe/CardReport.h"

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace cardprobe::test {

// One fake card library's environment variable and the value it answers.
struct FakeCard {
    const char* variable;
    const char* value;
};

inline constexpr const char* kFakeVariables[] = {"MOR_FAKE_XPRESS", "MOR_FAKE_FBUSMX",
                                                 "MOR_FAKE_FBUS32", "MOR_FAKE_INTRIGUE",
                                                 "MOR_FAKE_LIGHTNING"};

class CardprobeTest : public mor::capture::test::CardTest {
protected:
    void SetUp() override;
    // Puts the fake cards in for the rest of the test (or until the next call).
    void UseFakes(const std::vector<FakeCard>& fakes);

private:
    std::vector<std::unique_ptr<mor::capture::test::ScopedEnv>> m_fakes;
};

// Lines as (text, y) pairs, for readable comparisons.
using Lines = std::vector<std::pair<std::string, int>>;
Lines AsPairs(const std::vector<ReportLine>& lines);

} // namespace cardprobe::test
