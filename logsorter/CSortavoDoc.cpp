/*
 * Opens a log into the reader, applies the filter sheet's values to it and writes the listed lines
 * out as a new file. The reader holds the rows; the view is told a row count after a load or a
 * pass and fetches texts from the reader when it draws. Opening and saving both end in LoadFile,
 * which starts again from an empty reader. Filtering goes from the sheet through the two setup
 * steps into the reader, then makes one pass, and the order of those steps matters.
 */
#include "logsorter/CSortavoDoc.h"

#include "logsorter/CChildFrame.h"
#include "logsorter/CFilterSheet.h"
#include "logsorter/CSortavoView.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Format.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <filesystem>
#include <system_error>

namespace mor::logsorter {

// The default divider is handed in as the fallback, so a profile without an entry keeps the
// built-in one. The keys are the plain indexes "0", "1" and so on. The constructor calls this for
// its reader, so an edited profile reaches documents created afterwards, not those already open.
Dividers ProfileDividers() {
    Dividers dividers = DefaultDividers();
    CWinApp* app = AfxGetApp();
    if (!app) {
        return dividers;
    }
    for (unsigned i = 0; i < dividers.size(); ++i) {
        dividers[i] =
            DividerFromProfile(app->GetProfileString("Dividers", Format("%u", i), dividers[i]));
    }
    return dividers;
}

CSortavoDoc::CSortavoDoc()
    : m_reader(ProfileDividers()), m_pFilterSheet(std::make_unique<CFilterSheet>(this)) {
    MapCommand(ID_FILTER, &CSortavoDoc::OnFilter);
    MapCommand(ID_FILE_SAVE_AS, &CSortavoDoc::OnFileSaveAs);
    // The reader holds the file: saving over it is Save As's business alone.
    MapCommandFn(ID_FILE_SAVE, CN_COMMAND, [] {});
}

// Defaulted here rather than in the header because the unique_ptr needs the complete CFilterSheet
// to delete it, and the header merely declares that class.
CSortavoDoc::~CSortavoDoc() = default;

// Null when no view is attached yet or the last one is of another class; callers must test for it.
CSortavoView* CSortavoDoc::FindView() const {
    const auto& views = GetViews();
    return views.empty() ? nullptr : dynamic_cast<CSortavoView*>(views.back());
}

// Does nothing when there is no main window or it is no frame, so loading works without one.
void CSortavoDoc::ShowStatus(const char* text) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) {
        frame->SetMessageText(text);
    }
}

BOOL CSortavoDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) {
        return FALSE;
    }
    m_reader.Close();
    m_reader.Reset();
    return TRUE;
}

Result<std::filesystem::path> CSortavoDoc::NativePathOfArgument(const std::string& argument) {
    if (!win::IsWindowsPath(argument)) {
        std::error_code error;
        // Made absolute so that a later change of the working directory cannot point the name at
        // another file: "logs/a.txt" started from /srv becomes "/srv/logs/a.txt". If that fails,
        // the argument stays as typed.
        std::filesystem::path absolute = std::filesystem::absolute(argument, error);
        return error ? std::filesystem::path(argument) : absolute;
    }
    return win::ToNativePath(Utf8OrCp1252ToCp1252(argument).value());
}

void CSortavoDoc::DeleteContents() {
    m_reader.Close();
    m_reader.Reset();
    m_reader.m_nLineCount = 0;
}

namespace {

// Why `path` is no log to open, as the system says it; empty for a file. A folder or a device
// opens for reading too: only a file is a log.
std::string WhyNotALog(const std::string& path) {
    std::error_code error;
    // status() follows symbolic links, so a link to a regular file passes and a link to a folder
    // is refused as a folder.
    const std::filesystem::file_type type = std::filesystem::status(path, error).type();
    if (error) {
        return error.message();
    }
    if (type == std::filesystem::file_type::directory) {
        return std::make_error_code(std::errc::is_a_directory).message();
    }
    return type == std::filesystem::file_type::regular ? "" : "not a file";
}

} // namespace

BOOL CSortavoDoc::OnOpenDocument(const std::string& path) {
    const std::string why = WhyNotALog(path);
    Result<void> loaded = why.empty()
                              ? Ok()
                              : MakeError(Format("Cannot open %s: %s",
                                                 win::MessageNameOf(path).c_str(), why.c_str()));
    // The old contents go only after the path has passed the check, so a folder or a device leaves
    // the present log in place. If the reader then fails to open the file, the document is already
    // empty.
    if (loaded) {
        DeleteContents();
        loaded = LoadFile(path);
    }
    if (!loaded) {
        AfxMessageBox(loaded.error().message + ".", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

Result<void> CSortavoDoc::LoadFile(const std::string& path) {
    ShowStatus(kLoadingMessage);
    // Repeats what DeleteContents did for OnOpenDocument, because OnSaveDocument comes here
    // directly with the previous log still open in the reader.
    m_reader.Close();
    m_reader.Reset();
    m_reader.m_nLineCount = 0;
    if (Result<void> opened = m_reader.Open(path); !opened) {
        ShowStatus(kReadyMessage);
        return opened;
    }
    // A fresh file lists every non-empty line.
    m_reader.m_nFilterFlags = 0;
    m_reader.LoadLines();
    // Without a view the count simply waits in the reader, where the view's OnInitialUpdate picks
    // it up.
    if (CSortavoView* view = FindView()) {
        view->GetListCtrl().DeleteAllItems();
        view->SetLineCount(m_reader.LineCount());
    }
    ShowStatus(kReadyMessage);
    return Ok();
}

BOOL CSortavoDoc::OnSaveDocument(const std::string& path) {
    // The shown file is the source of the lines: writing it would empty what is being copied.
    std::error_code error;
    // Comparing files rather than names also catches another spelling of the path or a link to the
    // same log. A target that does not exist yet sets `error` and yields false, so a new name goes
    // through.
    if (!GetPathName().empty() && std::filesystem::equivalent(path, GetPathName(), error)) {
        AfxMessageBox(kShownFileMessage, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The listed lines go out in pieces of about a megabyte: a big log is never held whole.
    constexpr std::size_t kChunkBytes = 1 << 20;
    // Kept outside the callback so that each call resumes at the row where the last one stopped.
    std::size_t row = 0;
    Result<void> written = win::WriteFileAtomically(path, [&](std::string& chunk) {
        char line[CLogReader::kPassMax + 1];
        // The size is tested before a line is added, so a piece may run past the limit by at most
        // one line. A row that cannot be read is skipped and does not end the save.
        for (; row < m_reader.LineCount() && chunk.size() < kChunkBytes; ++row) {
            if (m_reader.ReadRow(row, line, sizeof line, false)) {
                chunk += line;
            }
        }
        return !chunk.empty();
    });
    if (!written.ok()) {
        AfxMessageBox(written.error().message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    (void)LoadFile(path); // the file just written
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CSortavoDoc::OnFileSaveAs() {
    CFileDialog dialog(FALSE, nullptr, GetPathName());
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const std::string path = dialog.GetNativePath().string();
    // The path name changes after the save, not before: OnSaveDocument compares the target with
    // the old name to protect the shown file, and would refuse its own target if the name were
    // already set. On refusal or a write error the name and title stay.
    if (OnSaveDocument(path)) {
        SetPathName(path);
        if (CSortavoView* view = FindView()) {
            if (auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame())) {
                frame->ShowTitle();
            }
        }
    }
}

void CSortavoDoc::ApplyFilter(const FilterSettings& settings) {
    ShowStatus(kFilteringMessage);
    BeginWaitCursor();
    CSortavoView* view = FindView();
    std::optional<RowSelection> selection;
    if (view) {
        // Taken before the reader changes, since row numbers mean something only against the list
        // now shown.
        selection = view->Selection();
    }
    // The word step must run first: it resets the filter flags, to which the range step adds its
    // own. Words that cannot be parsed give a message but do not stop the pass; the range step can
    // stop it through `proceed`.
    SetupOutcome word = SetupWordFilter(settings, m_reader);
    if (word.message) {
        AfxMessageBox(*word.message, MB_OK);
    }
    SetupOutcome range = SetupRangeFilter(settings, selection, m_reader);
    if (range.message) {
        AfxMessageBox(*range.message, MB_OK);
    }
    if (range.proceed) {
        // The whole-file case lists the log's lines anew, so lines dropped by an earlier filter
        // can return. The other case narrows the rows already listed, so successive filters add
        // up.
        if (m_reader.m_bWholeFile) {
            m_reader.Reset();
            if (view) {
                view->GetListCtrl().DeleteAllItems();
                m_reader.LoadLines();
                view->SetLineCount(m_reader.LineCount());
            }
        } else if (view) {
            // The rows as the view shows them: the reader's fields of each.
            m_reader.FilterList();
            view->GetListCtrl().DeleteAllItems();
            view->SetLineCount(m_reader.LineCount());
        }
        ShowStatus(kReadyMessage);
    }
    EndWaitCursor();
}

void CSortavoDoc::OnFilter() {
    CSortavoView* view = FindView();
    std::optional<RowSelection> selection = view ? view->Selection() : std::nullopt;
    // The sheet learns just whether a selection exists; ApplyFilter reads the rows themselves
    // again after OK.
    m_pFilterSheet->Prepare(selection.has_value());
    if (m_pFilterSheet->DoModal() == IDOK) {
        ApplyFilter(m_pFilterSheet->Values());
    }
}

} // namespace mor::logsorter
