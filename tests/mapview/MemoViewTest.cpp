// The report view: its two fixed-pitch fonts and the printer font's height from the profile
// (written back at once), lines that wrap, a report written into a real view with the
// offer to save after a repair; the report prints in the printer font.

#include "afx/AfxTestSupport.h"
#include "win/ScopedTempDir.h"

#include "console/document/CLocatorDoc.h"
#include "console/mapview/CMemoView.h"
#include "console/services/ConsoleSettings.h"
#include "console/site/CAlarmSite.h"
#include "console/site/CPlan.h"
#include "platform/afx/DC.h"
#include "platform/afx/FrameWnd.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/win/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// Writing, reading back and the report view all use this one key; a different key on one side
// would miss the stored values.
constexpr const char* kKey = "Morvest - Test\\Mor3";

// Settings in a store of their own, holding `setting` when a value is given.
struct ScratchSettings {
    // The members below are already built when this body runs. Without a value nothing is written,
    // so the setting is absent rather than 0.
    ScratchSettings(const Setting& setting, std::optional<int> value) {
        if (value) {
            EXPECT_TRUE(settings.Write(setting, *value));
        }
    }
    // The order matters: the store's file lies in the folder and the settings use the store.
    // Destruction runs in reverse, so the folder goes last.
    ScopedTempDir folder;
    mor::win::RegistryStore store{folder / "registry.txt"};
    ConsoleSettings settings{store, kKey};
};

TEST(MemoView, FontsTakeThePrinterHeightFromTheProfileAndWriteItBack) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        int height;
    };
    const Case cases[] = {
        {"no value: 40, and 40 is stored", std::nullopt, 40},
        {"a stored 60", 60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchSettings scratch(Profile::PrinterResolution, c.stored);
        const ConsoleSettings& settings = scratch.settings;
        // Building the view is enough to make both fonts and to store the height; no window is
        // created here.
        CMemoView view(settings);
        LOGFONT screen;
        LOGFONT printer;
        view.m_ScreenFont.GetLogFont(&screen);
        view.m_PrinterFont.GetLogFont(&printer);
        // A negative lfHeight asks for a character height instead of a cell height, so a stored 60
        // becomes -60 in the printer font. The screen font stays at -11 in both cases.
        EXPECT_EQ(screen.lfHeight, -11);
        EXPECT_EQ(screen.lfCharSet, 255);
        EXPECT_EQ(printer.lfHeight, -c.height);
        EXPECT_EQ(printer.lfCharSet, 0);
        for (const LOGFONT* font : {&screen, &printer}) {
            EXPECT_EQ(font->lfWeight, 400);
            // 0x31 is FF_MODERN (0x30) together with FIXED_PITCH (0x01); the columns of a report
            // line up in a fixed pitch.
            EXPECT_EQ(font->lfPitchAndFamily, 0x31);
            EXPECT_EQ(font->lfFaceName, "MS-DOS CP 437");
        }
        // Read back from the store file, as the next start reads it.
        mor::win::RegistryStore reread(scratch.folder / "registry.txt");
        EXPECT_EQ(ConsoleSettings(reread, kKey).Get(Profile::PrinterResolution), c.height);
    }
}

// Outside programming mode the stored level is ignored and 0 results. In programming mode a
// missing value gives 0 and a stored 7 is cut to 2.
TEST(MemoView, TheDataTestCountsInProgrammingModeOnly) {
    struct Case {
        const char* name;
        bool programming;
        std::optional<int> stored;
        int level;
    };
    const Case cases[] = {
        {"level 2 outside programming mode", false, 2, 0},
        {"level 1 outside programming mode", false, 1, 0},
        {"level 2 in programming mode", true, 2, 2},
        {"no value in programming mode", true, std::nullopt, 0},
        {"a value past 2 is 2", true, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchSettings scratch(Profile::DataTest, c.stored);
        const ConsoleSettings& settings = scratch.settings;
        EXPECT_EQ(CMemoView::DataTestLevel(c.programming, settings), c.level);
    }
}

// Holds a document with one plan, "Lobby", and one alarm, number 4, placed on a map "Gone" that no
// plan provides. That alarm is the error the report marks or erases. A real frame and view show
// the text, and scripted prompts stand in for the user.
class MemoViewReport : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        // The site files lie in the temporary folder, so saving after a repair writes there.
        doc.m_strUserFile = (folder / "kor.1st").string();
        doc.m_strDataFile = (folder / "kor.2nd").string();
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        auto* plan = new CPlan();
        plan->m_Byte = CPlan::kTypeTag;
        plan->m_String2 = "Lobby";
        doc.m_Plans.SetAt("Lobby", plan);
        // An alarm whose map is gone.
        auto* alarm = new CAlarmSite();
        alarm->m_Byte = CAlarmSite::kTypeTag;
        alarm->m_Word2 = 4;
        alarm->m_String2 = "Gone";
        doc.m_AlarmSites.SetAt(4, alarm);
        frame = new CFrameWnd();
        ASSERT_TRUE(frame->Create(nullptr, "Reports", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400)));
        view = new CMemoView(ConsoleSettings(store, kKey));
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400),
                                 frame, AFX_IDW_PANE_FIRST));
    }
    void TearDown() override {
        // Frame and view are ended through their window and not with delete, as is usual for MFC
        // frames and views; the pump then lets pending messages run.
        frame->DestroyWindow();
        mor::afx::test::Pump();
    }

    // The kind of report travels in the document, not in the context. The result is whatever the
    // edit control holds afterwards, so a call that writes nothing returns the earlier text.
    std::string Show(int kind, int level) {
        doc.m_nReportKind = kind;
        SystemReport::Context context{.doc = doc,
                                      .cameraCount = 16,
                                      .alarmCount = 16,
                                      .level = level,
                                      .alarmState = {},
                                      .addEvent = {},
                                      .mapArea = {}};
        view->WriteSystemProgrammingReport(doc, context, doc.m_strDataFile);
        return view->GetEditCtrl().GetWindowText();
    }

    ScopedTempDir folder;
    mor::win::RegistryStore store{folder / "registry.txt"};
    CLocatorDoc doc;
    CFrameWnd* frame = nullptr;
    CMemoView* view = nullptr;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(MemoViewReport, ShowsTheReportWrapsAndOffersToSaveARepair) {
    // Lines wrap at the window's edge.
    EXPECT_EQ(view->GetStyle() & (WS_HSCROLL | ES_AUTOHSCROLL), 0u);
    EXPECT_NE(view->GetStyle() & ES_MULTILINE, 0u);

    // Level 1 marks the bad alarm without changing the document, so no question about saving may
    // appear.
    const std::string marked = Show(SystemReport::Alarms, 1);
    EXPECT_NE(marked.find("  ERROR"), std::string::npos);
    EXPECT_TRUE(prompts.Texts().empty());
    // A kind no report has leaves the text.
    EXPECT_EQ(Show(7, 0), marked);

    // Queued before the report is written, because the question is asked during that call.
    prompts.AnswerMessageBox(IDYES);
    const std::string repaired = Show(SystemReport::Alarms, 2);
    EXPECT_NE(repaired.find(" ERASED"), std::string::npos);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Save Modified Data ?"});
    // Level 2 removes the alarm from the document; after the Yes the data file exists and the
    // document no longer counts as modified.
    EXPECT_EQ(doc.m_AlarmSites.Get(4), nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "kor.2nd"));
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(MemoViewReport, PrintsTheReportInThePrinterFont) {
    const std::filesystem::path pdf = folder / "report.pdf";
    // Sends printing to a PDF file whose pages can be counted. It has to be set before the printer
    // is first used below.
    setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
    // Lines per page as the printer gives them for the printer font; the screen font is far
    // smaller and would fit every case on one page.
    int perPage = 0;
    {
        CPrintDialog pd(FALSE);
        ASSERT_TRUE(pd.GetDefaults());
        auto dc = pd.CreatePrinterDC();
        ASSERT_EQ(dc->StartDoc("measure"), 1);
        dc->SelectObject(&view->m_PrinterFont);
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        // Page height divided by line height, leading included, rounded down to whole lines.
        perPage = dc->GetDeviceCaps(VERTRES) / (tm.tmHeight + tm.tmExternalLeading);
        // The document was started just to measure the font, so it is dropped, and the DC is gone
        // before the real printing begins.
        dc->AbortDoc();
    }
    ASSERT_GT(perPage, 10);
    struct Case {
        int lines;
        int pages;
    };
    // With 60 lines to a page, 120 lines fill two pages and 121 need a third. The text ends in a
    // line break, which must not add an empty page after an exactly full one.
    for (const Case c : {Case{1, 1}, Case{2 * perPage, 2}, Case{2 * perPage + 1, 3}}) {
        SCOPED_TRACE(c.lines);
        std::string text;
        for (int i = 0; i < c.lines; ++i) {
            text += "Camera " + std::to_string(i) + "\r\n";
        }
        view->GetEditCtrl().SetWindowText(text);
        // Removes the previous case's file, so that its pages cannot be counted if this print
        // fails.
        std::filesystem::remove(pdf);
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
        EXPECT_EQ(mor::afx::test::PdfPageCount(pdf), c.pages);
    }
    EXPECT_TRUE(prompts.Texts().empty());
    // The variable belongs to the whole process and would otherwise still be set for later tests.
    unsetenv(mor::afx::kPrinterPdfVariable);
}

TEST_F(MemoViewReport, ScreenshotOfTheReportWindow) {
    Show(SystemReport::Alarms, 1);
    frame->ShowWindow(SW_SHOW);
    mor::afx::test::Pump();
    const std::filesystem::path file = folder / "report.png";
    EXPECT_TRUE(frame->SaveScreenshot(file.string()));
    ASSERT_TRUE(std::filesystem::exists(file));
    // The temporary folder goes away with the test, so the picture is copied to the output
    // directory, replacing one from an earlier run.
    std::filesystem::copy_file(file, std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "report.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
