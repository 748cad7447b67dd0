/*
 * Builds a system report from the document and the application and shows it in a read-only edit
 * view. One overload of the report method gathers counts, settings and callbacks into a context;
 * the other writes the text into the edit control and may then offer to save the document. The
 * page where the site schedules start is shared by all views: it goes into the context before the
 * report and is copied back afterwards.
 */
#include "console/mapview/CMemoView.h"

#include "console/app/CMor3App.h"
#include "console/document/CLocatorDoc.h"
#include "console/services/ConsoleSettings.h"
#include "platform/afx/Prompts.h"
#include "platform/imaging/Picture.h"
#include "platform/win/WinPath.h"

namespace {

// Where the next page of camera site schedules starts: kept for the program run.
int& SitePage() {
    // Initialised on the first call only. The reference returned lets the report store the next
    // page here.
    static int page = SystemReport::kFirstSitePage;
    return page;
}

} // namespace

CMemoView::CMemoView() : CMemoView(ConsoleSettings()) {}

CMemoView::CMemoView(const ConsoleSettings& settings) {
    // A negative height asks for the character height without internal leading, so -11 means
    // characters 11 logical units high.
    m_ScreenFont.CreateFont(-11, 0, 0, 0, 400, FALSE, FALSE, 0, kOemCharset, 0, 0, 0, kFixedModern,
                            kFaceName);
    m_PrinterFont.CreateFont(-PrinterFontHeight(settings), 0, 0, 0, 400, FALSE, FALSE, 0,
                             ANSI_CHARSET, 0, 0, 0, kFixedModern, kFaceName);
    // "Print System Info" prints the report in the printer font.
    SetPrinterFont(&m_PrinterFont);
}

int CMemoView::PrinterFontHeight(const ConsoleSettings& settings) {
    const int height = settings.Get(Profile::PrinterResolution);
    // A store that cannot be written still prints with the value read.
    ConsoleSettings store = settings;
    // Written through a copy because the settings passed in are const.
    static_cast<void>(store.Write(Profile::PrinterResolution, height));
    return height;
}

int CMemoView::DataTestLevel(bool programmingMode, const ConsoleSettings& settings) {
    // Outside programming mode the level is 0 whatever is stored, so the save question, which
    // needs level 2, cannot come up there.
    return programmingMode ? settings.Get(Profile::DataTest) : 0;
}

BOOL CMemoView::PreCreateWindow(CREATESTRUCT& cs) {
    // The base class goes first, so that style bits it sets cannot undo the changes below.
    const BOOL made = CEditView::PreCreateWindow(cs);
    // Lines wrap at the window's edge: no sideways scrolling.
    cs.style &= ~(ES_AUTOHSCROLL | WS_HSCROLL | WS_MAXIMIZE);
    cs.style |= ES_MULTILINE;
    return made;
}

void CMemoView::OnInitialUpdate() {
    // The report is read, never edited.
    SetReadOnly(TRUE);
    CEditView::OnInitialUpdate();
}

void CMemoView::WriteSystemProgrammingReport() {
    CMor3App* app = GetMor3App();
    auto* doc = dynamic_cast<CLocatorDoc*>(GetDocument());
    if (app == nullptr || doc == nullptr) {
        return;
    }
    const std::string graphics = app->GraphicsFolder();
    SystemReport::Context context{
        .doc = *doc,
        .cameraCount = app->CameraCount(),
        .alarmCount = app->AlarmCount(),
        .level = DataTestLevel(app->InProgrammingMode(), app->Settings()),
        .alarmState = [app](int point) { return app->AlarmStates().Get(point); },
        .addEvent = [app](const std::string& text) { app->AddEvent(text); },
        .mapArea = [graphics](const std::string& picture) -> std::optional<SystemReport::Area> {
            // Only a file of the graphics folder; a map without its picture keeps its sites.
            if (picture.empty() || picture.find_first_of("\\/:") != std::string::npos ||
                picture == "." || picture == "..") {
                // Names such as "maps\a.bmp" or "C:a.bmp" end here, before a path is built from
                // them.
                return std::nullopt;
            }
            const auto file = mor::win::ToNativePath(graphics + picture);
            mor::imaging::Picture loaded;
            if (!file || !loaded.Load(file.value())) {
                return std::nullopt;
            }
            const CSize size = loaded.GetSize();
            return SystemReport::Area{size.cx, size.cy};
        },
        .sitePage = SitePage(),
    };
    WriteSystemProgrammingReport(*doc, context, app->DataFile());
    // Without this copy back, the next report would start at the same page again.
    SitePage() = context.sitePage;
}

void CMemoView::WriteSystemProgrammingReport(CLocatorDoc& doc, SystemReport::Context& context,
                                             const std::string& dataFile) {
    EnableWindow(TRUE);
    GetEditCtrl().SetFont(&m_ScreenFont, TRUE);
    GetEditCtrl().SetFocus();
    // An empty result leaves the text already in the control as it was.
    if (const std::optional<std::string> text = SystemReport::Write(doc.m_nReportKind, context)) {
        GetEditCtrl().SetWindowText(*text);
    }
    // Asked even if no text was written. The level is tested first, so at other levels no question
    // appears, however much the document has changed.
    if (context.level == 2 && doc.IsModified() &&
        AfxMessageBox("Save Modified Data ?", MB_YESNO) == IDYES) {
        doc.m_nSaveMode = CLocatorDoc::SaveAll;
        doc.OnSaveDocument(dataFile);
    }
}
