/*
 * Keeps the fake card variables out of a test until it asks for them, and turns report lines into
 * pairs that compare easily.
 */
#include "CardprobeTestSupport.h"

#include <cstdlib>

namespace cardprobe::test {

void CardprobeTest::SetUp() {
    CardTest::SetUp();
    for (const char* variable : kFakeVariables) {
        ::unsetenv(variable);
    }
}

void CardprobeTest::UseFakes(const std::vector<FakeCard>& fakes) {
    // Destroys the earlier settings first, so no old destructor runs after a new setting.
    m_fakes.clear();
    for (const FakeCard& fake : fakes) {
        m_fakes.push_back(
            std::make_unique<mor::capture::test::ScopedEnv>(fake.variable, fake.value));
    }
}

Lines AsPairs(const std::vector<ReportLine>& lines) {
    Lines pairs;
    for (const ReportLine& line : lines) {
        pairs.emplace_back(line.text, line.y);
    }
    return pairs;
}

} // namespace cardprobe::test
