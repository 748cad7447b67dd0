// A warning without a handler goes to standard error, which a terminal reads as UTF-8: the
// system's 1252 text is converted on the way, the bytes 1252 leaves unassigned included.
#include "platform/win/Warning.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Warning, TheDefaultPrintsTheSystemsTextInUtf8) {
    struct Case {
        const char* name;
        std::string text; // 1252
        std::string printed;
    };
    const Case cases[] = {
        {"plain", "disk full", "warning: disk full\n"},
        {"accented folder",
         "cannot read c:\\korvan32\\s\xE9"
         "cu\\users",
         "warning: cannot read c:\\korvan32\\s\u00E9cu\\users\n"},
        {"euro and quotes",
         "\x80"
         "5 \x93"
         "Zo\xEB\x94",
         "warning: \u20AC5 \u201CZo\u00EB\u201D\n"},
        {"unassigned bytes", "\x81\x9D", "warning: \u0081\u009D\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        mor::win::ReportWarning(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
    }
}

} // namespace
