// The image log's events through the control, in process on the offscreen platform, over
// mobile units' recordings written by the database class with the sample pictures: Refresh
// listing the recording again, a click showing one image, the window's place kept by the
// container, and the ticked images printed into the PDF printer (pages, pictures, header and
// footer read back) or previewed in the print preview window.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/control/ContainerSink.h"
#include "readerctl/control/InProcessControl.h"
#include "support/PdfTools.h"

#include "platform/afx/PrintDialog.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/Wnd.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbLoginName.h"
#include "platform/vb/VbPrintDoc.h"
#include "platform/vb/VbPrinter.h"
#include "readerctl/browse/ImageLogEvents.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/browse/frmPrintPreview.h"
#include "readerctl/control/Vidmora.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"
#include "readerctl/database/clsrqdbaccess.h"
#include "tools/sample-recording/SampleRecording.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

using namespace mor::readerctl;
using mor::com::Variant;
namespace fs = std::filesystem;

namespace {

using namespace mor::readerctl::test;

// Record gives its first row this time and each later row one second more, so kFirstTime + 1 is
// the time of the second row whatever its camera.
constexpr uint32_t kFirstTime = 0x2A300000;

// Each test makes a control that reports to sink, writes a recording under the test's root, opens
// it and works the image log as a user would. The outcome is then read from four places: the
// message boxes in prompts, the events in sink, the PDF, and the print document held by the
// preview window.
class ImageLogEventsTest : public DriveRootTest, protected InProcessControl {
protected:
    void SetUp() override {
        // The base goes first because the PDF's path is built from root, which lives in the base
        // fixture.
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        mor::afx::test::EnsureQtApp();
        CreateHost();
        pdf = root.path() / "printed.pdf";
        ::setenv(mor::afx::kPrinterPdfVariable, pdf.c_str(), 1);
    }
    void TearDown() override {
        // The control ends while the PDF variable and the test's root still stand, so whatever it
        // does on its way out finds the same surroundings as during the test.
        End();
        ::unsetenv(mor::afx::kPrinterPdfVariable);
        DriveRootTest::TearDown();
    }
    // Puts the fixture's sink in place of the base's parameter, so the events of every control
    // made here land in the rows the tests read.
    Vidmora& Make() { return InProcessControl::Make(sink); }
    // A mobile unit's recording: one sample picture a row of the cameras given, one second
    // apart; camera 99 rows carry sound alone.
    std::string Record(const std::string& name, const std::vector<uint8_t>& cameras) {
        const fs::path path = root.path() / name;
        clsrqdbaccess writer;
        EXPECT_EQ(writer.CreateNewDatabase(path.string()), 0);
        EXPECT_EQ(writer.OpenDatabase(path.string(), "RecordStream", false), 0);
        // 32 slots of 16 bytes, one a camera. The first four are filled, camera 3's at byte 48,
        // and the others stay zero. The copy below does not cut a title, so one longer than 16
        // bytes would run into the next slot.
        std::vector<uint8_t> titles(32 * 16, 0);
        for (int c = 0; c < 4; ++c) {
            const std::string title = samplerecording::CameraTitle(c);
            std::copy(title.begin(), title.end(), titles.begin() + c * 16);
        }
        EXPECT_EQ(writer.StoreCameraTitles(titles), 0);
        EXPECT_EQ(writer.StoreCallInfo("B-1", ConnectionRecordData{}), 0);
        // One byte of value 0, used for both the serial text and the sound, so that neither field
        // of a row is empty.
        static const uint8_t kOne[1] = {0};
        uint32_t time = kFirstTime;
        for (uint8_t camera : cameras) {
            std::string error;
            // A sound-alone row still gets one byte of image data. For the other cameras an empty
            // field means the sample picture could not be made, and error says why.
            const std::vector<uint8_t> field =
                camera == 99 ? std::vector<uint8_t>{0}
                             : samplerecording::SampleField(camera, time, 1, error);
            EXPECT_FALSE(field.empty()) << error;
            MobileUnitRow row;
            // The row takes the time before it is stepped: cameras {0, 99, 1} get kFirstTime,
            // kFirstTime + 1 and kFirstTime + 2.
            row.time = time++;
            row.camera = camera;
            row.serialText = kOne;
            row.imageData = field;
            row.audioData = kOne;
            row.vehicleId = "VAN 7";
            // Records are numbered from 1 in the order they are added here; the click test counts
            // on it when it asks for records 1 and 3 of {0, 1, 2}.
            EXPECT_GT(writer.AddToDatabase(row), 0);
        }
        // Closed before the path is handed out, so the control opens a finished file that the
        // writer no longer holds.
        writer.CloseDatabase();
        return path.string();
    }
    // Null when the player has no image log or the window is of another class, so callers check
    // the result before using it.
    frmImageLog* Log() { return dynamic_cast<frmImageLog*>(control->Player().Mobile().ImageLog()); }
    // Opens the recording and ticks every row of its image log.
    frmImageLog* OpenTicked(const std::string& file) {
        // A failed open is noted without ending the test, because the function has to return a
        // value; the caller's ASSERT_NE on the returned log is what stops it.
        EXPECT_EQ(control->OpenFile(file), 0);
        frmImageLog* log = Log();
        EXPECT_NE(log, nullptr);
        if (log) {
            // The ticks decide what Print and PrintPreview take. A row added to the list after
            // this call has to be ticked by the test itself.
            for (int i = 0; i < log->List()->ItemCount(); ++i) {
                log->List()->SetChecked(i, true);
            }
        }
        return log;
    }
    // The pages as they were laid out, filled by Print as well as by PrintPreview. Null when there
    // is no preview window, and again once that window has been unloaded, so it is fetched anew
    // after each step.
    mor::vb::VbPrintDoc* Document() {
        frmPrintPreview* preview = control->ImageLogHandlers().PrintPreviewWindow();
        return preview ? preview->VSPrinter1() : nullptr;
    }
    // The rows of these three kinds in the order they came. Leaving the others out lets a test
    // compare neighbouring events without naming whatever was raised between them.
    std::vector<EventRow> Heard() const {
        return sink
            ->Only<row::GenericCommand, row::New2MBBlockLoaded, row::GenericStringDataCommand>();
    }

    std::shared_ptr<ContainerSink> sink = std::make_shared<ContainerSink>();
    // The messages add up over the whole test, so tests that loop over cases note the count before
    // a step and look at what was added.
    mor::afx::ScriptedPrompts prompts;
    fs::path pdf;
};

TEST_F(ImageLogEventsTest, RefreshListsTheRecordingAgainOrTellsItCannot) {
    Vidmora& c = Make();
    struct Case {
        const char* name;
        std::vector<uint8_t> cameras; // empty: the table has no rows
        bool unreadable;              // the file is gone when Refresh is pressed
        int rows;
    };
    const Case cases[] = {
        {"images and sound alone", {0, 99, 1, 2, 99}, false, 3},
        {"an empty table", {}, false, 0},
        {"the file gone", {0, 1}, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case has a file of its own name, since all of them lie in the same root.
        const std::string file = Record(std::string(k.name) + ".rqb", k.cameras);
        ASSERT_EQ(c.OpenFile(file), 0);
        frmImageLog* log = Log();
        ASSERT_NE(log, nullptr);
        // The window is hidden and play stopped first, so a visible window and running play
        // afterwards are the work of Refresh and not left over from opening.
        log->Hide();
        c.Player().Stop_Play();
        // The file goes after it was opened well, so it is Refresh that meets the missing file.
        if (k.unreadable) {
            fs::remove(file);
        }
        sink->rows.clear();
        const size_t before = prompts.Messages().size();
        log->ClickButton("cmdRefresh");
        EXPECT_EQ(Log(), log); // the same window, listed anew
        // The first case records five rows and lists three: the two of camera 99 hold no picture
        // and are left out.
        EXPECT_EQ(log->List()->ItemCount(), k.rows);
        for (int i = 0; i < log->List()->ItemCount(); ++i) {
            EXPECT_NE(log->List()->ItemText(i, 3), "100");
        }
        const std::vector<mor::afx::ScriptedPrompts::Shown> told(
            prompts.Messages().begin() + std::ptrdiff_t(before), prompts.Messages().end());
        if (k.unreadable) {
            // The database's own message first.
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told.back().text, GetResText(6385) + "\r\n" + GetResText(6367));
            EXPECT_EQ(told.back().caption, GetResText(6009));
            // With nothing to list, the source is closed and the window hidden above does not come
            // back. The checks further down describe a recording that was read, so this case ends
            // here.
            EXPECT_FALSE(CurrentSource().open);
            EXPECT_FALSE(log->IsWindowVisible());
            continue;
        }
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(log->IsWindowVisible());
        EXPECT_TRUE(CurrentSource().open);
        EXPECT_EQ(CurrentSource().kind, SourceKind::Database);
        // The empty table comes this way too: it lists no rows, yet the window shows, the source
        // stays open and play starts.
        EXPECT_TRUE(CurrentPlay().playing);
        const std::vector<EventRow> heard = Heard();
        const std::vector<EventRow> tail = {row::New2MBBlockLoaded{0, 0, 100},
                                            row::GenericCommand{1}};
        // Without two events at least, end() - 2 would point before the start of the vector. What
        // came before the last two is left open.
        ASSERT_GE(heard.size(), tail.size());
        EXPECT_EQ(std::vector(heard.end() - 2, heard.end()), tail);
    }
}

TEST_F(ImageLogEventsTest, AClickShowsTheImageAndARecordThatCannotBeReadIsTold) {
    Vidmora& c = Make();
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1, 2}));
    ASSERT_NE(log, nullptr);
    // A click shows its image just while play is stopped, and opening the recording may have left
    // it running.
    c.Player().Stop_Play();
    (void)c.PutProperty("Full_Screen_Mode", Variant::Integer(1));
    // A deep copy of the displayed picture, so that a later drawing on the same surface cannot
    // change one already kept.
    const auto surface = [&] { return c.Picture1().Image().Data()->image.copy(); };
    std::vector<QImage> shown;
    for (int32_t recId : {1, 3}) {
        log->PlayImage(recId);
        shown.push_back(surface());
        // The cameras 0, 1, 2 were recorded as records 1, 2, 3, so record 3 must leave PlayCamera
        // at 2.
        EXPECT_EQ(c.StoredProperty("PlayCamera").ToLong().value(), recId - 1);
    }
    // The two clicks must give different pictures, or the check during play below would prove
    // nothing.
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_TRUE(prompts.Messages().empty());
    // Play running: the click shows nothing.
    c.Player().StartPlayForward();
    // The display still holds record 3's picture. A click on record 1 that got through would
    // replace it.
    log->PlayImage(1);
    EXPECT_EQ(surface(), shown[1]);
    c.Player().Stop_Play();

    sink->rows.clear();
    // The recording has three records, so 77 cannot be found: one message, one event 11, and play
    // stays stopped.
    log->PlayImage(77);
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6355));
    EXPECT_EQ(prompts.Messages()[0].caption, GetResText(6009));
    EXPECT_EQ(sink->Of<row::GenericCommand>(), std::vector<row::GenericCommand>{{11}});
    EXPECT_FALSE(CurrentPlay().playing);
}

TEST_F(ImageLogEventsTest, TheContainerKeepsTheWindowsPlace) {
    Vidmora& c = Make();
    struct Case {
        const char* name;
        bool answers;
        std::pair<int, int> place; // pixels
    };
    // At 15 twips a pixel, 1500 and 750 twips are 100 and 50 pixels. A container that does not
    // answer leaves both values at the 0 they were raised with, which puts the window at 0, 0.
    for (const Case& k : {Case{"kept at 1500, 750 twips", true, {100, 50}},
                          Case{"a container that does not answer", false, {0, 0}}}) {
        SCOPED_TRACE(k.name);
        sink->answer = [&](const mor::com::EventCall& call) {
            // The name is tested before the arguments are read, because other events pass through
            // here as well and need not carry the same ones.
            if (k.answers && call.name == "GenericStringDataCommand" &&
                call.args[0].ToLong().value() == 0 &&
                call.args[1].ToString().value() == "frmImageLog") {
                (void)call.args[2].Assign(Variant::Long(1500));
                (void)call.args[3].Assign(Variant::Long(750));
            }
        };
        sink->rows.clear();
        ASSERT_EQ(c.OpenFile(Record(std::string(k.name) + ".rqb", {0})), 0);
        frmImageLog* log = Log();
        ASSERT_NE(log, nullptr);
        // The question as it was raised; the container writes its answer into the values.
        const std::vector<row::GenericStringDataCommand> asked =
            sink->Of<row::GenericStringDataCommand>();
        EXPECT_EQ(std::count(asked.begin(), asked.end(),
                             row::GenericStringDataCommand{0, "frmImageLog", 0, 0, 0}),
                  1);
        CRect place;
        log->GetWindowRect(&place);
        EXPECT_EQ(std::pair(place.left, place.top), k.place);
        // Unloading hands the place back.
        log->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        sink->rows.clear();
        // Unloading raises command 1 with the place in twips: 40 pixels give 600 and 30 give 450.
        ASSERT_TRUE(log->Unload());
        EXPECT_EQ(sink->Of<row::GenericStringDataCommand>(),
                  (std::vector<row::GenericStringDataCommand>{{1, "frmImageLog", 600, 450, 0}}));
    }
    // The answer refers to the loop's k, which no longer exists here, and TearDown may still raise
    // events, so it is taken away first.
    sink->answer = nullptr;
}

// The places of the pictures on the pages, in inches, and what the pages drew.
struct Placed {
    int page;
    double x, y, width, height;
};
// Runs through the pages in order and through each page's pictures in the order they were drawn,
// so the result can be compared by index with the ticked images.
std::vector<Placed> PlacesOf(const mor::vb::VbPrintDoc& doc) {
    std::vector<Placed> placed;
    for (size_t p = 0; p < doc.Pages().size(); ++p) {
        for (const mor::vb::PrintedPicture& picture : doc.Pages()[p].pictures) {
            // Pages are counted from 1, as PdfImages counts them.
            placed.push_back({int(p) + 1, picture.x, picture.y, picture.width, picture.height});
        }
    }
    return placed;
}

TEST_F(ImageLogEventsTest, SevenImagesInTheSmallLayoutStandSixAndOneOnTwoPages) {
    Vidmora& c = Make();
    // Layout 0 sets two columns of three rows, so the seventh image begins a second page.
    c.Settings().Registry.PageLayout = 0;
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1, 2, 3, 0, 1, 2}));
    ASSERT_NE(log, nullptr);
    log->SetDisplayInfo(0, 0, 0, "1234");
    log->Print();
    EXPECT_TRUE(prompts.Messages().empty());

    ASSERT_EQ(mor::test::PdfInfoPages(pdf), 2);
    std::map<int, int> perPage;
    for (const mor::test::PdfImage& image : mor::test::PdfImages(pdf)) {
        ++perPage[image.page];
    }
    EXPECT_EQ(perPage, (std::map<int, int>{{1, 6}, {2, 1}}));
    const std::string text = mor::test::PdfText(pdf);
    for (const char* expected : {"RQ9IMAGES", "BADGE ID:1234", "Page1", "Page2"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }

    // Margins from the page and its printable width; the picture's proportions.
    const mor::vb::PrinterPage paper = mor::vb::DefaultPrinterPage();
    // What the printer cannot reach is split evenly between the sides. A paper 8.5 wide with 8.0
    // printable would give margins of 0.25 and, with half an inch between the columns, pictures
    // (8.5 - 0.5 - 0.5) / 2 = 3.75 wide.
    const double margin = (paper.paperWidth - paper.printableWidth) / 2;
    const double w = (paper.paperWidth - 2 * margin - 0.5) / 2;
    const CSize display = c.Picture1().ImageSize();
    const double h = w * display.cy / display.cx;
    mor::vb::VbPrintDoc* doc = Document();
    ASSERT_NE(doc, nullptr);
    const std::vector<Placed> placed = PlacesOf(*doc);
    ASSERT_EQ(placed.size(), 7u);
    // The right column starts half an inch after the left one ends. The rows start one inch down
    // the page, each lower than the last by a picture's height and 0.4.
    const double left = margin, right = margin + w + 0.5;
    const Placed expected[] = {
        {1, left, 1.0, w, h},
        {1, right, 1.0, w, h},
        {1, left, 1.0 + (h + 0.4), w, h},
        {1, right, 1.0 + (h + 0.4), w, h},
        {1, left, 1.0 + 2 * (h + 0.4), w, h},
        {1, right, 1.0 + 2 * (h + 0.4), w, h},
        {2, left, 1.0, w, h},
    };
    for (size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(placed[i].page, expected[i].page);
        // Positions go over as single-precision texts.
        EXPECT_NEAR(placed[i].x, expected[i].x, 1e-5);
        EXPECT_NEAR(placed[i].y, expected[i].y, 1e-5);
        EXPECT_NEAR(placed[i].width, expected[i].width, 1e-5);
        EXPECT_NEAR(placed[i].height, expected[i].height, 1e-5);
    }
    // Headers in 16-point bold, footers in 8-point, on both pages; the body's size as it was.
    for (const mor::vb::PrintedPage& page : doc->Pages()) {
        // Each page must carry two header texts, the title and the badge line, and one footer with
        // its number.
        int headers = 0, footers = 0;
        for (const mor::vb::PrintedText& t : page.texts) {
            if (t.text == "RQ9IMAGES" || t.text == "BADGE ID:1234") {
                EXPECT_EQ(t.fontSize, 16);
                EXPECT_TRUE(t.bold);
                ++headers;
            } else if (t.text.rfind("Page", 0) == 0) {
                EXPECT_EQ(t.fontSize, 8);
                EXPECT_FALSE(t.bold);
                ++footers;
            }
        }
        EXPECT_EQ(std::pair(headers, footers), std::pair(2, 1));
    }
    EXPECT_EQ(doc->TextSize(), 10);
    EXPECT_FALSE(doc->TextBold());
    // After printing the display shows the last image printed, full screen.
    EXPECT_EQ(c.StoredProperty("Full_Screen_Mode").ToLong().value(), 1);
    // The seventh ticked image is of camera 2, so printing steps the display through the images
    // and leaves it at the last.
    EXPECT_EQ(c.StoredProperty("PlayCamera").ToLong().value(), 2);
}

TEST_F(ImageLogEventsTest, TheLargeLayoutPrintsOneImageAPageWithTheUsersBadge) {
    Vidmora& c = Make();
    c.Settings().Registry.PageLayout = 1;
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1, 2}));
    ASSERT_NE(log, nullptr);
    // No badge is set through SetDisplayInfo here, so the header falls back to the line built from
    // the login name.
    log->Print();
    EXPECT_TRUE(prompts.Messages().empty());
    ASSERT_EQ(mor::test::PdfInfoPages(pdf), 3);
    const std::vector<mor::test::PdfImage> images = mor::test::PdfImages(pdf);
    ASSERT_EQ(images.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(images[size_t(i)].page, i + 1);
    }
    const std::string text = mor::test::PdfText(pdf);
    EXPECT_NE(text.find("Page3"), std::string::npos);
    // The third image ends the document; no empty page may follow it.
    EXPECT_EQ(text.find("Page4"), std::string::npos);
    EXPECT_EQ(ImageLogEvents::BuildUserBadgeLine(), "BADGE ID:" + mor::vb::LoginName());
    // With an empty login name the line would be the bare label, and finding that would say
    // nothing about the name.
    if (!mor::vb::LoginName().empty()) {
        EXPECT_NE(text.find("BADGE ID:" + mor::vb::LoginName()), std::string::npos);
    }
    const mor::vb::PrinterPage paper = mor::vb::DefaultPrinterPage();
    const double margin = (paper.paperWidth - paper.printableWidth) / 2;
    for (const Placed& p : PlacesOf(*Document())) {
        EXPECT_NEAR(p.x, margin, 1e-5);
        EXPECT_NEAR(p.width, paper.paperWidth - 2 * margin, 1e-5);
        EXPECT_GT(p.height, 0);
    }
}

// Play running when Print is pressed: play stops, and each page shows the image asked for.
TEST_F(ImageLogEventsTest, PrintingDuringPlayPrintsTheTickedImages) {
    Vidmora& c = Make();
    c.Settings().Registry.PageLayout = 1;
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1, 2, 3}));
    ASSERT_NE(log, nullptr);
    // Running play moves the display on by itself, which could put the wrong picture on a page if
    // printing did not stop it.
    c.Player().StartPlayForward();
    ASSERT_TRUE(CurrentPlay().playing);
    log->Print();
    EXPECT_FALSE(CurrentPlay().playing);
    mor::vb::VbPrintDoc* doc = Document();
    ASSERT_NE(doc, nullptr);
    std::vector<QImage> printed;
    for (const mor::vb::PrintedPage& page : doc->Pages()) {
        ASSERT_EQ(page.pictures.size(), 1u);
        printed.push_back(page.pictures[0].image->Data()->image);
    }
    ASSERT_EQ(printed.size(), 4u);
    // Every pair is compared, six for four pages. The ticked images come from four different
    // cameras, so two equal pages would mean that one picture was printed twice.
    for (size_t i = 0; i < printed.size(); ++i) {
        for (size_t j = i + 1; j < printed.size(); ++j) {
            EXPECT_NE(printed[i], printed[j]) << i << " and " << j;
        }
    }
    EXPECT_EQ(mor::test::PdfImages(pdf).size(), 4u);
}

TEST_F(ImageLogEventsTest, UnreadableImagesAreLeftOutAndNamedOnceAfterThePrint) {
    Vidmora& c = Make();
    struct Case {
        const char* name;
        int16_t layout;
        int pages;
    };
    // Two of the three ticked rows can be printed. They share one page in the small layout and
    // take two in the large one, where the missing image must not leave a blank page.
    for (const Case k : {Case{"small", 0, 1}, Case{"large", 1, 2}}) {
        SCOPED_TRACE(k.name);
        c.Settings().Registry.PageLayout = k.layout;
        // Images at the first and third second (the second is sound alone).
        frmImageLog* log = OpenTicked(Record(std::string(k.name) + ".rqb", {0, 99, 1}));
        ASSERT_NE(log, nullptr);
        // A row whose record is not in the recording, ticked; by time it stands between the
        // two that are.
        log->AddText("Gone", kFirstTime + 1, 5, 77);
        // OpenTicked ticked the rows that were there when it ran; this one came later and is found
        // by its key, made of "Rec" and the record number.
        log->List()->SetChecked(log->List()->IndexOfKey("Rec77"), true);
        // Sorts the list by time, which brings the missing record to the middle. Printing
        // therefore has to go on after a failure instead of merely ending with one.
        log->ClickColumn(1);
        ASSERT_EQ(log->List()->ItemKey(1), "Rec77");
        // Taken from the list before printing, since the message has to name the row by its time
        // as the list shows it, then two spaces and its text.
        const std::string gone = log->List()->ItemText(log->List()->IndexOfKey("Rec77"), 1);
        const size_t before = prompts.Messages().size();
        sink->rows.clear();
        log->Print();
        ASSERT_EQ(prompts.Messages().size(), before + 1);
        EXPECT_EQ(prompts.Messages().back().text, GetResText(6355) + "\r\n" + gone + "  Gone");
        EXPECT_EQ(prompts.Messages().back().caption, GetResText(6009));
        EXPECT_EQ(sink->Of<row::GenericCommand>(), std::vector<row::GenericCommand>{{11}});
        ASSERT_EQ(mor::test::PdfInfoPages(pdf), k.pages);
        const std::vector<Placed> placed = PlacesOf(*Document());
        ASSERT_EQ(placed.size(), 2u);
        // The second image stands where the first left out would have been.
        if (k.layout == 0) {
            // The small layout puts the second printed image in the right column of the first row,
            // so the missing one used up no place.
            EXPECT_GT(placed[1].x, placed[0].x);
            EXPECT_EQ(placed[1].y, placed[0].y);
        }
        // Removed so that the next case's page count cannot come from this print.
        fs::remove(pdf);
    }
}

TEST_F(ImageLogEventsTest, AFailedPrintIsToldOnce) {
    Vidmora& c = Make();
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1}));
    ASSERT_NE(log, nullptr);
    ::setenv(mor::afx::kPrinterPdfVariable, (root.path() / "none" / "out.pdf").c_str(), 1);
    (void)c;
    // The variable now names a file in a folder that was never made, so the PDF cannot be written.
    // Two images are ticked, yet the failure may raise a single message.
    log->Print();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6327));
    EXPECT_EQ(prompts.Messages()[0].caption, GetResText(6009));
}

// The preview of six images: the window with its page, kept as a screenshot; OK unloads it, and
// the next printing loads it again and prints nothing to the printer while it previews.
TEST_F(ImageLogEventsTest, ThePreviewShowsThePagesAndOkUnloadsIt) {
    Vidmora& c = Make();
    c.Settings().Registry.PageLayout = 0;
    frmImageLog* log = OpenTicked(Record("call.rqb", {0, 1, 2, 3, 0, 1}));
    ASSERT_NE(log, nullptr);
    log->SetDisplayInfo(0, 0, 0, "1234");
    log->PrintPreview();
    EXPECT_TRUE(prompts.Messages().empty());
    // SetUp has named the printer's file, so its absence shows that the preview sent nothing to
    // the printer.
    EXPECT_FALSE(fs::exists(pdf));
    frmPrintPreview* preview = c.ImageLogHandlers().PrintPreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->Loaded());
    EXPECT_TRUE(preview->IsWindowVisible());
    EXPECT_EQ(preview->GetWindowText(), "Print Preview");
    EXPECT_FALSE(preview->GetStyle() & WS_MAXIMIZEBOX);
    ASSERT_NE(Document(), nullptr);
    // Six images fill one small-layout page exactly, and no second page may be begun.
    EXPECT_EQ(Document()->PageCount(), 1);
    EXPECT_EQ(PlacesOf(*Document()).size(), 6u);
    // Lets the waiting window events run, so the screenshot shows the window painted.
    mor::afx::test::Pump();
    const fs::path shot = fs::path(MOR_TEST_OUTPUT_DIR) / "image-log-print-preview.png";
    EXPECT_TRUE(preview->SaveScreenshot(shot.string()));

    preview->ClickButton("cmdOK");
    EXPECT_FALSE(preview->Loaded());
    EXPECT_EQ(Document(), nullptr);
    log->PrintPreview();
    // Asked through the pointer from before OK: unloading takes away the window and its document
    // but not the form object, which the next preview loads again.
    ASSERT_TRUE(preview->Loaded());
    EXPECT_EQ(PlacesOf(*Document()).size(), 6u);
    EXPECT_FALSE(fs::exists(pdf));

    // Both windows go with the control; the image log hands its place over as it goes.
    sink->rows.clear();
    c.Terminate();
    EXPECT_FALSE(preview->Loaded());
    EXPECT_FALSE(log->Loaded());
    const std::vector<row::GenericStringDataCommand> told =
        sink->Of<row::GenericStringDataCommand>();
    // Of the two windows closed, the image log alone reports its place; the preview raises no such
    // event.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(std::pair(told[0].command, told[0].str),
              std::pair(int16_t(1), std::string("frmImageLog")));
}

} // namespace
