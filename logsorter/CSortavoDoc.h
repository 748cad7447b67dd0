#pragma once
// One open log: the reader that lists its lines, the filter applied to them, and Save As of the
// listed lines. The document is never modified, so closing it never asks to save.

#include "logsorter/CLogReader.h"
#include "logsorter/LogFilter.h"
#include "platform/afx/Document.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace mor::logsorter {

class CFilterSheet;
class CSortavoView;

inline constexpr UINT ID_FILTER = 32777;
inline constexpr const char* kLoadingMessage = "Loading File - Please Wait ...";
inline constexpr const char* kFilteringMessage = "Filtering - Please Wait ...";
inline constexpr const char* kReadyMessage = "Ready";
inline constexpr const char* kShownFileMessage =
    "This file is the one shown; it cannot be saved over itself. Choose another name.";

// The dividers of the application's profile.
Dividers ProfileDividers();

class CSortavoDoc : public CDocument {
public:
    CSortavoDoc();
    ~CSortavoDoc() override;

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const std::string& path) override;
    // Writes the listed lines to `path`, then shows that file unfiltered. The shown file itself
    // is refused (same device and inode), and the new file replaces any old one whole.
    BOOL OnSaveDocument(const std::string& path) override;
    void DeleteContents() override;
    BOOL IsModified() override { return FALSE; }
    // The log named on the command line, as this machine names it: a path of this machine is
    // taken at its bytes, never looked up again; a Windows path ("c:\korvan32\logfile.txt"),
    // typed in the terminal's UTF-8, is mapped under the drive root once.
    static Result<std::filesystem::path> NativePathOfArgument(const std::string& argument);

    // One filter application with the sheet's values: the word filter, the range, then a
    // pass over the whole file or the current list.
    void ApplyFilter(const FilterSettings& settings);
    // Ctrl+F: the filter sheet; OK applies it.
    void OnFilter();
    // Save As: asks a file name, then OnSaveDocument.
    void OnFileSaveAs();

    CLogReader& Reader() { return m_reader; }
    CSortavoView* FindView() const;
    CFilterSheet& FilterSheet() { return *m_pFilterSheet; }

private:
    // Opens `path` in the reader and lists every non-empty line in the view; an error says why
    // the file cannot be read.
    Result<void> LoadFile(const std::string& path);
    void ShowStatus(const char* text);

    CLogReader m_reader;
    std::unique_ptr<CFilterSheet> m_pFilterSheet;
};

} // namespace mor::logsorter
