// Fuzz entry point for the mobile-unit settings window's actions file: any bytes as the file the
// window lists when it opens. The list holds the file's lines (ended by a carriage return, with
// or without a line feed behind it), each as it stands; OK writes them back as the file, and the
// window opened again lists the same actions.
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"
#include "platform/vb/VbTextFile.h"
#include "readerctl/calls/frmRQSetup.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

std::vector<std::string> Listed(ControlSettings& settings, bool ok) {
    frmRQSetup window(settings);
    window.Show();
    Require(window.Loaded(), "the window did not open");
    std::vector<std::string> actions = window.Actions();
    if (ok) {
        window.ClickOK();
    } else {
        window.ClickCancel();
    }
    return actions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::QtForms forms("rq-actions");
    const auto folder = forms.root() / "c" / "data";
    std::filesystem::create_directories(folder);
    const auto file = folder / "actions.txt";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    ControlSettings settings;
    settings.DataFolder = "c:\\data";
    const std::vector<std::string> first = Listed(settings, true);
    Require(first == mor::vb::SplitLines(text), "the list is not the file's lines");
    std::string written;
    for (const std::string& action : first) {
        written += action + "\r\n";
    }
    std::ifstream in(file, std::ios::binary);
    Require(std::string(std::istreambuf_iterator<char>(in), {}) == written,
            "OK wrote another file than the list");
    Require(Listed(settings, false) == first, "the actions written read back otherwise");
    return 0;
}
