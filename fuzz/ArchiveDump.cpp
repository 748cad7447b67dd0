// Fuzz entry point for archive-dump's printing: any bytes read as each of the three data
// files. A dump must be plain text (UTF-8 with no control character but the line ends, whatever
// the strings of the file hold), every line indented by whole steps under a line that opens it, and
// the same bytes must print the same twice. The objects it loads are deleted once, which the
// sanitizers check. An exception out of the loader is a fault of the reading code, never a
// damaged file, and fails the run.
#include "tools/archive-dump/ArchiveDump.h"
#include "fuzz/FuzzChecks.h"
#include "platform/base/Cp1252.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

namespace {

void CheckText(std::string_view text) {
    size_t deepest = 0; // the first line opens at the left, each next at most one step deeper
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        FUZZ_CHECK(end != std::string_view::npos); // every line ends
        const std::string_view line = text.substr(start, end - start);
        FUZZ_CHECK(mor::IsValidUtf8(line));
        for (size_t i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line[i]);
            FUZZ_CHECK(c >= 0x80 || (c >= 0x20 && c != 0x7f));
            // U+0080 to U+009F, the control characters beyond ASCII.
            FUZZ_CHECK(!(c == 0xC2 && i + 1 < line.size() &&
                         static_cast<unsigned char>(line[i + 1]) < 0xA0));
        }
        const size_t indent = line.find_first_not_of(' ');
        FUZZ_CHECK(indent != std::string_view::npos && indent % 2 == 0);
        FUZZ_CHECK(indent <= deepest);
        deepest = indent + 2;
        start = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto bytes = std::as_bytes(std::span<const uint8_t>(data, size));
    for (DataFileKind kind : {DataFileKind::Users, DataFileKind::Iconic, DataFileKind::NonIconic}) {
        mor::Result<std::string> dump = mor::MakeError("not run");
        mor::Result<std::string> again = dump;
        fuzzcheck::NoException([&] {
            dump = DumpDataFile(bytes, kind);
            again = DumpDataFile(bytes, kind);
        });
        FUZZ_CHECK(dump.ok() == again.ok());
        if (!dump.ok()) {
            FUZZ_CHECK(!dump.error().message.empty() &&
                       dump.error().message == again.error().message);
            continue;
        }
        FUZZ_CHECK(dump.value() == again.value());
        CheckText(dump.value());
    }
    return 0;
}
