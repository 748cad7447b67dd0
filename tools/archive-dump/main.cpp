// archive-dump [--kind 1st|2nd|3rd] FILE
// Prints the collections of a data file (users .1st, iconic .2nd, non-iconic .3rd) and every
// object in them; on a damaged file prints the reader's error and exits with 1.

#include "platform/base/TerminalLine.h"
#include "tools/archive-dump/ArchiveDump.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: archive-dump [--kind 1st|2nd|3rd] FILE\n"
    "Prints the collections of a site's data file (users .1st, iconic .2nd, non-iconic .3rd,\n"
    "told by its name or --kind) and every object in them; exits with 1 on a damaged file.\n";

int Usage() {
    std::fputs(kUsage, stderr);
    // 2 stands for a command line that cannot be used, 1 for a file that cannot be opened or read.
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // None means that --kind was not given, and the file's name decides later.
    DataFileKind kind = DataFileKind::None;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // A --kind at the very end has no value to take. It fails this test and the next one, and
        // so ends in the usage text.
        if (arg == "--kind" && i + 1 < argc) {
            kind = DataFileKindFromName(argv[++i]);
            if (kind == DataFileKind::None) {
                return Usage();
            }
        } else if (path.empty() && !arg.starts_with("--")) {
            // Only one file is taken, so a second name ends in the usage text. A name with a
            // single dash in front counts as a file.
            path = arg;
        } else {
            return Usage();
        }
    }
    if (path.empty()) {
        return Usage();
    }
    // An explicit --kind goes before the ending of the name.
    if (kind == DataFileKind::None) {
        kind = DataFileKindFromPath(path);
    }
    if (kind == DataFileKind::None) {
        std::fprintf(stderr,
                     "archive-dump: %s: give --kind, the name does not end in .1st, "
                     ".2nd or .3rd\n",
                     path.c_str());
        return 2;
    }

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "archive-dump: cannot open %s\n", path.c_str());
        return 1;
    }
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    std::vector<char> content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::fprintf(stderr, "archive-dump: cannot read %s\n", path.c_str());
        return 1;
    }
    // A view of the buffer, not a copy, so content must outlive the dump.
    const auto bytes = std::as_bytes(std::span<const char>(content));
    auto dump = DumpDataFile(bytes, kind);
    if (!dump) {
        mor::PrintLine(stderr, "archive-dump: " + path + ": ", dump.error().message);
        return 1;
    }
    // Every line of the dump already ends in a newline, so none is added.
    std::fwrite(dump.value().data(), 1, dump.value().size(), stdout);
    return 0;
}
