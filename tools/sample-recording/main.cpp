// sample-recording [--folder DIR] [--seed N] [--cameras N] [--till-text TEXT]
// sample-recording --tone FILE
// sample-recording --rqb FILE [--seed N]
// Writes the sample recording: a raw recorded file and a clip with its header file; or the
// tone its blocks carry, as mu-law bytes; or a mobile unit's recording database.

#include "tools/sample-recording/SampleMobileRecording.h"
#include "tools/sample-recording/SampleRecording.h"
#include "tools/unit-sim/WireText.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The caller picks the stream: stdout when help was asked for, stderr after a wrong command line.
// The camera numbers in the text count from 1, as on the pictures, while the code counts from 0.
void PrintHelp(std::FILE* out) {
    std::fprintf(out,
                 "usage: sample-recording [--folder DIR] [--seed N] [--cameras N]\n"
                 "                        [--till-text TEXT]\n"
                 "       sample-recording --tone FILE\n"
                 "       sample-recording --rqb FILE [--seed N]\n"
                 "\n"
                 "Writes %s (a raw recorded file), %s (a clip) and %s (its header) into DIR\n"
                 "(default: the current folder). Three blocks each, of formats 0x30, 0x20 and\n"
                 "0x10; every picture shows its camera and time.\n"
                 "\n"
                 "  --folder DIR  where to write\n"
                 "  --seed N      picks the start time and the picture grain (default 1)\n"
                 "  --cameras N   cameras in every block, 1 to 16 (default 4: cameras 1-4,\n"
                 "                17-20 and 5-8 by format; more: cameras 1 to N in each)\n"
                 "  --till-text TEXT  the till's text in every till field instead of each\n"
                 "                second's sale: UTF-8 here, code page 1252 in the file\n"
                 "  --tone FILE   writes the blocks' tone (half a second, 1 kHz) to FILE as\n"
                 "                G.711 mu-law bytes at 8 kHz, a .ul file, and nothing else\n"
                 "  --rqb FILE    writes a mobile unit's recording database to FILE instead:\n"
                 "                cameras 1-4 six seconds long with the tone, two title blocks,\n"
                 "                a call record and three actions\n"
                 "  --help        this text\n",
                 samplerecording::kRawFile, samplerecording::kClipFile,
                 samplerecording::kClipHeaderFile);
}

} // namespace

// Returns 0 on success, 1 when writing failed and 2 for a wrong command line. Arguments are read
// from left to right and the recordings are written after the loop, so a mistake in a later
// argument stops the run before any of them is touched; only --tone writes inside the loop.
int main(int argc, char** argv) {
    samplerecording::Options options;
    options.folder = ".";
    std::string rqbFile;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintHelp(stdout);
            return 0;
        }
        // The count of 3 means that --tone and its file stand alone. Beside any other option it
        // matches no branch and ends in the help text with code 2.
        if (arg == "--tone" && i + 1 < argc && argc == 3) {
            std::string error;
            if (!samplerecording::WriteTone(argv[++i], error)) {
                std::fprintf(stderr, "sample-recording: %s\n", error.c_str());
                return 1;
            }
            // The index was moved on in the call above, so argv[i] is now the file name.
            std::printf("sample-recording: wrote the tone to %s\n", argv[i]);
            return 0;
        }
        // Each option with a value first checks that one follows. An option left last without its
        // value therefore falls to the final branch instead of reading past the arguments.
        if (arg == "--rqb" && i + 1 < argc) {
            rqbFile = argv[++i];
        } else if (arg == "--folder" && i + 1 < argc) {
            options.folder = argv[++i];
        } else if (arg == "--cameras" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // An unmoved end means no digits were found, and a character left over refuses input
            // such as "4x". Numbers too large for long come back as its limit and fail the range
            // test, so the cast below cannot lose anything.
            if (end == argv[i] || *end != '\0' || v < 1 ||
                v > samplerecording::kMaxCamerasPerBlock) {
                PrintHelp(stderr);
                return 2;
            }
            options.cameras = static_cast<int>(v);
        } else if (arg == "--till-text" && i + 1 < argc) {
            std::string error;
            std::optional<std::string> text = unitsim::WireText("--till-text", argv[++i], error);
            // An empty text is refused because an empty tillText already means the sale of each
            // second. In that case error holds no reason, so the message is given here.
            if (!text || text->empty()) {
                std::fprintf(stderr, "sample-recording: %s\n",
                             text ? "--till-text: the text is empty" : error.c_str());
                return 2;
            }
            options.tillText = std::move(*text);
        } else if (arg == "--seed" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(argv[++i], &end, 10);
            // Where unsigned long has 64 bits, 4294967296 is refused here; the cast below would
            // turn it into 0.
            if (end == argv[i] || *end != '\0' || v > 0xFFFFFFFFul) {
                PrintHelp(stderr);
                return 2;
            }
            options.seed = static_cast<uint32_t>(v);
        } else {
            PrintHelp(stderr);
            return 2;
        }
    }
    std::string error;
    // A database file replaces the sample recording: of the other options only the seed has an
    // effect here, whatever order they were given in.
    if (!rqbFile.empty()) {
        if (!samplerecording::WriteMobileRecording(rqbFile, options.seed, error)) {
            std::fprintf(stderr, "sample-recording: %s\n", error.c_str());
            return 1;
        }
        std::printf("sample-recording: wrote %s: %d pictures, %d sound rows\n", rqbFile.c_str(),
                    samplerecording::kMobileImageRows, samplerecording::kMobileAudioRows);
        return 0;
    }
    std::vector<samplerecording::FileWritten> written;
    // The list is filled only on success, so the lines below name files that are in place.
    if (!samplerecording::WriteSampleRecording(options, error, &written)) {
        std::fprintf(stderr, "sample-recording: %s\n", error.c_str());
        return 1;
    }
    for (const samplerecording::FileWritten& file : written) {
        // Each file in the folder it went to, as given.
        const std::string path = (options.folder / file.name).string();
        // The clip's header holds no fields of its own and carries 0, so it is named without a
        // count.
        if (file.fields > 0) {
            std::printf("sample-recording: wrote %s: %d fields\n", path.c_str(), file.fields);
        } else {
            std::printf("sample-recording: wrote %s\n", path.c_str());
        }
    }
    return 0;
}
