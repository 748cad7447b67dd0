// Printing through the framework: the view's print steps on a printer DC, the print dialog or the
// default printer without it, the preview, and the edit view's text with its printer font. The
// default printer is a PDF file here, and its pages are counted.

#include "AfxTestSupport.h"

#include "platform/afx/DC.h"
#include "platform/afx/Document.h"
#include "platform/afx/EditView.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/MDIChildWnd.h"
#include "platform/afx/MDIFrameWnd.h"
#include "platform/afx/MultiDocTemplate.h"
#include "platform/afx/PrintInfo.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace mor::afx;

namespace {

// Sends print, direct print and preview commands to a view, then compares what the view recorded
// with the page count of the PDF the default printer writes. The fixture points the printer
// variable at a file in its own folder and builds an application with one main frame and two
// document templates. A test opens a view, gives it a length or a text, and sends the command.
// ScriptedPrompts has to exist before the command goes out, because dialogs and messages are
// answered while it runs.
class CPagesDoc : public CDocument {};
class CPagesFrame : public CMDIChildWnd {};

// A view of a known number of pages that records what each print step saw.
class CPagesView : public CView {
public:
    CPagesView() {
        MapCommand(ID_FILE_PRINT, &CView::OnFilePrint);
        MapCommand(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect);
        MapCommand(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview);
    }
    void OnDraw(CDC*) override {}
    // The result of DoPreparePrinting decides whether the job goes on: after Cancel the tests
    // expect no OnBeginPrinting. With m_nPages at 0 no last page is set, which stands for a
    // document of unknown length.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override {
        if (m_nPages > 0) {
            pInfo->SetMaxPage(static_cast<UINT>(m_nPages));
        }
        return DoPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo*) override {
        ++m_nBegins;
        m_nDpi = pDC->GetDeviceCaps(LOGPIXELSY);
    }
    // Runs once a page, so m_pages keeps the page order while m_drawRect ends up with the
    // rectangle of the last page.
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override {
        m_pages.push_back(pInfo->m_nCurPage);
        m_drawRect = pInfo->m_rectDraw;
        pDC->TextOut(0, 0, "Page " + std::to_string(pInfo->m_nCurPage));
    }
    void OnEndPrinting(CDC*, CPrintInfo*) override { ++m_nEnds; }

    int m_nPages = 0;
    int m_nBegins = 0;
    int m_nEnds = 0;
    int m_nDpi = 0;
    CRect m_drawRect;
    std::vector<UINT> m_pages;
};

class CNotesView : public CEditView {};

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApp();
        dir = std::filesystem::temp_directory_path() /
              ("afx_print_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        pdf = dir / "printed.pdf";
        setenv(kPrinterPdfVariable, pdf.c_str(), 1);
        app = std::make_unique<CWinApp>("Mor3");
        frame = new CMDIFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, "Korvane", WS_OVERLAPPEDWINDOW, CRect(0, 40, 800, 600)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        pages =
            app->AddDocTemplate(CMultiDocTemplate::Make<CPagesDoc, CPagesFrame, CPagesView>(129));
        notes =
            app->AddDocTemplate(CMultiDocTemplate::Make<CPagesDoc, CPagesFrame, CNotesView>(130));
    }
    void TearDown() override {
        // A preview can still be open after its command has returned, so it is closed before the
        // main window and the application go.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QPrintPreviewDialog*>(w)) {
                w->close();
            }
        }
        // Null if creating the frame failed in SetUp, since TearDown runs even then.
        if (app->m_pMainWnd) {
            app->m_pMainWnd->DestroyWindow();
        }
        test::Pump();
        app.reset();
        unsetenv(kPrinterPdfVariable);
        std::filesystem::remove_all(dir);
    }
    // Opens a new document without a file and gives its last view, or null if there is none or it
    // is not a V. Each call makes a new view, so every table row starts with zero counters.
    template <class V>
    V* OpenView(CMultiDocTemplate* tmpl) {
        CDocument* doc = tmpl->OpenDocumentFile(nullptr);
        if (!doc || doc->GetViews().empty()) {
            return nullptr;
        }
        return dynamic_cast<V*>(doc->GetViews().back());
    }

    std::unique_ptr<CWinApp> app;
    CMDIFrameWnd* frame = nullptr;
    CMultiDocTemplate* pages = nullptr;
    CMultiDocTemplate* notes = nullptr;
    std::filesystem::path dir;
    std::filesystem::path pdf;
};

TEST_F(PrintTest, PrintCommandsRunEveryStepOnTheDefaultPrinter) {
    struct Case {
        const char* name;
        UINT command;
        int dialogAnswer; // 0: no dialog expected
        int pages;
        bool printed;
    };
    const Case cases[] = {
        {"Print asks the dialog and prints every page", ID_FILE_PRINT, IDOK, 3, true},
        {"Cancel in the dialog prints nothing", ID_FILE_PRINT, IDCANCEL, 3, false},
        {"the direct print needs no dialog", ID_FILE_PRINT_DIRECT, 0, 2, true},
        {"an unknown length prints page 1 only", ID_FILE_PRINT_DIRECT, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A PDF left by the row before could hide a print that wrote nothing, and would fail the
        // Cancel row.
        std::filesystem::remove(pdf);
        auto* view = OpenView<CPagesView>(pages);
        ASSERT_NE(view, nullptr);
        view->m_nPages = c.pages;
        ScriptedPrompts prompts;
        if (c.dialogAnswer != 0) {
            prompts.AnswerPrintDialog(c.dialogAnswer);
        }
        view->SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(prompts.PrintDialogs(), c.dialogAnswer != 0 ? 1 : 0);
        EXPECT_TRUE(prompts.Messages().empty());
        if (!c.printed) {
            EXPECT_FALSE(std::filesystem::exists(pdf));
            EXPECT_EQ(view->m_nBegins, 0);
            continue;
        }
        int expected = std::max(1, c.pages);
        EXPECT_EQ(test::PdfPageCount(pdf), expected);
        std::vector<UINT> order;
        for (int p = 1; p <= expected; ++p) {
            order.push_back(static_cast<UINT>(p));
        }
        EXPECT_EQ(view->m_pages, order);
        EXPECT_EQ(view->m_nBegins, 1);
        EXPECT_EQ(view->m_nEnds, 1);
        // Device units of the printer, not of the screen.
        EXPECT_EQ(view->m_nDpi, 600);
        // At 600 units an inch these bounds are 5400 and 3600, or 9 by 6 inches, which a rectangle
        // in screen units would not reach.
        EXPECT_GT(view->m_drawRect.Height(), 600 * 9);
        EXPECT_GT(view->m_drawRect.Width(), 600 * 6);
    }
}

TEST_F(PrintTest, APrinterThatCannotWriteGivesAMessageAndNoPages) {
    // This folder is never created, so the PDF cannot be written; the path replaces the one from
    // SetUp.
    setenv(kPrinterPdfVariable, (dir / "no such folder" / "out.pdf").c_str(), 1);
    auto* view = OpenView<CPagesView>(pages);
    ASSERT_NE(view, nullptr);
    view->m_nPages = 2;
    ScriptedPrompts prompts;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("could not be printed"), std::string::npos);
    EXPECT_TRUE(view->m_pages.empty());
}

TEST_F(PrintTest, WithoutAnyPrinterTheUserIsToldWhy) {
    unsetenv(kPrinterPdfVariable);
    // With the variable gone, a real default printer would be found and the message under test
    // would not appear.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "this machine has a default printer";
    }
    auto* view = OpenView<CPagesView>(pages);
    ASSERT_NE(view, nullptr);
    ScriptedPrompts prompts;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{kNoPrinterMessage});
    EXPECT_EQ(prompts.PrintDialogs(), 0);
    EXPECT_EQ(view->m_nBegins, 0);
}

TEST_F(PrintTest, PreviewShowsThePagesWithoutPrinting) {
    auto* view = OpenView<CPagesView>(pages);
    ASSERT_NE(view, nullptr);
    view->m_nPages = 3;
    ScriptedPrompts prompts;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(prompts.PrintDialogs(), 0);
    QPrintPreviewWidget* widget = nullptr;
    // The preview's pages may arrive only as events run, so the test pumps until the widget counts
    // 3, looking the dialog up afresh each time.
    ASSERT_TRUE(test::PumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(w)) {
                widget = dialog->findChild<QPrintPreviewWidget*>();
            }
        }
        return widget && widget->pageCount() == 3;
    }));
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintTest, EditViewPrintsItsTextWithThePrinterFontPageByPage) {
    // Lines per page as the printer gives them for the font.
    CFont font;
    font.CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, "Courier New");
    int perPage = 0;
    {
        CPrintDialog pd(FALSE);
        ASSERT_TRUE(pd.GetDefaults());
        auto dc = pd.CreatePrinterDC();
        ASSERT_EQ(dc->StartDoc("measure"), 1);
        dc->SelectObject(&font);
        TEXTMETRIC tm;
        dc->GetTextMetrics(&tm);
        // Whole lines only: the division drops the part of a line left at the foot of the page.
        perPage = dc->GetDeviceCaps(VERTRES) / (tm.tmHeight + tm.tmExternalLeading);
        // Only the metrics were wanted, so the document is given up without printing a page.
        dc->AbortDoc();
    }
    ASSERT_GT(perPage, 10);
    std::string wide(4000, 'x'); // wider than a page at any printer font size
    struct Case {
        const char* name;
        std::string text;
        int pages;
    };
    std::string twoPages;
    for (int i = 0; i < 2 * perPage; ++i) {
        twoPages += "line " + std::to_string(i) + "\r\n";
    }
    // Take 100 lines a page: twoPages then has 200 lines, and the empty rest after its last line
    // break must not start a third page. Adding "last" makes 201. The final row drops the first
    // line, so its 199 lines and the wide one would just fit two pages unwrapped; wrapped, the
    // wide line takes at least two lines and runs onto a third page.
    const Case cases[] = {
        {"an empty text prints one blank page", "", 1},
        {"twice the lines of a page give two pages", twoPages, 2},
        {"one more line starts a third page", twoPages + "last", 3},
        {"a wrapped line takes the printed lines it needs",
         twoPages.substr(twoPages.find('\n') + 1) + wide, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(pdf);
        auto* view = OpenView<CNotesView>(notes);
        ASSERT_NE(view, nullptr);
        view->SetPrinterFont(&font);
        view->GetEditCtrl().SetWindowText(c.text);
        ScriptedPrompts prompts;
        view->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        // No answer was scripted, yet the page count below needs an accepted dialog, so this also
        // relies on the script accepting by default.
        EXPECT_EQ(prompts.PrintDialogs(), 1);
        EXPECT_EQ(test::PdfPageCount(pdf), c.pages);
    }
}

} // namespace
