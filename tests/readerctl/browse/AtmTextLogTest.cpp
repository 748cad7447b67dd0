// The ATM/POS text log offscreen: texts split into stamped lines with the place of their image,
// the freeze at 32,000 lines, clicks that play from a line, the saved file's bytes, a save that
// fails, printing into a PDF, and the control's handlers of the window's events. Then the RS232
// text display's highlight on virtual time.
#include "afx/AfxTestSupport.h"
#include "readerctl/FakeControlContext.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WindowRows.h"
#include "platform/vb/VbPictureBox.h"
#include "platform/vb/VbPrinter.h"
#include "platform/vb/VbScheduler.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "platform/win/SysCalls.h"
#include "readerctl/browse/DiskBrowse.h"
#include "readerctl/browse/frmATMText.h"

#include "platform/afx/WindowRows.h"
#include "readerctl/browse/frmDisplay.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace mor::readerctl;
using namespace mor::readerctl::test;
namespace fs = std::filesystem;

namespace {

struct Played {
    int16_t disk;
    int32_t block;
    uint8_t field;
    uint8_t camera;
    bool operator==(const Played&) const = default;
};

// The window's events as a control that records them.
class RecordingEvents : public AtmTextEvents {
public:
    void PositionPlayPointer(int16_t& disk, int32_t& block, uint8_t& field,
                             uint8_t& camera) override {
        played.push_back({disk, block, field, camera});
    }
    void Done() override { ++done; }
    void PrintPicture(int16_t& currentY) override { pictureAt.push_back(currentY); }
    void LoadFormInfo(frmATMText&) override { ++loads; }
    void SaveFormInfo(frmATMText&) override { ++saves; }

    std::vector<Played> played;
    std::vector<int16_t> pictureAt;
    int done = 0;
    int loads = 0;
    int saves = 0;
};

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Runs a program and gives what it wrote on its standard output.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        pclose(pipe);
    }
    return text;
}

class AtmTextLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        folder = fs::path(MOR_TEST_OUTPUT_DIR) / "atm-text-log" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(log.Load());
    }
    void TearDown() override {
        if (log.Loaded()) {
            log.Unload();
        }
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < log.LineCount(); ++i) {
            lines.push_back(log.LineAt(i).shown);
        }
        return lines;
    }

    mor::afx::ScriptedPrompts prompts;
    RecordingEvents events;
    frmATMText log{events};
    fs::path folder;
};

TEST_F(AtmTextLogTest, LoadsWithTheBoxesCheckedAndTheLogRunning) {
    EXPECT_EQ(events.loads, 1);
    EXPECT_TRUE(log.ButtonValue("chkTime"));
    EXPECT_TRUE(log.ButtonValue("chkCamNum"));
    EXPECT_FALSE(log.Frozen());
    EXPECT_EQ(log.ListBackColour(), frmATMText::kRunningColour);
    EXPECT_EQ(log.GetWindowText(), GetResText(6060));
    EXPECT_EQ(log.Control("chkFreeze")->GetWindowText(), GetResText(6063));
}

// Each text of a till becomes its lines, each stamped as the boxes say and carrying the place of
// the image it came with.
TEST_F(AtmTextLogTest, TextsBecomeStampedLines) {
    const std::string midnight = GeneralDateText(0); // a date alone: midnight has no time
    const std::string noon = GeneralDateText(12 * 3600);
    struct Case {
        const char* name;
        std::string text;
        bool time;
        bool camera;
        uint32_t unitTime;
        uint8_t cameraIndex;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF between two lines gives both, stamped with date and camera from 1",
         "A\r\nB",
         true,
         true,
         0,
         0,
         {"<" + midnight + " 1> A", "<" + midnight + " 1> B"}},
        {"a line feed alone keeps the line before it",
         "A\nB",
         true,
         true,
         0,
         0,
         {"<" + midnight + " 1> A", "<" + midnight + " 1> B"}},
        {"a carriage return alone ends a line too", "A\rB", false, false, 0, 0, {"A", "B"}},
        {"both boxes unchecked: the text alone", "SALE 12.00", false, false, 0, 0, {"SALE 12.00"}},
        {"time only", "X", true, false, 12 * 3600, 4, {"<" + noon + "> X"}},
        {"camera only, counted from 1", "X", false, true, 0, 15, {"<16> X"}},
        {"blanks trimmed at both ends", "   TOTAL   \r\n  ", false, false, 0, 0, {"TOTAL", ""}},
        {"an empty line between two breaks is kept",
         "A\r\r\nB",
         false,
         false,
         0,
         0,
         {"A", "", "B"}},
        {"a text ending in a break ends with an empty line", "A\n", false, false, 0, 0, {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear_Log();
        log.SetShowTimestamp(c.time);
        log.SetShowCameraNumber(c.camera);
        log.AddText(c.text, 2, 1234, 7, c.unitTime, c.cameraIndex);
        EXPECT_EQ(Lines(), c.lines);
        for (int i = 0; i < log.LineCount(); ++i) {
            EXPECT_EQ(log.IndexText(i), "2,1234,7," + std::to_string(c.cameraIndex));
        }
        // The last line is the one selected, so the list shows it.
        EXPECT_EQ(log.SelectedLines(), std::vector<int>{log.LineCount() - 1});
    }
}

// A script outside reads the log's lines from its window, as it reads a grid's rows.
TEST_F(AtmTextLogTest, TheWindowTellsItsLinesAsRows) {
    log.SetShowTimestamp(false);
    log.SetShowCameraNumber(true);
    log.AddText("SALE 12.00\r\nTOTAL", 0, 1, 2, 0, 3);
    std::vector<std::string> rows;
    ASSERT_EQ(log.SendMessage(WM_MOR_GETROWS, 0, reinterpret_cast<LPARAM>(&rows)), 1);
    EXPECT_EQ(rows, (std::vector<std::string>{"<4> SALE 12.00", "<4> TOTAL"}));
}

TEST_F(AtmTextLogTest, EmptyTextsAndAFrozenLogAddNothing) {
    log.AddText("", 0, 1, 1, 0, 0);
    EXPECT_EQ(log.LineCount(), 0);
    log.SetFreeze(true);
    EXPECT_EQ(log.ListBackColour(), frmATMText::kFrozenColour);
    log.AddText("A", 0, 1, 1, 0, 0);
    EXPECT_EQ(log.LineCount(), 0);
    log.SetFreeze(false);
    EXPECT_EQ(log.ListBackColour(), frmATMText::kRunningColour);
    log.AddText("A", 0, 1, 1, 0, 0);
    EXPECT_EQ(log.LineCount(), 1);
}

// At 32,000 lines a text still goes in whole; past them the next text freezes the log.
TEST_F(AtmTextLogTest, PastThirtyTwoThousandLinesTheLogFreezes) {
    for (int i = 0; i < frmATMText::kMostLines; ++i) {
        log.AppendRow({"line", 0, i, 0, 0});
    }
    log.AddText("A\r\nB", 0, 1, 1, 0, 0);
    EXPECT_EQ(log.LineCount(), frmATMText::kMostLines + 2);
    EXPECT_FALSE(log.Frozen());
    log.AddText("C", 0, 1, 1, 0, 0);
    EXPECT_EQ(log.LineCount(), frmATMText::kMostLines + 2);
    EXPECT_TRUE(log.Frozen());
    EXPECT_EQ(log.ListBackColour(), frmATMText::kFrozenColour);
    // Clear empties the log and lets it run again.
    log.ClickClear();
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_FALSE(log.Frozen());
    EXPECT_EQ(log.ListBackColour(), frmATMText::kRunningColour);
}

TEST_F(AtmTextLogTest, AClickPlaysFromTheLineOnlyWhileFrozen) {
    log.AddText("A", 1, 10, 3, 0, 0);
    log.AddText("B\r\nC", 0, 70000, 255, 0, 31);
    log.ClickLine(1);
    EXPECT_TRUE(events.played.empty()) << "a running log does not position play";
    log.SetFreeze(true);
    log.ClickLine(2);
    log.ClickLine(0);
    EXPECT_EQ(events.played, (std::vector<Played>{{0, 70000, 255, 31}, {1, 10, 3, 0}}));
}

TEST_F(AtmTextLogTest, SavedFileHoldsTheLinesAsShownEndedByCrLf) {
    log.SetShowTimestamp(false);
    log.AddText("A\nB", 0, 1, 1, 0, 0);
    log.SetShowCameraNumber(false);
    log.AddText(" C ", 0, 2, 1, 0, 0);
    const fs::path all = folder / "all.txt";
    prompts.AnswerFileDialog(all.string());
    log.SaveAllLines();
    // <1> A CR LF, <1> B CR LF, C CR LF
    EXPECT_EQ(ReadBytes(all), "<1> A\r\n<1> B\r\nC\r\n");
    EXPECT_TRUE(prompts.Messages().empty());

    log.SelectLines({0, 2});
    const fs::path selected = folder / "selected.txt";
    prompts.AnswerFileDialog(selected.string());
    log.SaveSelectedLines();
    EXPECT_EQ(ReadBytes(selected), "<1> A\r\nC\r\n");

    // Cancelled: nothing written, nothing said.
    prompts.AnswerFileDialog("");
    log.SaveAllLines();
    EXPECT_TRUE(prompts.Messages().empty());
}

TEST_F(AtmTextLogTest, SavingAnEmptyLogSaysThereIsNothing) {
    log.SaveAllLines();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6073));
    EXPECT_EQ(prompts.Messages()[0].caption, GetResText(6009));
}

// A save that fails is told, and the file saved before stays whole.
TEST_F(AtmTextLogTest, AFailedSaveIsToldAndTheOldFileStays) {
    const fs::path file = folder / "till.txt";
    {
        std::ofstream old(file, std::ios::binary);
        old << "old lines\r\n";
    }
    log.AddText("NEW", 0, 1, 1, 0, 0);
    {
        mor::win::ScopedSysCallFaults faults{
            {.call = mor::win::SysCall::Write, .nth = 1, .error = ENOSPC, .times = 0}};
        prompts.AnswerFileDialog(file.string());
        log.SaveAllLines();
    }
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_NE(prompts.Messages()[0].text.find("problem saving"), std::string::npos);
    EXPECT_NE(prompts.Messages()[0].text.find(file.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(file), "old lines\r\n");
    // Nothing of the failed save is left beside it.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// Printing into a PDF: the heading, the date, the picture that the control draws, and the
// selected lines; lines that do not fit on the page go on to the next.
TEST_F(AtmTextLogTest, PrintsHeadingPictureAndLinesOntoPagesOfAPdf) {
    const fs::path pdf = folder / "printout.pdf";
    ASSERT_EQ(setenv("MOR_DEFAULT_PRINTER_PDF", pdf.c_str(), 1), 0);
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2026, 3, 4, 15, 16, 17));
    mor::win::ScopedClock useClock(clock);
    // The control's handler draws a picture where the page wants it.
    mor::vb::VbPictureBox picture;
    picture.SetPictureSize(64, 48);
    picture.ImageDC().FillSolidRect(0, 0, 64, 48, RGB(200, 30, 30));
    struct PictureEvents : RecordingEvents {
        mor::vb::VbPictureBox* picture = nullptr;
        void PrintPicture(int16_t& currentY) override {
            RecordingEvents::PrintPicture(currentY);
            mor::vb::Printer().PaintPicture(picture->Image(), 0.5, 0.5, 4.0, 3.0);
        }
    } printing;
    printing.picture = &picture;
    frmATMText printed(printing);
    ASSERT_TRUE(printed.Load());
    printed.SetShowTimestamp(false);
    printed.SetShowCameraNumber(false);
    std::vector<int> all;
    for (int i = 0; i < 80; ++i) {
        printed.AddText("LINE" + std::to_string(i), 0, i, 0, 0, 0);
        all.push_back(i);
    }
    printed.SelectLines(all);
    printed.PrintSelectedLines();
    printed.Unload();
    unsetenv("MOR_DEFAULT_PRINTER_PDF");

    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6072));
    ASSERT_EQ(printing.pictureAt.size(), 1u);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string page1 = Output("pdftotext -f 1 -l 1 -layout '" + pdf.string() + "' -");
    const std::string page2 = Output("pdftotext -f 2 -l 2 -layout '" + pdf.string() + "' -");
    EXPECT_NE(page1.find("ATM / POS Text Printout"), std::string::npos) << page1;
    EXPECT_NE(page1.find(GeneralDateText(*UnitTimeOfDate(2026, 3, 4, 15, 16, 17))),
              std::string::npos)
        << page1;
    EXPECT_NE(page1.find("LINE0\n"), std::string::npos) << page1;
    // The last line goes onto the second page, and no line is lost between them.
    EXPECT_EQ(page1.find("LINE79"), std::string::npos);
    EXPECT_NE(page2.find("LINE79"), std::string::npos) << page2;
    for (int i = 0; i < 80; ++i) {
        const std::string line = "LINE" + std::to_string(i) + "\n";
        EXPECT_TRUE(page1.find(line) != std::string::npos || page2.find(line) != std::string::npos)
            << line;
    }
    // One picture, on the first page.
    const std::string images = Output("pdfimages -list '" + pdf.string() + "'");
    std::istringstream rows(images);
    std::string row;
    int pictures = 0;
    while (std::getline(rows, row)) {
        std::istringstream cells(row);
        int page = 0;
        if (cells >> page && page >= 1) {
            ++pictures;
            EXPECT_EQ(page, 1);
        }
    }
    EXPECT_EQ(pictures, 1) << images;
}

TEST_F(AtmTextLogTest, PrintingWithoutAPrinterSaysSo) {
    unsetenv("MOR_DEFAULT_PRINTER_PDF");
    if (mor::vb::Printer().HasPrinter()) {
        GTEST_SKIP() << "this machine has a default printer";
    }
    log.AddText("A", 0, 1, 1, 0, 0);
    log.PrintSelectedLines();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6074));
}

TEST_F(AtmTextLogTest, ClosingSavesThePlaceThenSaysDone) {
    log.ClickDone();
    EXPECT_FALSE(log.Loaded());
    EXPECT_EQ(events.saves, 1);
    EXPECT_EQ(events.done, 1);
}

TEST_F(AtmTextLogTest, Screenshot) {
    log.AddText("WELCOME\r\nCARD INSERTED", 0, 12, 5, 2'100'000'000u, 2);
    log.AddText("WITHDRAWAL 200.00\r\nTHANK YOU", 0, 13, 1, 2'100'000'060u, 2);
    log.Show();
    // The window's messages run, as between two images: the last line is selected then.
    mor::afx::test::Pump();
    const fs::path png = fs::path(MOR_TEST_OUTPUT_DIR) / "atm-text-log.png";
    ASSERT_TRUE(log.SaveScreenshot(png.string()));
    EXPECT_GT(fs::file_size(png), 0u);
}

// --- The control's handlers ---

class AtmTextHandlersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        DiskBrowseHooks hooks;
        hooks.positionPlayAtField = [this](int32_t block, int32_t field, int32_t spare,
                                           int16_t camera) {
            positions.push_back({int16_t(spare), block, uint8_t(field), uint8_t(camera)});
        };
        browse = std::make_unique<DiskBrowse>(control, std::move(hooks));
        for (CommandRow& row : browse->Commands()) {
            if (row.command == 153) {
                show153 = std::move(row.act);
            }
        }
        ASSERT_TRUE(show153);
    }
    void Show() { ASSERT_TRUE(show153(control, CommandCall{153, 0, 0, {}}).ok()); }

    mor::afx::ScriptedPrompts prompts;
    FakeControlContext control;
    std::unique_ptr<DiskBrowse> browse;
    CommandAction show153;
    std::vector<Played> positions;
};

TEST_F(AtmTextHandlersTest, Custom153ShowsTheLogThatPlaybackFills) {
    BrowseWindows& windows = *browse;
    EXPECT_FALSE(windows.HasAtmTextLog());
    windows.AddAtmText("lost", 0, 1, 1, 0, 0); // no window: nothing
    Show();
    ASSERT_TRUE(windows.HasAtmTextLog());
    frmATMText& log = *browse->AtmTextWindow();
    EXPECT_TRUE(log.IsWindowVisible());
    // The window asked the container for its place at its load.
    const auto asked = control.events.Of<row::GenericStringDataCommand>();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, 0);
    EXPECT_EQ(asked[0].str, "frmATMText");

    windows.AddAtmText("PIN OK", 3, 99, 4, 0, 1);
    ASSERT_EQ(log.LineCount(), 1);
    EXPECT_EQ(log.IndexText(0), "3,99,4,1");
    // A click on a frozen line plays from its image at that very field.
    log.SetFreeze(true);
    log.ClickLine(0);
    EXPECT_EQ(positions, (std::vector<Played>{{3, 99, 4, 1}}));
    // A file opened or a unit connected empties it.
    windows.ClearAtmTextLog();
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_FALSE(log.Frozen());
    // Shown again: the same log, not a second one.
    windows.AddAtmText("X", 0, 1, 1, 0, 0);
    Show();
    EXPECT_EQ(browse->AtmTextWindow(), &log);
    EXPECT_EQ(log.LineCount(), 1);
}

TEST_F(AtmTextHandlersTest, DoneReleasesTheLogAndTheNextOneStartsEmpty) {
    Show();
    browse->AddAtmText("X", 0, 1, 1, 0, 0);
    control.events.rows.clear();
    browse->AtmTextWindow()->ClickDone();
    EXPECT_FALSE(browse->HasAtmTextLog());
    const auto saved = control.events.Of<row::GenericStringDataCommand>();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].command, 1);
    EXPECT_EQ(saved[0].str, "frmATMText");
    Show();
    ASSERT_TRUE(browse->HasAtmTextLog());
    EXPECT_EQ(browse->AtmTextWindow()->LineCount(), 0);
    // The control closing it goes the same way.
    browse->UnloadAtmTextLog();
    EXPECT_FALSE(browse->HasAtmTextLog());
}

// The control's picture printed for the log: 3 inches high in its proportions, at half an inch
// from the top left, the printer's scale given back.
TEST_F(AtmTextHandlersTest, PrintPictureDrawsThePictureThreeInchesHigh) {
    control.picture1.SetPictureSize(320, 240);
    control.picture1.Cls();
    const fs::path pdf = fs::path(MOR_TEST_OUTPUT_DIR) / "atm-text-picture.pdf";
    ASSERT_EQ(setenv("MOR_DEFAULT_PRINTER_PDF", pdf.c_str(), 1), 0);
    mor::vb::VbPrinter& printer = mor::vb::Printer();
    printer.KillDoc();
    printer.SetScaleMode(mor::vb::vbTwips);
    DiskBrowse::PrintPictureForLog(control.picture1);
    unsetenv("MOR_DEFAULT_PRINTER_PDF");
    EXPECT_EQ(printer.ScaleMode(), mor::vb::vbTwips);
    ASSERT_EQ(printer.Pages().size(), 1u);
    ASSERT_EQ(printer.Pages()[0].pictures.size(), 1u);
    const mor::vb::PrintedPicture& p = printer.Pages()[0].pictures[0];
    EXPECT_DOUBLE_EQ(p.x, 0.5);
    EXPECT_DOUBLE_EQ(p.y, 0.5);
    EXPECT_DOUBLE_EQ(p.height, 3.0);
    EXPECT_DOUBLE_EQ(p.width, 4.0);
    printer.KillDoc();
}

// --- The RS232 text display ---

TEST(TextDisplayTest, EachTextStaysHighlightedForOneAndAHalfSeconds) {
    mor::afx::test::EnsureQtApp();
    mor::win::FakeClock clock(mor::win::MakeLocalTime(2026, 1, 1, 0, 0, 0));
    mor::win::ScopedClock useClock(clock);
    mor::vb::VirtualScheduler scheduler(clock);
    mor::vb::ScopedScheduler useScheduler(scheduler);
    frmDisplay display;
    ASSERT_TRUE(display.Load());
    EXPECT_EQ(display.TextBackColour(), frmDisplay::kPlainColour);
    display.UpdateText("CARD 1234");
    EXPECT_EQ(display.Text(), "CARD 1234");
    EXPECT_EQ(display.TextBackColour(), frmDisplay::kHighlightColour);
    scheduler.Advance(std::chrono::milliseconds(1000));
    display.UpdateText("CARD 5678");
    // 1.4 s after the second text: still highlighted, though 2.4 s passed since the first.
    scheduler.Advance(std::chrono::milliseconds(1400));
    EXPECT_EQ(display.TextBackColour(), frmDisplay::kHighlightColour);
    scheduler.Advance(std::chrono::milliseconds(200));
    EXPECT_EQ(display.TextBackColour(), frmDisplay::kPlainColour);
    EXPECT_EQ(display.Text(), "CARD 5678");
    // Done closes it.
    ASSERT_NE(display.Button("Command1"), nullptr);
    display.onControlClick("Command1", -1);
    EXPECT_FALSE(display.Loaded());
}

} // namespace
