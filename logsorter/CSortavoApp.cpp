/*
 * Starts the sorter and handles its application-wide commands. Menus, keys, strings and the tool
 * bar picture are registered from code under numeric ids, which the document template and the main
 * frame then use to find them. Startup therefore registers first, then sets up the profile and the
 * template, then loads the frame, and opens a log from the command line last, when there is a
 * window to hold it. File Open and the command line both end in OpenDocumentFile, while File New
 * goes straight to the template.
 */
#include "logsorter/CSortavoApp.h"

#include "logsorter/CAboutDlg.h"
#include "logsorter/CChildFrame.h"
#include "logsorter/CMainFrame.h"
#include "logsorter/CSortavoDoc.h"
#include "logsorter/CSortavoView.h"
#include "platform/afx/AccelTemplate.h"
#include "platform/afx/CommandLineInfo.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/MenuTemplate.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/Prompts.h"
#include "platform/afx/Resources.h"

#include <mutex>

namespace mor::logsorter {
namespace {

// Builds the File menu for both states, so the shared entries stay alike; without a document it
// holds Open, Print Setup, a separator and Exit.
std::vector<MenuItemTemplate> FileMenu(bool documentOpen) {
    std::vector<MenuItemTemplate> items = {{.text = "&Open...\tCtrl+O", .id = ID_FILE_OPEN}};
    if (documentOpen) {
        items.push_back({.text = "&Close", .id = ID_FILE_CLOSE});
        items.push_back({.text = "Save &As...", .id = ID_FILE_SAVE_AS});
        items.push_back({.text = "&Print...\tCtrl+P", .id = ID_FILE_PRINT});
        items.push_back({.text = "Print Pre&view", .id = ID_FILE_PRINT_PREVIEW});
    }
    items.push_back({.text = "P&rint Setup...", .id = ID_FILE_PRINT_SETUP});
    items.push_back({.text = "", .flags = MF_SEPARATOR});
    items.push_back({.text = "E&xit", .id = ID_APP_EXIT});
    return items;
}

std::vector<MenuItemTemplate> MenuItems(bool documentOpen) {
    std::vector<MenuItemTemplate> menu = {
        {.text = "&File", .items = FileMenu(documentOpen)},
        {.text = "&View",
         .items = {{.text = "&Toolbar", .id = AFX_IDW_TOOLBAR},
                   {.text = "&Status Bar", .id = AFX_IDW_STATUS_BAR}}},
    };
    if (documentOpen) {
        menu.push_back({.text = "&Window",
                        .items = {{.text = "&Cascade", .id = ID_WINDOW_CASCADE},
                                  {.text = "&Tile", .id = ID_WINDOW_TILE_HORZ}}});
        menu.push_back({.text = "Fil&ter", .id = ID_FILTER});
    }
    menu.push_back({.text = "&Help", .items = {{.text = "&About Sortavo...", .id = ID_APP_ABOUT}}});
    return menu;
}

} // namespace

CSortavoApp::CSortavoApp() : CWinApp(kAppTitle) {
    MapCommand(ID_FILE_OPEN, &CSortavoApp::OnFileOpen);
    MapCommand(ID_FILE_NEW, &CSortavoApp::OnFileNew);
    MapCommand(ID_APP_ABOUT, &CSortavoApp::OnAppAbout);
}

void CSortavoApp::RegisterResources() {
    // The flag is static, so further calls in the same process register nothing twice.
    static std::once_flag once;
    std::call_once(once, [] {
        // CMainFrame::ShowDocumentMenu picks between these two ids, so a change here must be made
        // there too.
        RegisterMenuTemplate(MenuTemplate{.id = 128, .items = MenuItems(false)});
        RegisterMenuTemplate(MenuTemplate{.id = 129, .items = MenuItems(true)});
        // The framework's edit and pane keys have no handler here, so they are left out.
        RegisterAccelTable({.id = 128,
                            .keys = {{"Ctrl+F", ID_FILTER},
                                     {"Ctrl+O", ID_FILE_OPEN},
                                     {"Ctrl+N", ID_FILE_NEW},
                                     {"Ctrl+S", ID_FILE_SAVE},
                                     {"Ctrl+P", ID_FILE_PRINT}}});
        // Five images of 16 pixels make a strip 80 wide, matching the left edges 0 to 64 that
        // DrawToolBarImages uses; a sixth image needs a wider strip.
        afx::RegisterDrawnImage(afx::ResourceKind::Bitmap, kToolBarBitmap, CSize(16 * 5, 15),
                                &CMainFrame::DrawToolBarImages);
        afx::RegisterString(128, kAppTitle);
        afx::RegisterString(57344, kAppTitle);
        // Carries the document template's id, 129. Line feeds part the string into seven fields,
        // of which the first and fifth are empty; their positions matter, so an empty field must
        // keep its line feed.
        afx::RegisterString(129, "\nLogFil\nLogFil\nLogFile \n\nLogFile\nLogFile");
        afx::RegisterString(130, "Filter");
        afx::RegisterString(1028, "Filter after reloading file");
        afx::RegisterString(1029, "Filter from current list only");
        // The text before the line feed is the longer prompt, the text after it the short tool
        // tip.
        afx::RegisterString(ID_FILTER, "Create or Modify a Filter\nSet Filter");
    });
}

BOOL CSortavoApp::InitInstance() {
    RegisterResources();
    SetRegistryKey(kRegistryKey);
    // Comes after SetRegistryKey, which decides where the profile is kept; 4 is the number of
    // recent files to load.
    LoadStdProfileSettings(4);
    // Kept so that OnFileNew can make a document without searching the templates.
    m_pLogTemplate =
        AddDocTemplate(CMultiDocTemplate::Make<CSortavoDoc, CChildFrame, CSortavoView>(129));
    auto* frame = new CMainFrame;
    // Until the frame has loaded, this function owns it and must delete it; afterwards it is
    // reached through m_pMainWnd.
    if (!frame->LoadFrame(128)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    // The second call settles the state: the window ends up maximized whatever m_nCmdShow asked
    // for.
    frame->ShowWindow(SW_SHOWMAXIMIZED);
    frame->UpdateWindow();
    // A log named on the command line opens as from File Open (a failed open says why and
    // leaves the sorter running); without one no empty document is made.
    CCommandLineInfo commandLine;
    ParseCommandLine(commandLine);
    if (commandLine.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // The argument is turned into a native path first; if that fails, its message is shown and
        // no open is tried.
        const Result<std::filesystem::path> log =
            CSortavoDoc::NativePathOfArgument(commandLine.m_strFileName);
        if (log) {
            OpenDocumentFile(log.value().string());
        } else {
            AfxMessageBox(log.error().message, MB_OK | MB_ICONEXCLAMATION);
        }
    }
    return TRUE;
}

void CSortavoApp::OnFileOpen() {
    CFileDialog dialog(TRUE);
    if (dialog.DoModal() == IDOK) {
        OpenDocumentFile(dialog.GetNativePath().string());
    }
}

void CSortavoApp::OnFileNew() {
    // The pointer is set only in InitInstance, so the command does nothing before that. The null
    // path asks for a new document instead of a file.
    if (m_pLogTemplate) {
        m_pLogTemplate->OpenDocumentFile(nullptr);
    }
}

void CSortavoApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

} // namespace mor::logsorter
