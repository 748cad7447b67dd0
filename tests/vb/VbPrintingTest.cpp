// The kit's printing on the offscreen platform: the Printer object and the print document drawn
// into a PDF file (the default printer that MOR_DEFAULT_PRINTER_PDF makes) and read back with
// the poppler tools, the pages' records, the preview, and the common dialog answered by script.

#include "afx/AfxTestSupport.h"
#include "support/PdfTools.h"

#include "platform/afx/FileDialog.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbCommonDialog.h"
#include "platform/vb/VbError.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbLoginName.h"
#include "platform/vb/VbPrintDoc.h"
#include "platform/vb/VbPrinter.h"

#include <QPrintPreviewWidget>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

using namespace mor::vb;
using mor::afx::ScriptedPrompts;
using mor::test::PdfImages;
using mor::test::PdfInfoPages;
using mor::test::PdfText;

namespace {

// Tests draw either through the shared object that Printer() returns or through a VbPrintDoc of
// their own, look at the page records held in memory, then end the document and read the PDF back
// with the poppler helpers. The fixture names the PDF through an environment variable, in a
// directory made for the running test. Printer() keeps its state from one test to the next, so
// SetUp drops any open document and resets scale, font size and bold, and TearDown drops the
// document again before the directory goes. The dialog tests use no PDF: they queue scripted
// answers first and then call the dialog, which takes them while it runs.
class VbPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        // The process id and the test's name keep runs at the same time from sharing a directory
        // or finding each other's PDF.
        dir = std::filesystem::temp_directory_path() /
              ("vb_print_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // Only the path is set here. No file exists until something is printed, so several tests
        // take its absence as proof that nothing was.
        pdf = dir / "printed.pdf";
        ::setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
        // A test that stopped at a failed assertion can leave pages and settings in the shared
        // printer, so the start does not rely on the test before it.
        Printer().KillDoc();
        Printer().SetScaleMode(vbTwips);
        Printer().SetFontSize(10);
        Printer().SetFontBold(false);
    }
    void TearDown() override {
        // The document is dropped while its output path and directory still exist, and only then
        // are those taken away.
        Printer().KillDoc();
        ::unsetenv(mor::afx::kPrinterPdfVariable);
        std::filesystem::remove_all(dir);
    }

    // A picture of a size, its left half red and its right half blue.
    static void MakePicture(CBitmap& picture, int cx, int cy) {
        // A failed ASSERT leaves only this helper, not the test that called it, and gtest allows
        // it only in a function that returns void.
        ASSERT_TRUE(picture.CreateBitmap(cx, cy));
        QImage& image = picture.Data()->image;
        image.fill(Qt::blue);
        for (int y = 0; y < cy; ++y) {
            // The halves come from an integer division: at 352 pixels columns 0 to 175 turn red
            // and 176 to 351 stay blue, and an odd width would give its middle column to blue.
            for (int x = 0; x < cx / 2; ++x) {
                image.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }

    std::filesystem::path dir;
    std::filesystem::path pdf;
};

TEST_F(VbPrintingTest, ScaleModesConvertThePositionAndTheArea) {
    VbPrinter& printer = Printer();
    // The expected sizes are taken from the default printer's page and not from a fixed paper
    // size. The 5 inch floor catches a page that was never filled in.
    const PrinterPage paper = DefaultPrinterPage();
    ASSERT_GT(paper.printableWidth, 5.0);
    printer.SetScaleMode(vbInches);
    // The position is set once, in inches. The mode changes further down must leave the point
    // where it is on the paper and change only the numbers it is read in.
    printer.SetCurrentX(1.5);
    printer.SetCurrentY(2);
    EXPECT_NEAR(printer.ScaleWidth(), paper.printableWidth, 1e-9);
    EXPECT_NEAR(printer.ScaleHeight(), paper.printableHeight, 1e-9);
    EXPECT_NEAR(printer.Width(), paper.paperWidth * 1440, 1e-6);
    struct Case {
        int16_t mode;
        double x; // 1.5 inches in the mode
        double y; // 2 inches
    };
    // The values follow from 1440 twips an inch: 1.5 inches are 2160 twips, 108 points or 3.81 cm.
    // A character is 120 twips wide but 240 high, so 2160 / 120 gives 18 across and 2880 / 240
    // gives 12 down.
    const Case cases[] = {
        {vbTwips, 2160, 2880},       {vbPoints, 108, 144},        {vbInches, 1.5, 2},
        {vbMillimeters, 38.1, 50.8}, {vbCentimeters, 3.81, 5.08}, {vbCharacters, 18, 12},
        {vbPixels, 900, 1200}, // the PDF printer's 600 dots an inch
    };
    // The modes are run one after another on the same printer without setting the position again,
    // so an error made by one conversion would show in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(printer.SetScaleMode(c.mode), vbErrNone);
        EXPECT_NEAR(printer.CurrentX(), c.x, 1e-6);
        EXPECT_NEAR(printer.CurrentY(), c.y, 1e-6);
    }
    // A mode the kit does not have changes nothing.
    EXPECT_EQ(printer.SetScaleMode(0), vbErrInvalidPropertyValue);
    EXPECT_EQ(printer.SetScaleMode(8), vbErrInvalidPropertyValue);
    // Pixels was the last mode of the table, so it is what has to remain after both refusals.
    EXPECT_EQ(printer.ScaleMode(), vbPixels);
}

TEST_F(VbPrintingTest, PrintedLinesGoDownAPageAndOntoTheNextAtItsFoot) {
    VbPrinter& printer = Printer();
    printer.SetScaleMode(vbInches);
    printer.SetFontSize(12);
    printer.SetFontBold(true);
    printer.SetCurrentX(0.5);
    ASSERT_EQ(printer.Print("ATM / POS Text Printout"), vbErrNone);
    // The height is that of the font set at this moment, 12 point bold, so it has to be read
    // before the font changes below. It must exceed the bare font size, 12 / 72 or about 0.167
    // inch.
    const double line = printer.TextHeight("M");
    EXPECT_GT(line, 12 / 72.0);
    EXPECT_NEAR(printer.CurrentY(), line, 1e-9);
    // Print brings the position back to the left edge.
    EXPECT_EQ(printer.CurrentX(), 0);
    printer.SetFontSize(8);
    printer.SetFontBold(false);
    int lines = 0;
    // How many lines fit depends on the paper, so the loop runs until Print itself turns the page.
    // At the end lines is the number of the line that opened page 2, and the limit of 1000 ends
    // the loop should the page never turn.
    while (printer.Page() == 1) {
        // The x position has to be set again for each line, because Print returns it to 0.
        printer.SetCurrentX(0.5);
        ASSERT_EQ(printer.Print("line " + std::to_string(++lines)), vbErrNone);
        ASSERT_LT(lines, 1000);
    }
    // The records have to be examined before EndDoc, which empties them.
    const PrintPages& pages = printer.Pages();
    ASSERT_EQ(pages.size(), 2u);
    const PrintedText& heading = pages[0].texts.front();
    EXPECT_EQ(heading.text, "ATM / POS Text Printout");
    EXPECT_EQ(heading.fontSize, 12);
    EXPECT_TRUE(heading.bold);
    EXPECT_DOUBLE_EQ(heading.x, 0.5);
    // Nothing on page 1 runs past the printable area's foot; the line that would went on top
    // of page 2.
    for (const PrintedText& text : pages[0].texts) {
        // TextHeight now measures the 8 point font of the lines. The heading is taller, but it
        // stands at the top of the page, far from the foot.
        EXPECT_LE(text.y + printer.TextHeight("M"), printer.ScaleHeight() + 1e-9) << text.text;
    }
    ASSERT_EQ(pages[1].texts.size(), 1u);
    EXPECT_EQ(pages[1].texts[0].text, "line " + std::to_string(lines));
    EXPECT_EQ(pages[1].texts[0].y, 0);

    ASSERT_EQ(printer.EndDoc(), vbErrNone);
    EXPECT_TRUE(printer.Pages().empty());
    EXPECT_EQ(PdfInfoPages(pdf), 2);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("ATM / POS Text Printout"), std::string::npos);
    EXPECT_NE(text.find("line 1\n"), std::string::npos);
    EXPECT_NE(text.find("line " + std::to_string(lines)), std::string::npos);
}

TEST_F(VbPrintingTest, APictureAtItsOwnSizeIsOnePictureOfItsPixels) {
    CBitmap picture;
    MakePicture(picture, 352, 288);
    VbPrinter& printer = Printer();
    // The count belongs to the shared printer and may include documents of earlier tests, so only
    // its growth by one is checked.
    const int printedBefore = printer.DocumentsPrinted();
    ASSERT_EQ(printer.PaintPicture(picture, 0, 0), vbErrNone);
    ASSERT_EQ(printer.Pages().size(), 1u);
    const PrintedPicture& placed = printer.Pages()[0].pictures.at(0);
    // A display pixel is 15 twips: 352 pixels stand 3.667 inches wide.
    EXPECT_NEAR(placed.width, 352 * 15 / 1440.0, 1e-9);
    EXPECT_NEAR(placed.height, 288 * 15 / 1440.0, 1e-9);
    // The place on the page is kept in inches, but the record also keeps the picture's own pixel
    // count, apart from the size it is printed at.
    EXPECT_EQ(placed.pixelWidth, 352);
    // The page keeps the picture as it was drawn.
    picture.Data()->image.fill(Qt::black);
    ASSERT_EQ(printer.EndDoc(), vbErrNone);
    EXPECT_EQ(PdfInfoPages(pdf), 1);
    const std::vector<mor::test::PdfImage> images = PdfImages(pdf);
    // A single image of 352 by 288 shows that the picture went into the PDF whole, neither cut
    // into bands nor scaled up to the printer's 600 dots an inch.
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].page, 1);
    EXPECT_EQ(images[0].width, 352);
    EXPECT_EQ(images[0].height, 288);
    EXPECT_EQ(printer.DocumentsPrinted(), printedBefore + 1);

    // In the printer's scale, with a size given.
    printer.SetScaleMode(vbInches);
    // Drawing after EndDoc opens a new document by itself, so Pages()[0] is a fresh first page and
    // this picture is the first on it. The four numbers are read in the scale mode, here inches.
    ASSERT_EQ(printer.PaintPicture(picture, 0.5, 1, 2, 1.5), vbErrNone);
    const PrintedPicture& sized = printer.Pages()[0].pictures.at(0);
    EXPECT_DOUBLE_EQ(sized.x, 0.5);
    EXPECT_DOUBLE_EQ(sized.y, 1);
    EXPECT_DOUBLE_EQ(sized.width, 2);
    EXPECT_DOUBLE_EQ(sized.height, 1.5);
    // KillDoc drops the document: nothing is printed.
    std::filesystem::remove(pdf);
    printer.KillDoc();
    // With no document open EndDoc succeeds and does nothing.
    EXPECT_EQ(printer.EndDoc(), vbErrNone);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(VbPrintingTest, FailuresAreThePrinterError) {
    CBitmap picture;
    MakePicture(picture, 16, 16);
    // An output that cannot be written: the drawing is kept, EndDoc fails, nothing half done.
    ::setenv(mor::afx::kPrinterPdfVariable, (dir / "no such folder" / "out.pdf").c_str(), 1);
    // Drawing only adds to the page records, so it succeeds although the path is already bad. The
    // error comes when EndDoc writes.
    ASSERT_EQ(Printer().PaintPicture(picture, 0, 0), vbErrNone);
    EXPECT_EQ(Printer().EndDoc(), vbErrPrinterError);
    // The printer lets go of its pages even when writing fails, unlike the print document, which
    // keeps them.
    EXPECT_TRUE(Printer().Pages().empty());
    EXPECT_EQ(ErrorText(vbErrPrinterError), "Printer error");
    // An empty picture is no argument.
    CBitmap empty;
    // This bitmap never had CreateBitmap called, so it holds no pixels. The error is that of a bad
    // argument and not of the printer.
    EXPECT_EQ(Printer().PaintPicture(empty, 0, 0), vbErrInvalidCall);

    ::unsetenv(mor::afx::kPrinterPdfVariable);
    // Without the variable the system's own default printer counts. The checks below hold only
    // where there is none, and GTEST_SKIP leaves the test here, after the checks above have run.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "this machine has a default printer";
    }
    EXPECT_FALSE(Printer().HasPrinter());
    EXPECT_EQ(Printer().PaintPicture(picture, 0, 0), vbErrPrinterError);
    EXPECT_EQ(Printer().Print("x"), vbErrPrinterError);
    EXPECT_EQ(Printer().NewPage(), vbErrPrinterError);
    EXPECT_EQ(Printer().EndDoc(), vbErrNone); // nothing was drawn, nothing to print
}

TEST_F(VbPrintingTest, MeasuresInText) {
    struct Case {
        const char* text;
        // No value means that the text must be refused.
        std::optional<double> inches;
    };
    // Blanks around the number and the unit are allowed, the unit's case does not matter, and a
    // number without a unit is in twips, so "1440" is one inch. A unit needs a number before it
    // and nothing after it. "nanin" and "1e999in" are refused because their numbers are not
    // finite, while a negative measure is accepted here and left to the caller to judge.
    const Case cases[] = {
        {"1.5in", 1.5},
        {" 1.5 in ", 1.5},
        {"1.5IN", 1.5},
        {"2.54cm", 1.0},
        {"25.4mm", 1.0},
        {"72pt", 1.0},
        {"1440tw", 1.0},
        {"1440", 1.0},
        {"-0.25in", -0.25},
        {"0in", 0.0},
        {"", std::nullopt},
        {"in", std::nullopt},
        {"1.5inch", std::nullopt},
        {"1,5in", std::nullopt},
        {"nanin", std::nullopt},
        {"1e999in", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> got = ParseMeasure(c.text);
        ASSERT_EQ(got.has_value(), c.inches.has_value());
        // The assertion above made both sides agree, so a value here means that the expected one
        // can be read too.
        if (got) {
            EXPECT_NEAR(*got, *c.inches, 1e-12);
        }
    }
    EXPECT_EQ(InchesText(1.5), "1.5in");
    EXPECT_EQ(InchesText(1), "1in");
    EXPECT_EQ(InchesText(0.25), "0.25in");
    // What a position is given as comes back as it was.
    for (double inches : {0.3125, 1.0 / 3, 7.123456}) {
        // The text carries a limited number of digits and 1/3 has no exact decimal form, so the
        // way there and back is held to a millionth of an inch only.
        EXPECT_NEAR(*ParseMeasure(InchesText(inches)), inches, 1e-6);
    }
}

// The image printout's pattern: a header of three centred lines, a footer with the page number,
// the host switching the sizes around them.
TEST_F(VbPrintingTest, HeadersAndFootersOnEveryPageWithTheHostsSizes) {
    VbPrintDoc doc;
    std::vector<std::string> notices;
    // One variable serves both pairs of handlers. That works because the header's pair is finished
    // before the footer's begins, so neither overwrites a size still to be restored.
    double saved = 0;
    doc.onBeforeHeader = [&] {
        notices.push_back("before header");
        saved = doc.TextSize();
        doc.SetTextSize(16);
        doc.SetTextBold(true);
    };
    doc.onAfterHeader = [&] {
        notices.push_back("after header");
        doc.SetTextSize(saved);
        doc.SetTextBold(false);
    };
    // Bold is not touched here. The footer comes out plain because the handler after the header
    // has already switched bold off.
    doc.onBeforeFooter = [&] {
        notices.push_back("before footer");
        saved = doc.TextSize();
        doc.SetTextSize(8);
    };
    doc.onAfterFooter = [&] {
        notices.push_back("after footer");
        doc.SetTextSize(saved);
        doc.SetTextBold(false);
    };
    CBitmap picture;
    MakePicture(picture, 80, 60);
    // With the preview off, EndDoc sends the pages to the printer, which here means the PDF.
    doc.SetPreview(false);
    ASSERT_EQ(doc.StartDoc(), vbErrNone);
    for (int page = 1; page <= 3; ++page) {
        // The bar at the front leaves the left part empty, so all three lines belong to the
        // centre. The header is set with the page already begun and must still land on it, and
        // setting it again on pages 2 and 3 must not draw it twice.
        doc.SetHeader("|RQ9IMAGES\n15/12/2026 10:00:00\nBADGE ID:1234");
        EXPECT_EQ(doc.SetCurrentX("1in"), vbErrNone);
        // Only x was set. The y position has to stand at one inch by itself on each of the three
        // pages, also after NewPage.
        EXPECT_EQ(doc.CurrentYText(), "1in");
        ASSERT_EQ(
            doc.DrawPicture(picture, doc.CurrentXText(), doc.CurrentYText(), "6.5in", "4.875in"),
            vbErrNone);
        doc.SetFooter("|Page%d");
        // EndDoc finishes the third page. Another NewPage would leave a fourth.
        if (page < 3) {
            ASSERT_EQ(doc.NewPage(), vbErrNone);
        }
    }
    ASSERT_EQ(doc.EndDoc(), vbErrNone);
    EXPECT_EQ(doc.TextSize(), 10);
    ASSERT_EQ(doc.PageCount(), 3);
    // Three pages with four notices each make 12. Entries 0 to 3 belong to page 1, so its first
    // notice comes before the header and its fourth after the footer.
    EXPECT_EQ(notices.size(), 12u);
    EXPECT_EQ(notices[0], "before header");
    EXPECT_EQ(notices[3], "after footer");

    const double paperWidth = doc.PageWidth();
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const PrintedPage& printed = doc.Pages()[static_cast<size_t>(page - 1)];
        // Each header line is a text of its own, and the footer is recorded last: three and one
        // make four.
        ASSERT_EQ(printed.texts.size(), 4u);
        const char* header[] = {"RQ9IMAGES", "15/12/2026 10:00:00", "BADGE ID:1234"};
        double lastY = -1;
        for (size_t i = 0; i < 3; ++i) {
            const PrintedText& line = printed.texts[i];
            EXPECT_EQ(line.text, header[i]);
            EXPECT_EQ(line.fontSize, 16);
            EXPECT_TRUE(line.bold);
            EXPECT_GT(line.y, lastY);
            lastY = line.y;
            // Centred between the margins.
            const double width = PrintTextWidth(line.text, line.fontName, 16, true);
            EXPECT_NEAR(line.x + width / 2, paperWidth / 2, 1e-6);
        }
        // The header stands above the body.
        EXPECT_LT(printed.texts[2].y + 16 * 1.2 / 72, 1.0 + 1e-9);
        const PrintedText& footer = printed.texts[3];
        EXPECT_EQ(footer.text, "Page" + std::to_string(page));
        EXPECT_EQ(footer.fontSize, 8);
        EXPECT_FALSE(footer.bold);
        EXPECT_GT(footer.y, doc.PageHeight() - 1);
        ASSERT_EQ(printed.pictures.size(), 1u);
        EXPECT_DOUBLE_EQ(printed.pictures[0].x, 1);
        EXPECT_DOUBLE_EQ(printed.pictures[0].width, 6.5);
    }

    EXPECT_EQ(PdfInfoPages(pdf), 3);
    const std::vector<mor::test::PdfImage> images = PdfImages(pdf);
    // Each page brings its one picture, and the 80 pixel width checked below shows that printing
    // it 6.5 inches wide did not resample it.
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2].page, 3);
    EXPECT_EQ(images[2].width, 80);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("RQ9IMAGES"), std::string::npos);
    EXPECT_NE(text.find("BADGE ID:1234"), std::string::npos);
    EXPECT_NE(text.find("Page3"), std::string::npos);
}

TEST_F(VbPrintingTest, HeaderPartsStandLeftCentreAndRight) {
    VbPrintDoc doc;
    doc.SetPreview(true);
    // The left margin of 0.75 and the right one of 0.5 differ on purpose in the checks below, so
    // an exchange of the two would be noticed.
    doc.SetMargins(0.75, 1, 0.5, 1);
    // Only the first two bars divide the text. The third stays part of the right text, which is
    // why "Right|more" is expected.
    doc.SetHeader("Left|Centre %d|Right|more");
    // Nothing is drawn between start and end, yet the page exists and carries its header.
    ASSERT_EQ(doc.StartDoc(), vbErrNone);
    ASSERT_EQ(doc.EndDoc(), vbErrNone);
    // A preview prints nothing.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    const std::vector<PrintedText>& texts = doc.Pages().at(0).texts;
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Left");
    EXPECT_DOUBLE_EQ(texts[0].x, 0.75);
    EXPECT_EQ(texts[1].text, "Centre 1");
    EXPECT_EQ(texts[2].text, "Right|more");
    // The right text is placed by its end: x plus its width must reach the right margin. The
    // measurement has to name the document's own font, Arial 10 without bold.
    const double right = texts[2].x + PrintTextWidth(texts[2].text, "Arial", 10, false);
    EXPECT_NEAR(right, doc.PageWidth() - 0.5, 1e-9);
}

TEST_F(VbPrintingTest, ThePrintDocumentRefusesWhatIsNotADocument) {
    VbPrintDoc doc;
    CBitmap picture;
    MakePicture(picture, 8, 8);
    // Before StartDoc there is no page to draw on or to end, so all three calls are refused with
    // the same error.
    EXPECT_EQ(doc.DrawPicture(picture, "1in", "1in", "1in", "1in"), vbErrInvalidCall);
    EXPECT_EQ(doc.NewPage(), vbErrInvalidCall);
    EXPECT_EQ(doc.EndDoc(), vbErrInvalidCall);
    ASSERT_EQ(doc.StartDoc(), vbErrNone);
    EXPECT_EQ(doc.DrawPicture(picture, "one", "1in", "1in", "1in"), vbErrInvalidPropertyValue);
    // ParseMeasure accepts a minus sign, so it is DrawPicture that refuses a width below zero.
    EXPECT_EQ(doc.DrawPicture(picture, "1in", "1in", "-1in", "1in"), vbErrInvalidPropertyValue);
    EXPECT_EQ(doc.SetCurrentY("x"), vbErrInvalidPropertyValue);
    // The refused text left the position at one inch, where the page began.
    EXPECT_EQ(doc.CurrentY(), 1);
    EXPECT_TRUE(doc.Pages().at(0).pictures.empty());
    // A printer that cannot write: the pages stay for a look, the error is told.
    ::setenv(mor::afx::kPrinterPdfVariable, (dir / "none" / "out.pdf").c_str(), 1);
    ASSERT_EQ(doc.DrawPicture(picture, "1in", "1in", "1in", "1in"), vbErrNone);
    EXPECT_EQ(doc.EndDoc(), vbErrPrinterError);
    EXPECT_EQ(doc.PageCount(), 1);
    // A new document starts from nothing.
    ASSERT_EQ(doc.StartDoc(), vbErrNone);
    // StartDoc opens the first page at once, and the picture kept from the failed document is no
    // longer on it.
    EXPECT_TRUE(doc.Pages().at(0).pictures.empty());
    doc.KillDoc();
    EXPECT_EQ(doc.PageCount(), 0);
}

TEST_F(VbPrintingTest, ThePreviewShowsThePages) {
    VbForm form("preview");
    ASSERT_TRUE(form.Load());
    VbPrintDoc doc;
    ASSERT_TRUE(doc.CreatePreview(&form, 1, CRect(0, 0, 524, 506)));
    ASSERT_NE(doc.PreviewWindow(), nullptr);
    // The preview window wraps a Qt widget, which is looked up among its children so that the test
    // can ask it for the page count.
    auto* widget = mor::afx::ClientWidget(doc.PreviewWindow())->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    CBitmap picture;
    MakePicture(picture, 352, 288);
    doc.SetPreview(true);
    doc.SetTextSize(10);
    ASSERT_EQ(doc.StartDoc(), vbErrNone);
    doc.SetHeader("|RQ9IMAGES\n15/12/2026 10:00:00\nBADGE ID:operator");
    doc.SetFooter("|Page%d");
    for (int i = 0; i < 2; ++i) {
        // The height keeps the picture's proportions: 3 * 288 / 352 is 2.4545.
        ASSERT_EQ(doc.DrawPicture(picture, "1in", "1in", "3in", "2.4545in"), vbErrNone);
        if (i == 0) {
            ASSERT_EQ(doc.NewPage(), vbErrNone);
        }
    }
    ASSERT_EQ(doc.EndDoc(), vbErrNone);
    form.ShowWindow(SW_SHOW);
    // The preview may take up the pages only while messages are handled, so the test pumps until
    // both are there.
    EXPECT_TRUE(mor::afx::test::PumpUntil([&] { return widget->pageCount() == 2; }));
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // A look at page 1 as it stands on paper.
    CBitmap page;
    ASSERT_TRUE(doc.RenderPage(1, 60, page));
    CBitmap none;
    EXPECT_FALSE(doc.RenderPage(3, 60, none));
    const QImage& image = page.Data()->image;
    // At 60 dots an inch the image's width is the paper's width times 60, rounded: paper of 8.5
    // inches would give 510 pixels.
    EXPECT_EQ(image.width(), static_cast<int>(std::lround(doc.PageWidth() * 60)));
    // The picture's red half at 1.5 inches across, 2 down; white paper outside it.
    EXPECT_EQ(image.pixel(90, 120), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(30, 400), qRgb(255, 255, 255));
    const char* out = std::getenv("MOR_TEST_OUTPUT_DIR");
    // The environment variable wins. Without it the directory of the same name, fixed when the
    // test was built, is used.
    const std::filesystem::path shots =
        out ? std::filesystem::path(out) : std::filesystem::path(MOR_TEST_OUTPUT_DIR);
    EXPECT_TRUE(image.save(QString::fromStdString((shots / "print-document-page1.png").string())));
    QWidget* window = mor::afx::WindowWidget(&form);
    window->resize(540, 520);
    // The new size has to be laid out and painted before the window is grabbed.
    mor::afx::test::Pump();
    EXPECT_TRUE(
        window->grab().save(QString::fromStdString((shots / "print-preview.png").string())));
}

TEST_F(VbPrintingTest, TheSaveDialogAnswersFromTheScript) {
    const std::string existing = (dir / "kept.txt").string();
    std::ofstream(existing) << "x";
    struct Case {
        const char* name;
        std::string answer; // "" cancels
        bool cancelError;
        int result;
        std::string fileName; // afterwards
    };
    // Two cases share this result: the name "log" has to become the same path once the default
    // extension is added.
    const std::string chosen = (dir / "log.txt").string();
    const Case cases[] = {
        {"a path chosen", chosen, true, vbErrNone, chosen},
        {"a name without extension takes the default", (dir / "log").string(), true, vbErrNone,
         chosen},
        {"cancel with CancelError", "", true, vbErrDialogCancelled, "start.txt"},
        {"cancel without CancelError", "", false, vbErrNone, "start.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts are made anew for each case, so no answer or count passes from one to the
        // next.
        ScriptedPrompts prompts;
        prompts.AnswerFileDialog(c.answer);
        VbCommonDialog dialog;
        dialog.DialogTitle = "Save Current Text Data to a File";
        dialog.Filter = "Text File (*.txt)|*.txt";
        // The extension is given with its dot here and without it in the next test. Both must lead
        // to a single dot in the name.
        dialog.DefaultExt = ".txt";
        dialog.FileName = "start.txt";
        dialog.Flags = VbCommonDialog::cdlOFNOverwritePrompt | VbCommonDialog::cdlOFNHideReadOnly;
        dialog.CancelError = c.cancelError;
        // Cancelling leaves FileName as it was in both cases. CancelError decides only whether the
        // call reports the cancel as an error or returns as if nothing had happened.
        EXPECT_EQ(dialog.ShowSave(), c.result);
        EXPECT_EQ(dialog.FileName, c.fileName);
    }
    EXPECT_EQ(ErrorText(vbErrDialogCancelled), "Cancel was selected.");
}

TEST_F(VbPrintingTest, TheSaveDialogItselfShowsItsSettingsAndAsksBeforeOverwriting) {
    std::ofstream(dir / "kept.txt") << "x";
    std::ofstream(dir / "other.rqb") << "x";
    ScriptedPrompts prompts;
    std::string title;
    std::vector<std::string> listed;
    // First try the existing file and refuse to replace it, then a new name without extension.
    prompts.AnswerModal([&](CDialog& dialog) {
        title = mor::afx::FromQt(mor::afx::WindowWidget(&dialog)->windowTitle());
        auto* files = dialog.GetDlgItem(CFileDialog::IDC_FILES);
        ASSERT_NE(files, nullptr);
        dialog.SetDlgItemText(CFileDialog::IDC_FILE_NAME, "kept.txt");
        dialog.SendMessage(WM_COMMAND, IDOK);
        // The answer No to the overwrite question must keep the dialog open, or the second name
        // could not be entered.
        ASSERT_FALSE(dialog.IsModalEnded());
        dialog.SetDlgItemText(CFileDialog::IDC_FILE_NAME, "new");
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    // The answer has to be queued before ShowSave, because the question is asked in the middle of
    // it.
    prompts.AnswerMessageBox(IDNO);
    VbCommonDialog dialog;
    dialog.DialogTitle = "Choose Filename";
    dialog.InitDir = dir.string();
    dialog.Filter = "Text File (*.txt)|*.txt";
    dialog.DefaultExt = "txt";
    dialog.Flags = 6;
    dialog.CancelError = true;
    ASSERT_EQ(dialog.ShowSave(), vbErrNone);
    EXPECT_EQ(title, "Choose Filename");
    // Exactly one question was asked: the new name did not exist and went through without one.
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("already exists"), std::string::npos);
    EXPECT_EQ(dialog.FileName, (dir / "new.txt").string());
    EXPECT_EQ(dialog.FileTitle(), "new.txt");
}

TEST_F(VbPrintingTest, ThePrinterSetUpFollowsTheScript) {
    struct Case {
        int answer;
        bool cancelError;
        int result;
    };
    const Case cases[] = {
        {IDOK, true, vbErrNone},
        {IDCANCEL, true, vbErrDialogCancelled},
        {IDCANCEL, false, vbErrNone},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        prompts.AnswerPrintDialog(c.answer);
        VbCommonDialog dialog;
        dialog.Flags = VbCommonDialog::cdlPDPrintSetup;
        dialog.CancelError = c.cancelError;
        EXPECT_EQ(dialog.ShowPrinter(), c.result);
        // The count shows that the dialog was really run in each case. The result alone could not
        // tell, since a cancel without CancelError also returns no error.
        EXPECT_EQ(prompts.PrintDialogs(), 1);
    }
}

TEST(VbLoginNameTest, IsTheAccountOfTheProcess) {
    // The effective user id is used, so the expected name is that of the account the process acts
    // as and does not depend on environment variables.
    const passwd* entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(LoginName(), entry->pw_name);
    EXPECT_FALSE(LoginName().empty());
}

} // namespace
