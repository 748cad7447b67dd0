// The places where the programs take a native path, each given an accented name (it works, under
// its UTF-8 name) and one the system's 1252 text cannot hold (refused, naming the path as it
// lies on disk and the character, and nothing is made or left behind).
#include "com/ComTestFolder.h"
#include "platform/win/FileIo.h"
#include "support/ProgramRunner.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace mor::com::test {
namespace {

namespace fs = std::filesystem;

struct Entry {
    const char* what;
    std::string folder;  // made first, as the file system names it
    std::string file;    // in it
    std::string refused; // the character named, "U+XXXX"; empty: it works
};

const Entry kEntries[] = {
    {"an accented folder and file", "jos\u00E9", "caf\u00E9 \u20AC.rqb", ""},
    {"a decomposed folder, as macOS names it", "cafe\u0301", "a.rqb", ""},
    {"a file beyond 1252", "plain", "\u03A9mega.rqb", "U+03A9"},
    {"a folder beyond 1252", "\u0414\u043E\u043C", "a.rqb", "U+0414"},
    {"CJK", "plain", "\u65E5\u672C.rqb", "U+65E5"},
};

class NativePathEntries : public ComTestFolder {
protected:
    std::string Output(const fs::path& file) {
        return win::ReadFileIfExists(file).value().value_or("");
    }
};

// sample-recording --rqb FILE: the database is made under FILE's own name, or refused before
// anything is made.
TEST_F(NativePathEntries, SampleRecordingRqb) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.what);
        const fs::path folder = m_folder / "rqb" / e.folder;
        fs::create_directories(folder);
        const fs::path file = folder / e.file;
        const fs::path output = m_folder / "rqb.txt";
        const int code =
            programrunner::RunProgram(MOR_SAMPLE_RECORDING, {"--rqb", file.string()}, output);
        const std::string printed = Output(output);
        if (e.refused.empty()) {
            EXPECT_EQ(code, 0) << printed;
            EXPECT_EQ(NamesOnDisk(folder), std::vector<std::string>{e.file});
        } else {
            EXPECT_NE(code, 0) << printed;
            EXPECT_NE(printed.find(file.string() + ": "), std::string::npos) << printed;
            EXPECT_NE(printed.find(e.refused), std::string::npos) << printed;
            EXPECT_EQ(NamesOnDisk(folder), std::vector<std::string>{}) << "nothing left";
        }
        fs::remove_all(m_folder / "rqb");
    }
}

// sample-recording --rqb FILE in an earlier build's folder, named in 1252, beside its UTF-8
// twin: the database is made in the folder named, under the drive root or elsewhere, and the
// twin is left as it was.
TEST_F(NativePathEntries, SampleRecordingRqbIntoAFolderBesideItsTwin) {
    for (const fs::path& parent : {m_folder / "drives" / "c" / "rqb", m_folder / "rqb"}) {
        SCOPED_TRACE(parent.string());
        const fs::path earlier = parent / "caf\xE9";
        const fs::path twin = parent / "caf\xC3\xA9";
        fs::create_directories(earlier);
        fs::create_directories(twin);
        const fs::path output = m_folder / "rqb.txt";
        const int code =
            programrunner::RunProgram(MOR_SAMPLE_RECORDING, {"--rqb", (earlier / "a.rqb").string()},
                                      output, programrunner::StandardError::WithOutput,
                                      {"MOR_DRIVE_ROOT=" + (m_folder / "drives").string()});
        EXPECT_EQ(code, 0) << Output(output);
        EXPECT_EQ(NamesOnDisk(earlier), std::vector<std::string>{"a.rqb"});
        EXPECT_EQ(NamesOnDisk(twin), std::vector<std::string>{});
        fs::remove_all(parent);
    }
}

// control-host: the container hands the control a native path (OpenFile) of a recording that
// sample-recording --folder made there: it opens, or the control refuses it naming the
// character, and the folder holds what it held.
TEST_F(NativePathEntries, TheControlsOpenFile) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.what);
        // The recording lies in a folder named as the entry's file is.
        const fs::path folder =
            m_folder / "open" / e.folder / fs::path(e.file).replace_extension().string();
        const fs::path output = m_folder / "open.txt";
        ASSERT_EQ(
            programrunner::RunProgram(MOR_SAMPLE_RECORDING, {"--folder", folder.string()}, output),
            0)
            << Output(output);
        const std::vector<std::string> made = NamesOnDisk(folder);
        const fs::path raw = folder / "sample.raw";
        const fs::path script = m_folder / "open-script.txt";
        ASSERT_TRUE(win::WriteFileAtomically(
                        script, "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} "
                                "Trevicon.Vidmora Trevicon.dll\ncreate v Trevicon.Vidmora\n"
                                "answer box OK\ncall v OpenFile \"" +
                                    raw.string() + "\"\n")
                        .ok());
        (void)programrunner::RunProgram(
            MOR_CONTROL_HOST_PROGRAM,
            {"--registry", (m_folder / "open-registry.txt").string(), script.string()}, output,
            programrunner::StandardError::WithOutput,
            {"MOR_CONTROL_LIBRARY_DIR=" + std::string(TREVICON_LIBRARY_DIR),
             "MOR_DRIVE_ROOT=" + (m_folder / "drives").string()});
        const std::string printed = Output(output);
        // The host echoes the call as the control took it: a decomposed name composed.
        if (e.refused.empty()) {
            EXPECT_NE(printed.find("/sample.raw\") = 0\n"), std::string::npos) << printed;
        } else {
            const std::string call = "v.OpenFile(\"" + raw.string() + "\")";
            EXPECT_NE(printed.find(call + ": error "), std::string::npos) << printed;
            EXPECT_NE(printed.find(e.refused), std::string::npos) << printed;
            EXPECT_EQ(printed.find(call + " = "), std::string::npos) << printed;
        }
        EXPECT_EQ(NamesOnDisk(folder), made);
        fs::remove_all(m_folder / "open");
    }
}

} // namespace
} // namespace mor::com::test
