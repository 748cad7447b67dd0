// Vidmora as a container meets it: the control host loads the library "Trevicon.dll" by name,
// creates the control by class identifier or ProgID, and runs scripts of puts, gets, calls and
// bag saves on the offscreen platform. This program links none of the control's code: all of it
// comes from the library, which shares the program's platform layers.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "tools/control-host/CControlHostWnd.h"
#include "tools/control-host/ControlHostScript.h"

#include "support/PdfTools.h"
#include "support/ProgramRunner.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/Controls.h"
#include "platform/win/Warning.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Run puts this line before each script. It ties the class identifier and the ProgID to the
// library, so it has to come before a script's first create, and it is needed every time because
// each Run starts with a new host. The closing line break keeps the script's first command on a
// line of its own.
constexpr const char* kRegister =
    "register {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7} Trevicon.Vidmora Trevicon.dll\n";

// Each test hands a script to Run and compares the printed lines with what it expects. The control
// is reached through those lines alone, so a change in the wording of the host's output breaks
// these tests even when the control behaves as before.
class VidmoraHostTest : public DriveRootTest {
protected:
    // The base goes first because it prepares the drive root the tests write into. The Qt
    // application and the control container support must both be in place before Run creates a
    // window and a control inside it.
    void SetUp() override {
        DriveRootTest::SetUp();
        mor::afx::test::EnsureQtApp();
        AfxEnableControlContainer();
    }
    // Undoes SetUp in reverse order: the active host is cleared first, so no pointer to it stays
    // behind for the next test, and then the base takes its drive root down.
    void TearDown() override {
        mor::afx::SetActiveXHost(nullptr);
        DriveRootTest::TearDown();
    }
    // Plays one script in a host of its own and returns the output in the order it came: what the
    // host prints, what the script runner prints and the warnings. The list is declared before
    // everything that writes to it, so it outlives the window, the runner and the warning handler.
    Lines Run(const std::string& script) {
        Lines lines;
        auto print = [&](const std::string& line) { lines.push_back(line); };
        // Warnings join the same list, so a failure text shows them between the commands that
        // caused them. Their "log: " prefix keeps them from being taken for an event or a result
        // when whole lines or prefixes are compared.
        mor::win::ScopedWarningHandler log(
            [&](std::string_view text) { lines.push_back("log: " + std::string(text)); });
        CControlHostWnd host(print);
        EXPECT_TRUE(host.Create(nullptr));
        {
            // The runner works on the host, so the inner block ends its life before the window is
            // destroyed.
            ControlHostScript runner(host, print);
            runner.Run(std::string(kRegister) + script);
        }
        // Destroyed here and not left to the destructor, while the list and the warning handler
        // are still in place, so lines printed as the window goes down are kept too.
        host.DestroyWindow();
        return lines;
    }
    // Compares whole lines, so a result with anything more behind it does not count. It tells
    // neither order nor number; tests that depend on those search or count in the list themselves.
    static bool Has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The "cell" lines printed between two echoed markers.
    static Lines CellsBetween(const Lines& lines, const std::string& marker,
                              const std::string& end) {
        auto from = std::find(lines.begin(), lines.end(), marker);
        // The search for the end starts at the marker, so an equal line further up cannot match.
        // Without the marker both positions are the list's end and the result is empty; without
        // the end line the cells run to the end of the output. Callers therefore check the number
        // of cells before comparing.
        auto to = std::find(from, lines.end(), end);
        Lines cells;
        // With a start position of 0, rfind can match only at the beginning of the line, which
        // makes it a prefix test.
        std::copy_if(from, to, std::back_inserter(cells),
                     [](const std::string& l) { return l.rfind("cell ", 0) == 0; });
        return cells;
    }
    static std::string Joined(const Lines& lines) {
        std::string all;
        for (const std::string& l : lines) {
            all += l + "\n";
        }
        return all;
    }
};

TEST_F(VidmoraHostTest, ANewControlAnswersItsDefaultsAndRefusesReadOnlyPuts) {
    // Two controls are used because the same put is refused in two ways: v is running and answers
    // error 382, d is in design mode and answers 387. Camera titles count from zero, so 0 gives
    // "Camera 1", while -1 and 32 lie outside the range and give an empty text, not an error. The
    // last read of the flag goes by number and has to see the value that was put by name.
    const Lines lines = Run("create v {6C2ADAE4-205D-4C79-A9EC-7A0B02F042A7}\n"
                            "get v WaveletInfoEnable\n"
                            "get v WaveletDisplayEnable\n"
                            "get v Multi_Screen_Mode\n"
                            "get v Search_Text\n"
                            "get v Filename\n"
                            "put v FileSaveFolder \"d:\\x\"\n"
                            "create d Trevicon.Vidmora design\n"
                            "put d FileSaveFolder \"d:\\x\"\n"
                            "get d FileSaveFolder\n"
                            "put v WaveletInfoEnable True\n"
                            "get v 0x68030001\n"
                            "call v Get_Camera_Title 32\n"
                            "call v Get_Camera_Title -1\n"
                            "call v Get_Camera_Title 0\n");
    const std::string all = Joined(lines);
    for (const char* expected : {
             "v.WaveletInfoEnable = False",
             "v.WaveletDisplayEnable = True",
             "v.Multi_Screen_Mode = 1",
             "v.Search_Text = \"*\"",
             "v.Filename = \" \"",
             "v.FileSaveFolder: error 382: 'Set' not supported at run time",
             "d.FileSaveFolder: error 387: 'Set' not permitted",
             "d.FileSaveFolder = \"\"",
             "v.0x68030001 = True",
             "v.Get_Camera_Title(32) = \"\"",
             "v.Get_Camera_Title(-1) = \"\"",
             "v.Get_Camera_Title(0) = \"Camera 1\"",
         }) {
        EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << all;
    }
    // The put by name gave one notice.
    auto put = std::find(lines.begin(), lines.end(), "v.WaveletInfoEnable <- True");
    ASSERT_NE(put, lines.end()) << all;
    // The notice is sent while the put is still under way, so the host prints it directly above
    // the put's own line. The count below is taken over the whole output, not just this put, and
    // has to be two.
    EXPECT_EQ(*(put - 1), "notice v.WaveletInfoEnable") << all;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "notice v.WaveletInfoEnable"), 2) << all;
}

TEST_F(VidmoraHostTest, SettingsAndTheRefusingAudioDevice) {
    // The settings file and the environment variable both have to be there before Run, since the
    // control is created inside it.
    WriteBytes(DataFolder() / "bwval.dat", "SHOW_RQ8=1\r\nGENERIC_OEM=1\r\n");
    setenv("MOR_WAVE_OUT", "none", 1);
    const Lines lines = Run("create v Trevicon.Vidmora\n"
                            "call v CustomWithString 0 | 0 | 0 | \"c:\\data\"\n"
                            "call v Custom 111 | 0 | 0\n"
                            "get v FileSaveFolder\n");
    // Taken back directly after the run, before any check, so the tests that follow in this
    // process do not inherit the refusing audio device.
    unsetenv("MOR_WAVE_OUT");
    const std::string all = Joined(lines);
    // Counts errors of every number, so a second one with another text fails here too; the next
    // check then says which single error it has to be.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.rfind("event v.RecordingError(", 0) == 0; }),
              1)
        << all;
    EXPECT_TRUE(
        Has(lines, "event v.RecordingError(100, \"Unable to Initialize the Audio Device!\")"))
        << all;
    EXPECT_TRUE(Has(lines, "event v.GenericStringDataCommand(6, \"RQ8\", 0, 0, 0)")) << all;
    EXPECT_TRUE(Has(lines, "event v.GenericStringDataCommand(7, \"\", -1, 0, 0)")) << all;
    // The folder given to CustomWithString 0 comes back through the property, although a direct
    // put of that property is refused at run time.
    EXPECT_TRUE(Has(lines, "v.FileSaveFolder = \"c:\\data\"")) << all;
}

TEST_F(VidmoraHostTest, ABagKeepsValuesAndLeavesDefaultsOut) {
    const std::string bag = (root / "v.bag").string();
    // A bag written by hand, to load values the control would not have saved itself: 300 fits the
    // stored two-byte type but is no camera number the control accepts.
    WriteBytes(root / "odd.bag", "PlayCamera = I2 300\nSearch_Text = BSTR \"VOID\"\n");
    // v saves its bag and w is created from it, so the two values travel through the file. x is
    // created from the handwritten bag instead.
    const Lines lines = Run("create v Trevicon.Vidmora\n"
                            "put v Search_Text \"TOTAL\"\n"
                            "put v PlayCamera 4\n"
                            "save v \"" +
                            bag +
                            "\"\n"
                            "create w Trevicon.Vidmora bag \"" +
                            bag +
                            "\"\n"
                            "get w Search_Text\n"
                            "get w PlayCamera\n"
                            "create x Trevicon.Vidmora bag \"" +
                            (root / "odd.bag").string() +
                            "\"\n"
                            "get x PlayCamera\n"
                            "get x Search_Text\n");
    const std::string all = Joined(lines);
    const std::string saved = ReadBytes(bag);
    EXPECT_NE(saved.find("Search_Text"), std::string::npos) << saved;
    // These properties were never put, so they still hold their defaults and must not be written.
    // The search covers the whole file, so the names may not turn up inside a value either.
    for (const char* left : {"Viewport", "Filename", "WaveletDisplayEnable", "Font"}) {
        EXPECT_EQ(saved.find(left), std::string::npos) << left << "\n" << saved;
    }
    EXPECT_TRUE(Has(lines, "w.Search_Text = \"TOTAL\"")) << all;
    EXPECT_TRUE(Has(lines, "w.PlayCamera = 4")) << all;
    // The camera number 300 is replaced by 0 on loading, and the text beside it is still taken
    // over: one unusable value does not spoil the rest of the bag.
    EXPECT_TRUE(Has(lines, "x.PlayCamera = 0")) << all;
    EXPECT_TRUE(Has(lines, "x.Search_Text = \"VOID\"")) << all;
}

TEST_F(VidmoraHostTest, TheHostShowsTheLightBluePicture) {
    const std::filesystem::path shot =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "vidmora-host.png";
    // The pause lets the control paint before the picture of the window is taken.
    const Lines lines = Run("create v Trevicon.Vidmora at 10 10 280 240\n"
                            "wait 50\n"
                            "screenshot \"" +
                            shot.string() + "\"\n");
    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull()) << Joined(lines);
    // The picture fills the control's top-left 225 x 193 pixels.
    bool lightBlue = false;
    // Looking at every fourth pixel in both directions is enough, since no block of 4 x 4 pixels
    // can lie between the samples. Both loops stop at the first hit. A QColor made from a pixel
    // value ignores its alpha, so only the colour is compared.
    for (int y = 0; y < image.height() && !lightBlue; y += 4) {
        for (int x = 0; x < image.width() && !lightBlue; x += 4) {
            lightBlue = QColor(image.pixel(x, y)) == QColor(0x80, 0x80, 0xFF);
        }
    }
    EXPECT_TRUE(lightBlue);
}

// The control is as large as its layout, whatever rectangle the container gave it first: it
// sets its own size and the container's site takes it, so no part of the control lies beside
// the picture, and every cell lies inside the control.
TEST_F(VidmoraHostTest, TheControlTakesTheSizeOfEachLayout) {
    // The control is offered 720 x 600 and then measured after each of three layout changes. Each
    // "cells" command prints one "placed" line for the control, followed by a line for each of its
    // cells.
    const Lines lines = Run("size 760 640\n"
                            "create v Trevicon.Vidmora at 10 10 720 600\n"
                            "put v Multi_Screen_Mode 2\n"
                            "cells v\n"
                            "put v Multi_Screen_Mode 30\n"
                            "cells v\n"
                            "put v Full_Screen_Mode 1\n"
                            "cells v\n");
    struct Placed {
        int left, top, width, height;
    };
    // The two lists run in parallel: cells[i] holds the cells printed after the control's
    // rectangle controls[i].
    std::vector<Placed> controls;
    std::vector<std::vector<Placed>> cells;
    // Each line is read afresh with its own stream and a zeroed rectangle, so a line that does not
    // parse leaves nothing behind for the next one. Lines of other kinds are passed over.
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::string word, name, at;
        Placed p{};
        int cell = 0, camera = 0;
        // The reads are part of the condition, so a rectangle is stored only when all four numbers
        // were there. Every "placed" line also opens a new list of cells.
        if (line.starts_with("placed ") &&
            in >> word >> name >> at >> p.left >> p.top >> p.width >> p.height) {
            controls.push_back(p);
            cells.emplace_back();
        } else if (line.starts_with("cell ") && !cells.empty() &&
                   in >> word >> cell >> word >> camera >> at >> p.left >> p.top >> p.width >>
                       p.height) {
            cells.back().push_back(p);
        }
    }
    // Sixteen cells of 173 x 126 pixels (PAL), of 87 x 62, and one camera of 346 x 254.
    const Placed expected[] = {{10, 10, 706, 583}, {10, 10, 362, 327}, {10, 10, 355, 288}};
    // Has to stop the test on a mismatch, because the loop indexes both arrays with the same
    // number. The expected sizes are the cells plus a fixed margin: 4 x 173 + 14 = 706 and 4 x 126
    // + 79 = 583, then 4 x 87 + 14 = 362 and 4 x 62 + 79 = 327, while the single camera adds 9 and
    // 34 to 346 x 254.
    ASSERT_EQ(controls.size(), std::size(expected)) << Joined(lines);
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls[i].left, expected[i].left);
        EXPECT_EQ(controls[i].top, expected[i].top);
        EXPECT_EQ(controls[i].width, expected[i].width);
        EXPECT_EQ(controls[i].height, expected[i].height);
        // Without this, a layout that printed no cells would pass, as the loop below would have
        // nothing to check.
        EXPECT_FALSE(cells[i].empty());
        for (const Placed& cell : cells[i]) {
            EXPECT_GE(cell.left, controls[i].left);
            EXPECT_GE(cell.top, controls[i].top);
            // Edges are compared as sums in the host's coordinates. In the first layout no cell
            // may reach beyond 10 + 706 = 716 to the right or 10 + 583 = 593 downwards.
            EXPECT_LE(cell.left + cell.width, controls[i].left + controls[i].width);
            EXPECT_LE(cell.top + cell.height, controls[i].top + controls[i].height);
        }
    }
}

// A container prints the picture shown: one page of the PDF printer, the picture in its pixels.
TEST_F(VidmoraHostTest, PrintImagePrintsThePictureShown) {
    const std::filesystem::path pdf = root.path() / "printed.pdf";
    ::setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
    // The variable that sends the printer's output to a file is set only around this run, so no
    // other test prints into the same document.
    const Lines lines = Run("create v Trevicon.Vidmora at 10 10 280 240\n"
                            "wait 50\n"
                            "call v Print_Image\n");
    ::unsetenv(mor::afx::kPrinterPdfVariable);
    // The method returns no value, which the host prints as Empty. That it printed anything is
    // shown only by the file checked next.
    EXPECT_TRUE(Has(lines, "v.Print_Image() = Empty")) << Joined(lines);
    EXPECT_EQ(mor::test::PdfInfoPages(pdf), 1);
    const std::vector<mor::test::PdfImage> images = mor::test::PdfImages(pdf);
    // Stops the test when the page holds no picture, before the first one is read.
    ASSERT_EQ(images.size(), 1u);
    // The whole picture of the starting layout, sized by its cells, though the container shows
    // only part of it.
    EXPECT_EQ(images[0].width, 358);
    EXPECT_EQ(images[0].height, 295);
}

// A container opens and closes controls all day: one made after another went lays its cells
// out and prints its picture as the first did, though the first left the library's shared
// source set up as a new control's properties set it.
TEST_F(VidmoraHostTest, AControlMadeAfterAnotherWentStartsAsTheFirstDid) {
    const std::filesystem::path pdf = root.path() / "printed.pdf";
    ::setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
    // The first control is destroyed before the second is created, so the two never live together.
    // Both get the same rectangle and the same pause, and only the second prints, so the one page
    // in the file is its own.
    const Lines lines = Run("create a Trevicon.Vidmora at 10 10 280 240\n"
                            "wait 50\n"
                            "echo first\n"
                            "cells a\n"
                            "destroy a\n"
                            "create b Trevicon.Vidmora at 10 10 280 240\n"
                            "wait 50\n"
                            "echo second\n"
                            "cells b\n"
                            "echo printed\n"
                            "call b Print_Image\n");
    ::unsetenv(mor::afx::kPrinterPdfVariable);
    const std::string all = Joined(lines);
    const Lines first = CellsBetween(lines, "first", "second");
    // The number is checked first because two empty lists would compare equal. The comparison that
    // follows takes the lines as text, so the order of the cells, their cameras and their
    // positions all have to agree.
    ASSERT_EQ(first.size(), 16u) << all;
    EXPECT_EQ(CellsBetween(lines, "second", "printed"), first) << all;
    EXPECT_TRUE(Has(lines, "b.Print_Image() = Empty")) << all;
    EXPECT_EQ(mor::test::PdfInfoPages(pdf), 1);
    const std::vector<mor::test::PdfImage> images = mor::test::PdfImages(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 358);
    EXPECT_EQ(images[0].height, 295);
}

// Controls alive at once share the library's state: one that goes while another lives leaves
// it to the living one, so the next control made beside it starts as the one before did.
TEST_F(VidmoraHostTest, AControlGoingBesideAnotherLeavesTheSharedStateToIt) {
    // a is there only to stay alive through the whole script. The cells compared are those of b,
    // made beside a, and of c, made beside a after b has gone, so both start under the same
    // conditions.
    const Lines lines = Run("create a Trevicon.Vidmora at 10 10 280 240\n"
                            "create b Trevicon.Vidmora at 10 10 280 240\n"
                            "echo b\n"
                            "cells b\n"
                            "destroy b\n"
                            "create c Trevicon.Vidmora at 10 10 280 240\n"
                            "echo c\n"
                            "cells c\n"
                            "echo end\n");
    const std::string all = Joined(lines);
    // The markers are the bare words "b" and "c". They are matched as whole lines, so a line that
    // merely contains the letter does not end the range.
    const Lines second = CellsBetween(lines, "b", "c");
    ASSERT_EQ(second.size(), 16u) << all;
    EXPECT_EQ(CellsBetween(lines, "c", "end"), second) << all;
}

TEST_F(VidmoraHostTest, TheRecordingMethodsAndTheRecordDatabaseCommand) {
    const std::string file = (root / "rec.rdb").string();
    // The order carries the test: recording without an open file is refused with 1, the first open
    // gives 0, opening again while the file is open gives 2, and only then does Start_Recording
    // return 0. The commands numbered 129 come after the close, so the file they name is no longer
    // held by the record methods.
    const Lines lines = Run("create v Trevicon.Vidmora\n"
                            "call v Start_Recording 3\n"
                            "call v Open_Record_File \"" +
                            file +
                            "\" | False\n"
                            "call v Open_Record_File \"" +
                            file +
                            "\" | False\n"
                            "call v Start_Recording 3\n"
                            "call v Stop_Recording\n"
                            "call v Close_Record_File\n"
                            "call v Close_Record_File\n"
                            "call v CustomWithString 129 | 0 | 0 | \"" +
                            file +
                            "\"\n"
                            "call v CustomWithString 129 | 3 | 0 | \"\"\n"
                            "call v CustomWithString 129 | 2 | 0 | \"\"\n");
    const std::string all = Joined(lines);
    for (const std::string& expected : {
             std::string("v.Start_Recording(3) = 1"),
             "v.Open_Record_File(\"" + file + "\", False) = 0",
             "v.Open_Record_File(\"" + file + "\", False) = 2",
             std::string("v.Start_Recording(3) = 0"),
             std::string("event v.RecordingStopped(0)"),
             std::string("v.Close_Record_File() = 0"),
             std::string("event v.GenericStringCommand(3, \"\")"),
             std::string("event v.GenericStringCommand(2, \"\")"),
         }) {
        EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << all;
    }
    // The open call creates the file, so it has to be on the disk even though no picture was
    // recorded into it.
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(VidmoraHostTest, PlaysARecordersDatabaseForwardAndBackWithWrapAround) {
    const std::filesystem::path file = root / "sample.rdb";
    ASSERT_EQ(programrunner::RunProgram(MAKE_SAMPLE_RDB, {file.string(), "3"}, root / "rdb.txt"),
              0);
    const std::filesystem::path shot =
        std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "vidmora-database.png";
    // Generous waits: each only has to let a dozen ticks of 5 ms run.
    const Lines lines = Run("create v Trevicon.Vidmora at 10 10 400 330\n"
                            "call v OpenFile \"" +
                            file.string() +
                            "\"\n"
                            "echo forward\n"
                            "call v Play\n"
                            "wait 4000\n"
                            "call v Stop_Play\n"
                            "screenshot \"" +
                            shot.string() +
                            "\"\n"
                            "echo back\n"
                            "call v Reverse_Play\n"
                            "wait 4000\n"
                            "call v Stop_Play\n");
    const std::string all = Joined(lines);
    ASSERT_TRUE(Has(lines, "v.OpenFile(\"" + file.string() + "\") = 0")) << all;
    // The event with the values 0, 0, 100 announces the range when the file is opened. Position
    // events have a last value of 0, and that is how the filter below tells the two apart.
    for (const char* expected :
         {"event v.GenericStringDataCommand(15, \"\", 1, 0, 0)",
          "event v.New2MBBlockLoaded(0, 0, 100)", "event v.GenericCommand(1)"}) {
        EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << all;
    }
    // Twelve records, each reported at its position in percent: the order of play.
    const std::vector<int> percents = {0, 8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92};
    // Collects the positions reported after a marker. The forward part has to end at the "back"
    // line, or the reversed positions would be added to it; the back part runs to the end of the
    // output.
    auto positionsAfter = [&](const std::string& marker) {
        std::vector<int> seen;
        auto at = std::find(lines.begin(), lines.end(), marker);
        for (; at != lines.end(); ++at) {
            // When the marker is "back" itself, the walk starts on that very line, so the stop
            // must not apply or the list would always be empty.
            if (*at == "back" && marker != "back") {
                break;
            }
            int value = 0, min = 0, max = 0;
            // A return value of 3 means all three numbers were read, so other events and events
            // with fewer numbers fall out here.
            if (std::sscanf(at->c_str(), "event v.New2MBBlockLoaded(%d, %d, %d)", &value, &min,
                            &max) == 3 &&
                max == 0) {
                seen.push_back(value);
            }
        }
        return seen;
    };
    // Turns a position back into its record number, so 42 gives 5. A percentage that is not in the
    // list gives 12, which no remainder of a division by 12 can equal, so the comparison for that
    // event fails.
    auto indexOf = [&](int percent) {
        return int(std::find(percents.begin(), percents.end(), percent) - percents.begin());
    };
    const std::vector<int> forward = positionsAfter("forward");
    // More than twelve positions are needed, otherwise the play might never have passed the last
    // record and the wrap-around would go untested.
    ASSERT_GT(forward.size(), percents.size()) << all;
    for (size_t i = 0; i < forward.size(); ++i) {
        // The remainder brings the expectation back to the start: the thirteenth event, with i =
        // 12, has to report 0 again after 92.
        EXPECT_EQ(forward[i], percents[i % percents.size()]) << i;
    }
    const std::vector<int> back = positionsAfter("back");
    ASSERT_GT(back.size(), percents.size()) << all;
    // Only the step between neighbours is checked, from the second event on, because the first
    // position depends on where the forward play stopped. Adding 11 and taking the remainder by 12
    // is one step back without going negative: record 5 is followed by 4, and record 0 by 11.
    for (size_t i = 1; i < back.size(); ++i) {
        EXPECT_EQ(indexOf(back[i]), (indexOf(back[i - 1]) + 11) % 12) << i;
    }
    // The till text of camera 3 reached the container.
    EXPECT_NE(all.find("event v.GenericStringCommand(4, \"Cam 3:> "), std::string::npos) << all;

    QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull()) << all;
}

// A recorder's database opened after a mobile unit's recording plays its own records: the
// twelve of the recorder's file at their positions, with its till text, none of the vehicle's.
TEST_F(VidmoraHostTest, ARecordersDatabaseOpenedAfterAMobileRecordingPlaysItsOwnRecords) {
    const std::filesystem::path rqb = root / "van.rqb";
    const std::filesystem::path rdb = root / "sample.rdb";
    ASSERT_EQ(
        programrunner::RunProgram(SAMPLE_RECORDING_PATH, {"--rqb", rqb.string()}, root / "rqb.txt"),
        0);
    ASSERT_EQ(programrunner::RunProgram(MAKE_SAMPLE_RDB, {rdb.string(), "3"}, root / "rdb.txt"), 0);
    // No Stop_Play stands between the two files, so the second OpenFile has to replace the first
    // recording by itself. The marker is echoed after that call, so what the first recording
    // reported is left out of the check.
    const Lines lines = Run("create v Trevicon.Vidmora at 10 10 400 330\n"
                            "call v OpenFile \"" +
                            rqb.string() +
                            "\"\n"
                            "call v Play\n"
                            "wait 1000\n"
                            "call v OpenFile \"" +
                            rdb.string() +
                            "\"\n"
                            "echo second\n"
                            "call v Play\n"
                            "wait 3000\n"
                            "call v Stop_Play\n");
    const std::string all = Joined(lines);
    ASSERT_TRUE(Has(lines, "v.OpenFile(\"" + rqb.string() + "\") = 0")) << all;
    ASSERT_TRUE(Has(lines, "v.OpenFile(\"" + rdb.string() + "\") = 0")) << all;
    const auto second = std::find(lines.begin(), lines.end(), "second");
    ASSERT_NE(second, lines.end()) << all;
    // The recorder's twelve records, each at its position in percent, in the order of play.
    const std::vector<int> percents = {0, 8, 17, 25, 33, 42, 50, 58, 67, 75, 83, 92};
    std::vector<int> seen;
    bool tillText = false;
    for (auto at = second; at != lines.end(); ++at) {
        int value = 0, min = 0, max = 0;
        if (std::sscanf(at->c_str(), "event v.New2MBBlockLoaded(%d, %d, %d)", &value, &min, &max) ==
                3 &&
            max == 0) {
            seen.push_back(value);
        }
        // Remembers a single hit for the rest of the walk, since the till text may come between
        // any two positions.
        tillText = tillText || at->starts_with("event v.GenericStringCommand(4, \"Cam 3:> ");
    }
    // One full pass is enough here, unlike in the wrap-around test, so exactly twelve positions
    // will do.
    ASSERT_GE(seen.size(), percents.size()) << all;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The sequence has to begin with 0 at the first event after the marker. A single position
        // left over from the first recording would shift or break it.
        EXPECT_EQ(seen[i], percents[i % percents.size()]) << i << "\n" << all;
    }
    EXPECT_TRUE(tillText) << all;
}

} // namespace

// The alarm monitor through the container's command: 132 names the database, opens it and
// shows the alarm log with a row for each of the file's alarm groups; stopping unloads the log,
// which saves its place and closes the monitor.
TEST_F(VidmoraHostTest, CustomWithString132OpensTheAlarmDatabaseAndShowsTheLog) {
    // The same file in two forms: the path on this machine, for the tool that fills it, and the
    // name under drive c: that the container would use.
    const std::filesystem::path file = DataFolder() / "alarms.mdb";
    const std::string name = "c:\\data\\alarms.mdb";
    // The shell changes into the fixture folder so that the script is found by its bare name. With
    // -bail the tool stops at the first statement that fails, so a half-filled database does not
    // go unnoticed. The quotes keep paths with spaces whole.
    ASSERT_EQ(std::system(("cd '" + std::string(ALARM_FIXTURES) + "' && '" + DAO_SQLITE3 +
                           "' -bail '" + file.string() + "' < alarm-log.sql")
                              .c_str()),
              0);
    const std::string title = "Alarm Monitor[" + name + "]";
    // The second argument picks the step: 0 takes the name, 1 opens the database under it, 3 shows
    // the log and 2 stops. The rows are counted while the log is still shown, and the last command
    // asks for it once more after the stop.
    const Lines lines = Run("create v Trevicon.Vidmora\n"
                            "call v CustomWithString 132 | 0 | 0 | \"" +
                            name +
                            "\"\n"
                            "call v CustomWithString 132 | 1 | 0 | \"\"\n"
                            "call v CustomWithString 132 | 3 | 0 | \"\"\n"
                            "rows " +
                            title +
                            "\n"
                            "call v CustomWithString 132 | 2 | 0 | \"\"\n"
                            "call v CustomWithString 132 | 3 | 0 | \"\"\n");
    const std::string all = Joined(lines);
    for (const std::string& expected : {
             std::string("v.CustomWithString(132, 0, 0, \"" + name + "\") = 0"),
             std::string("v.CustomWithString(132, 1, 0, \"\") = 0"),
             std::string("event v.GenericCommand(10)"),
             std::string("event v.GenericStringDataCommand(0, \"frmAlarmLog\", 0, 0, 0)"),
             std::string("event v.GenericStringDataCommand(10, \"AlarmGridView\", 0, 0, 0)"),
             std::string("event v.GenericStringCommand(103, \"\")"),
             std::string("event v.GenericStringCommand(102, \"10.0.0.5\")"),
             std::string("event v.GenericStringCommand(104, \"\")"),
             // The header and groups 5, 3 and 7 in the order they first appear.
             "rows " + title + ": 4",
             std::string("event v.GenericStringDataCommand(12, \"" + name + "\", 1, 0, 0)"),
             std::string("event v.GenericCommand(131)"),
         }) {
        EXPECT_TRUE(Has(lines, expected)) << expected << "\n" << all;
    }
    // Once stopped, 3 shows nothing: the monitor is closed.
    const auto stopped = std::find(lines.begin(), lines.end(), "event v.GenericCommand(131)");
    // Counts only from the stop event onwards, because the same event is expected once the log is
    // first shown. Were the stop event missing, the range would be empty and this would pass, but
    // the loop above has then already failed the test.
    EXPECT_EQ(std::count(stopped, lines.end(), "event v.GenericStringCommand(103, \"\")"), 0)
        << all;
}

// Through the container's command 132, an alarm database of the older format (Jet) and another
// program's SQLite file are refused with the README's sentences and left as they were; a mobile
// unit's recording named ".rdb" is refused by OpenFile with its own sentence.
TEST_F(VidmoraHostTest, RefusedFilesAreToldWithTheirReasonsAndLeftAsTheyWere) {
    const std::filesystem::path jet = DataFolder() / "old.mdb";
    {
        // The length has to be given: the text begins with a zero byte, and without the 4 the
        // string would end there and be empty.
        std::string bytes("\x00\x01\x00\x00", 4);
        bytes += "Standard Jet DB";
        // Fills up to 2048 bytes: 4 for the start and 15 for the name leave 2029 zeros. Only this
        // much of an older database is imitated, enough for it to be recognised and refused.
        bytes += std::string(2048 - bytes.size(), '\0');
        // The stream is a temporary, so the file is closed, and completely written, by the end of
        // this statement.
        std::ofstream(jet, std::ios::binary) << bytes;
    }
    const std::filesystem::path other = DataFolder() / "notes.mdb";
    // Holds a mobile unit's recording under a recorder's extension, so the refusal has to come
    // from what is in the file and not from its name.
    const std::filesystem::path renamed = DataFolder() / "renamed.rdb";
    for (const auto& [file, script] :
         {std::pair{other, "other-app.sql"}, std::pair{renamed, "rqb-call.sql"}}) {
        ASSERT_EQ(std::system(("cd '" + std::string(ALARM_FIXTURES) + "' && '" + DAO_SQLITE3 +
                               "' -bail '" + file.string() + "' < " + script)
                                  .c_str()),
                  0);
    }
    // Gives back the whole content and not a digest, so the comparisons at the end are byte for
    // byte.
    const auto sha = [](const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string jetBytes = sha(jet), otherBytes = sha(other), renamedBytes = sha(renamed);
    // Has to exist before the run, since it gathers the texts of the message boxes the control
    // raises meanwhile.
    mor::afx::ScriptedPrompts prompts;
    // Naming a second database after the first was refused replaces the name, so the next open
    // works on the new file. The recording is given by its path on this machine, which is why its
    // message is expected to contain that path.
    const Lines lines = Run("create v Trevicon.Vidmora\n"
                            "call v CustomWithString 132 | 0 | 0 | \"c:\\data\\old.mdb\"\n"
                            "call v CustomWithString 132 | 1 | 0 | \"\"\n"
                            "call v CustomWithString 132 | 0 | 0 | \"c:\\data\\notes.mdb\"\n"
                            "call v CustomWithString 132 | 1 | 0 | \"\"\n"
                            "call v OpenFile \"" +
                            renamed.string() + "\"\n");
    const std::string all = Joined(lines);
    // Both opens have to fail, one for each database, so the same result line is counted and not
    // just looked for.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "v.CustomWithString(132, 1, 0, \"\") = 1"), 2)
        << all;
    EXPECT_FALSE(Has(lines, "v.OpenFile(\"" + renamed.string() + "\") = 0")) << all;
    // (Another program may hold the alarm port: its message is not this test's.)
    std::vector<std::string> texts = prompts.Texts();
    // Done before the texts are counted and indexed, as an extra message would shift the fixed
    // positions 0 to 3 used below.
    std::erase_if(texts, [](const std::string& text) { return text.ends_with("1027!"); });
    // One box for each refused database, in script order, and two for the recording: the reason
    // and then the general sentence.
    ASSERT_EQ(texts.size(), 4u) << all;
    // The beginning and the reason are checked separately, so the text quoted between them is left
    // open.
    EXPECT_EQ(
        texts[0].rfind("There was a problem opening this file: \"c:\\data\\old.mdb\"\r\n'", 0), 0u)
        << texts[0];
    EXPECT_NE(texts[0].find("' is a database in an older format (Jet), which this version cannot "
                            "read. See README, \"Older database files\"."),
              std::string::npos)
        << texts[0];
    EXPECT_EQ(
        texts[1].rfind("There was a problem opening this file: \"c:\\data\\notes.mdb\"\r\n'", 0),
        0u)
        << texts[1];
    EXPECT_NE(texts[1].find("' is an SQLite database, but not one written by this program."),
              std::string::npos)
        << texts[1];
    EXPECT_EQ(texts[2],
              "Error: '" + renamed.string() + "' is a mobile unit's recording, not a recorder's.");
    EXPECT_EQ(texts[3], "There is a problem reading from the selected file...\r\nPlease ensure "
                        "that the chosen file contains Wavelet Data.");
    EXPECT_EQ(sha(jet), jetBytes);
    EXPECT_EQ(sha(other), otherBytes);
    EXPECT_EQ(sha(renamed), renamedBytes);
    // Compares the folder's full content, so a refused open may not leave a journal, a lock file
    // or a converted copy beside the originals. The names are sorted because a directory is listed
    // in no particular order.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(DataFolder())) {
        entries.push_back(entry.path().filename().string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"notes.mdb", "old.mdb", "renamed.rdb"})) << all;
}

// A file the container names in its Windows form is refused in the container's words: the boxes
// name "c:\...", never the folder that drive lies in on this machine.
TEST_F(VidmoraHostTest, RefusalsNameTheFileAsTheContainerGaveIt) {
    DataFolder();
    // The member given is the name as some box has to show it, while first is compared with the
    // whole text of the first box. They differ where the first box names only the folder: for the
    // alarm database, the file's full name may come in a later box.
    struct Case {
        const char* name;
        std::string script;
        std::string given;
        std::string first; // the first box's text
    };
    // The accented case is given to the script in UTF-8 and expected back in the Windows code
    // page, where é is E9, ë is EB and € is 80. The literals are split after \xE9 because the
    // following "e" is a hexadecimal digit too and would be read as part of the number.
    const Case cases[] = {
        {"a recorder's recording that is not there", "call v OpenFile \"c:\\Data\\Gone.rdb\"\n",
         "c:\\Data\\Gone.rdb", "Error: File 'c:\\Data\\Gone.rdb' not found."},
        {"a mobile unit's recording that is not there", "call v OpenFile \"C:\\data\\gone.rqb\"\n",
         "C:\\data\\gone.rqb", "Error: File 'C:\\data\\gone.rqb' not found."},
        {"an accented recording that is not there",
         "call v OpenFile \"c:\\Donn\u00E9es\\Zo\u00EB \u20AC.rdb\"\n",
         "c:\\Donn\xE9"
         "es\\Zo\xEB \x80.rdb",
         "Error: File 'c:\\Donn\xE9"
         "es\\Zo\xEB \x80.rdb' not found."},
        {"a recording to make in a folder that is not there",
         "call v Open_Record_File \"c:\\none\\rec.rdb\" | False\n", "c:\\none",
         "Folder 'c:\\none' does not exist."},
        {"an alarm database to make in a folder that is not there",
         "call v CustomWithString 132 | 0 | 0 | \"c:\\none\\alarms.mdb\"\n"
         "call v CustomWithString 132 | 1 | 0 | \"\"\n",
         "c:\\none\\alarms.mdb", "Create DataBase Error: Folder 'c:\\none' does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that the first text belongs to this case's script and not to
        // an earlier one.
        mor::afx::ScriptedPrompts prompts;
        const Lines lines = Run("create v Trevicon.Vidmora\n" + c.script);
        std::vector<std::string> texts = prompts.Texts();
        // (Another program may hold the alarm port: its message is not this test's.)
        std::erase_if(texts, [](const std::string& text) { return text.ends_with("1027!"); });
        // Protects the access to the first text. A case that raises no box at all ends the whole
        // test here, and the cases after it are not run.
        ASSERT_FALSE(texts.empty()) << Joined(lines);
        EXPECT_EQ(texts[0], c.first);
        bool named = false;
        for (const std::string& text : texts) {
            // Every box is searched for the temporary root, not only the first, since the path on
            // this machine could slip into a follow-up message just as well.
            EXPECT_EQ(text.find(root.path().string()), std::string::npos) << text;
            // One box with the given name is enough, whichever it is, so the result is gathered
            // over all of them and checked after the loop.
            named = named || text.find(c.given) != std::string::npos;
        }
        EXPECT_TRUE(named) << ::testing::PrintToString(texts);
    }
}
