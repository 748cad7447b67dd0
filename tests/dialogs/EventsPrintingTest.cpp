// The events list's printing on the default printer, here a PDF file: the listing's pages
// follow the lines a page holds in the printer font, and a still prints on one page with its
// picture; a still that cannot be loaded or a printer that cannot write prints nothing.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/events/PrinterEventsPrinting.h"
#include "platform/afx/PrintDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Outcome = EventsPrinting::Outcome;

// Every test prints into a PDF in a directory of its own and judges the result by that file. SetUp
// points the printer variable at the PDF and only then asks for the lines a page holds, so the
// answer comes from the same printer the test uses. The tests then compare the returned outcome
// with the page count, with the raw bytes read by Pdf, or with the file's absence. WriteStill
// supplies real pictures, and TearDown takes back both the variable and the directory.
class EventsPrintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        dir = std::filesystem::temp_directory_path() /
              ("events_print_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        pdf = dir / "printed.pdf";
        // The last argument, 1, replaces a value already set in the environment, so a printer
        // chosen outside the test does not get the pages.
        setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
        // The default printer answers before any still is read (this also loads the printing
        // plugins ahead of the picture readers, which the leak checker needs at exit).
        perPage = PrinterEventsPrinting::LinesPerPage();
        // The listing cases are multiples of this number. A fatal failure here keeps the test body
        // from running with a useless page size.
        ASSERT_GT(perPage, 20);
    }
    void TearDown() override {
        // The variable belongs to the whole process. Left set, it would send a later print to a
        // directory that no longer exists.
        unsetenv(mor::afx::kPrinterPdfVariable);
        std::filesystem::remove_all(dir);
    }
    // A PDF that is missing yields an empty string, so searches in it find nothing.
    std::string Pdf() const {
        std::ifstream in(pdf, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // An uncompressed true-colour Targa still, as the capture cards save them.
    std::filesystem::path WriteStill(int width, int height) const {
        // The Targa header is 18 bytes. The bytes left at zero mean no identification text and no
        // colour map, so the pixels begin right after it.
        std::string bytes(18, '\0');
        bytes[2] = 2;
        // Sizes are stored low byte first: a width of 300 would give 0x2C and then 0x01.
        bytes[12] = static_cast<char>(width & 0xFF);
        bytes[13] = static_cast<char>(width >> 8);
        bytes[14] = static_cast<char>(height & 0xFF);
        bytes[15] = static_cast<char>(height >> 8);
        bytes[16] = 24;
        // Three bytes per pixel match the 24 bits declared above, so a 64 by 48 still has 9216
        // bytes of picture. The casts let the values wrap, which gives a varying pattern.
        for (int i = 0; i < width * height; ++i) {
            bytes += {static_cast<char>(i), static_cast<char>(i / 7), static_cast<char>(200)};
        }
        const std::filesystem::path file = dir / "03141502.tga";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    std::filesystem::path dir;
    std::filesystem::path pdf;
    int perPage = 0;
    PrinterEventsPrinting printing;
};

TEST_F(EventsPrintingTest, TheListingTakesThePagesItsLinesNeed) {
    const auto lines = [](int count) {
        Lines out;
        for (int i = 0; i < count; ++i) {
            out.push_back("03/14/26 15:02:" + std::to_string(i % 60) +
                          "  Login                          oper");
        }
        return out;
    };
    struct Case {
        const char* name;
        int lines;
        int pages;
    };
    // If a page held 60 lines, 60 would give one page, 120 two and 121 three. The title takes no
    // line away from the first page.
    const Case cases[] = {
        {"an empty list prints the title page alone", 0, 1},
        {"one line shares the title's page", 1, 1},
        {"a page's worth fills the first page", perPage, 1},
        {"twice a page's worth gives two pages", 2 * perPage, 2},
        {"one line more starts a third", 2 * perPage + 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a print that wrote nothing could pass on the pages of the case before.
        // Removing a file that does not exist is no error, as in the first case.
        std::filesystem::remove(pdf);
        EXPECT_EQ(printing.PrintListing("Log File Of The User: oper", lines(c.lines)),
                  Outcome::Printed);
        EXPECT_EQ(mor::afx::test::PdfPageCount(pdf), c.pages);
    }
}

TEST_F(EventsPrintingTest, AStillPrintsOnOnePageWithItsPicture) {
    const std::filesystem::path still = WriteStill(64, 48);
    EXPECT_EQ(printing.PrintStill(still.string(), {"Capture File " + still.string(),
                                                   "Capture Date/Time 03/14/26  15:02:07"}),
              Outcome::Printed);
    EXPECT_EQ(mor::afx::test::PdfPageCount(pdf), 1);
    const std::string bytes = Pdf();
    // A PDF keeps an image's dictionary as plain text even when its pixels are compressed, so the
    // keys can be searched for directly. The unequal sides would show up a swap of width and
    // height.
    EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_NE(bytes.find("/Width 64"), std::string::npos);
    EXPECT_NE(bytes.find("/Height 48"), std::string::npos);
}

TEST_F(EventsPrintingTest, NothingPrintsWithoutAStillOrAPrinterThatWrites) {
    const std::filesystem::path notAPicture = dir / "03141503.tga";
    std::ofstream(notAPicture) << "03/14/26 15:02:07\tLogin\toper\r\n";
    // This still is readable, so in the last case only the printer can be the cause of the
    // refusal.
    const std::filesystem::path still = WriteStill(8, 8);
    struct Case {
        const char* name;
        std::string file;
        bool printer;
        Outcome outcome;
    };
    // The case without a printer must stay last: it changes the variable and the loop does not set
    // it back.
    const Case cases[] = {
        {"a missing still", (dir / "03141504.tga").string(), true, Outcome::NoPicture},
        {"a file that is no picture", notAPicture.string(), true, Outcome::NoPicture},
        {"no still named", "", true, Outcome::NoPicture},
        {"a printer that cannot write", still.string(), false, Outcome::NoPrinter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(pdf);
        if (!c.printer) {
            setenv(mor::afx::kPrinterPdfVariable, (dir / "no such folder" / "out.pdf").c_str(), 1);
        }
        EXPECT_EQ(printing.PrintStill(c.file, {"Capture File x"}), c.outcome);
        EXPECT_FALSE(std::filesystem::exists(pdf));
        if (!c.printer) {
            EXPECT_EQ(printing.PrintListing("Log File Of The User: oper", {"a"}),
                      Outcome::NoPrinter);
        }
    }
}

} // namespace
