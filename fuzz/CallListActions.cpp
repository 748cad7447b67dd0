// Fuzz entry point for the call list's actions file as the list reads it when it loads: the
// input's first byte picks how the settings name the file (as typed by an operator: any case,
// no drive, a folder, a file not there, nothing), the rest is the file, which lies on a drive
// beside another file and a folder. The actions are the lines of the file the name leads to,
// and none when it leads nowhere; no file is changed and none made.
#include "fuzz/ActionLines.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/win/Warning.h"
#include "readerctl/calls/ActionsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using fuzzcheck::Require;
using namespace mor::readerctl;

namespace {

constexpr const char* kOtherFile = "not\r\nthese\r\n";

// Which file a name leads to.
enum class Leads { ToTheFile, ToTheOther, Nowhere };
struct Name {
    const char* text;
    Leads leads;
};
constexpr Name kNames[] = {
    {"c:\\data\\actions.txt", Leads::ToTheFile},
    {"C:\\DATA\\ACTIONS.TXT", Leads::ToTheFile},
    {"c:\\data\\..\\data\\.\\actions.txt", Leads::ToTheFile},
    {"\\data\\actions.txt", Leads::ToTheFile},
    {"c:/data/actions.txt", Leads::ToTheFile},
    {"c:\\data\\other.txt", Leads::ToTheOther},
    {"c:\\data\\missing.txt", Leads::Nowhere},
    {"c:\\data\\folder", Leads::Nowhere},
    {"c:\\data\\", Leads::Nowhere},
    {"d:\\data\\actions.txt", Leads::Nowhere},
    {"\\\\server\\share\\actions.txt", Leads::Nowhere},
    {"", Leads::Nowhere},
};

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under the drive root with its bytes.
std::map<std::filesystem::path, std::string> Drive(const std::filesystem::path& root) {
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        files[entry.path()] = entry.is_regular_file() ? Bytes(entry.path()) : "<folder>";
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::ScratchFolder drive("call-list-actions");
    static const bool ready = [] {
        setenv("MOR_DRIVE_ROOT", drive.path().c_str(), 1);
        mor::win::SetWarningHandler([](std::string_view) {});
        std::filesystem::create_directories(drive.path() / "c" / "data" / "folder");
        std::ofstream(drive.path() / "c" / "data" / "other.txt", std::ios::binary) << kOtherFile;
        return true;
    }();
    (void)ready;
    if (size == 0) {
        return 0;
    }
    const Name& name = kNames[data[0] % std::size(kNames)];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(drive.path() / "c" / "data" / "actions.txt", std::ios::binary | std::ios::trunc)
        << text;
    const auto before = Drive(drive.path());

    fuzzcheck::NoException([&] {
        const auto read = ReadActionsFile(name.text);
        Require(read.ok(), "a readable file, or none, read as an error");
        switch (name.leads) {
        case Leads::ToTheFile:
            fuzzcheck::RequireLinesOf(text, read.value());
            break;
        case Leads::ToTheOther:
            fuzzcheck::RequireLinesOf(kOtherFile, read.value());
            break;
        case Leads::Nowhere:
            Require(read.value().empty(), "actions from a file the name does not lead to");
            break;
        }
    });
    Require(Drive(drive.path()) == before, "reading the actions changed or made a file");
    return 0;
}
