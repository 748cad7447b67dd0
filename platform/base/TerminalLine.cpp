#include "platform/base/TerminalLine.h"

#include "platform/base/Cp1252.h"

#include <string>

namespace mor {

void PrintLine(std::FILE* stream, std::string_view utf8, std::string_view cp1252) {
    // One write: lines of two threads do not interleave within a line.
    std::string line(utf8);
    line += Cp1252ToUtf8(cp1252);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

} // namespace mor
