// Fuzz entry point for the mobile units' actions file as the settings window reads and writes
// it, without the window: any bytes as the file. The actions are the file's lines; written
// back (as OK writes the window's list) each ends in carriage return and line feed, and the
// written file reads back as the same actions.
#include "fuzz/ActionLines.h"
#include "fuzz/FuzzChecks.h"
#include "readerctl/calls/ActionsFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> actions;
    fuzzcheck::NoException([&] { actions = ParseActions(text); });
    fuzzcheck::RequireLinesOf(text, actions);

    const std::string written = ActionsFileText(actions);
    size_t at = 0;
    for (const std::string& action : actions) {
        Require(written.compare(at, action.size(), action) == 0 &&
                    written.compare(at + action.size(), 2, "\r\n") == 0,
                "the file written is not the actions, each on a line of its own");
        at += action.size() + 2;
    }
    Require(at == written.size(), "the file written holds more than the actions");
    Require(ParseActions(written) == actions, "the actions written read back otherwise");
    return 0;
}
