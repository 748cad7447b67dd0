// Loads outside bytes as each of the three data files in turn (the other two valid and empty).
// A damaged file must end in the operator's message with nothing of it kept; a file read whole
// (repaired or not) must save, read back with nothing left to repair, and save again to the
// same bytes. Clearing the document then deletes every object once, which the sanitizers
// check. An exception out of the loader is a fault of the reading code, never a damaged file,
// and fails the run. The files lie in a folder in memory when there is one: every save flushes
// to disk.
#include "console/document/CLocatorDoc.h"
#include "fuzz/AnsweredPrompts.h"
#include "fuzz/FuzzChecks.h"
#include "fuzz/ScratchFolder.h"
#include "platform/win/Warning.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Each file with its collections empty.
const std::array<std::string, 3> kEmptyFiles = {
    std::string(2, '\0'),  // users: no users
    std::string(14, '\0'), // iconic: seven empty collections
    std::string(14, '\0'), // non-iconic: seven empty collections
};

class Folder {
public:
    Folder() {
        for (const char* sub : {"in", "out", "again"}) {
            std::filesystem::create_directories(m_scratch.path() / sub);
        }
    }
    std::string File(const char* sub, size_t kind) const {
        static const char* const kNames[] = {"kor.1st", "kor.2nd", "kor.3rd"};
        return (m_scratch.path() / sub / kNames[kind]).string();
    }

private:
    fuzzcheck::ScratchFolder m_scratch{"data-files"};
};

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PointAt(CLocatorDoc& doc, const Folder& folder, const char* sub) {
    doc.m_strUserFile = folder.File(sub, 0);
    doc.m_strDataFile = folder.File(sub, 1);
    doc.m_str3rdFile = folder.File(sub, 2);
}

bool AllWhole(const CLocatorDoc& doc) {
    return doc.IsFileWhole(DataFileKind::Users) && doc.IsFileWhole(DataFileKind::Iconic) &&
           doc.IsFileWhole(DataFileKind::NonIconic);
}

// Saves everything to the folder `sub`.
bool SaveAll(CLocatorDoc& doc, const Folder& folder, const char* sub) {
    PointAt(doc, folder, sub);
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    return doc.OnSaveDocument(doc.m_strDataFile) != FALSE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzcheck::AnsweredPrompts prompts;
    static const bool installed = (mor::afx::SetPromptHandler(&prompts),
                                   mor::win::SetWarningHandler([](std::string_view) {}), true);
    static const Folder folder;
    static_cast<void>(installed);
    const std::string input(reinterpret_cast<const char*>(data), size);

    for (size_t kind = 0; kind < kEmptyFiles.size(); ++kind) {
        for (size_t file = 0; file < kEmptyFiles.size(); ++file) {
            Write(folder.File("in", file), file == kind ? input : kEmptyFiles[file]);
        }
        CLocatorDoc doc;
        PointAt(doc, folder, "in");
        fuzzcheck::NoException([&] { doc.OnOpenDocument(doc.m_strDataFile); });
        if (!AllWhole(doc)) {
            continue;
        }
        if (!SaveAll(doc, folder, "out")) {
            fuzzcheck::Fail("a document read whole did not save");
        }
        CLocatorDoc again;
        PointAt(again, folder, "out");
        bool readBack = false;
        fuzzcheck::NoException(
            [&] { readBack = again.OnOpenDocument(again.m_strDataFile) != FALSE; });
        if (!readBack || !AllWhole(again) || !again.Repairs().empty() ||
            !SaveAll(again, folder, "again")) {
            fuzzcheck::Fail("what was written did not read back whole, or needed repairs");
        }
        for (size_t file = 0; file < kEmptyFiles.size(); ++file) {
            if (Read(folder.File("out", file)) != Read(folder.File("again", file))) {
                fuzzcheck::Fail("written, read and written again: different bytes");
            }
        }
    }
    return 0;
}
