// The search windows on the offscreen platform: the event search results window's pages and
// clicks, the file search results window's rows, keys and sorting, the progress window on
// virtual time, the database search events, and the retail search dialog over a registry
// store of the test's own.

#include "afx/AfxTestSupport.h"
#include "readerctl/DriveRootFixture.h"
#include "readerctl/FakeControlContext.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/vb/VbCheckList.h"
#include "platform/vb/VbFlexGrid.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbMonthView.h"
#include "platform/vb/VbSettings.h"
#include "platform/vb/VirtualScheduler.h"
#include "platform/win/Clock.h"
#include "readerctl/browse/ContainerSearch.h"
#include "readerctl/browse/Searches.h"
#include "readerctl/browse/frmEventSearchProgress.h"
#include "readerctl/browse/frmFileSearchResults.h"
#include "readerctl/browse/frmRetailSearch.h"
#include "readerctl/browse/frmSearchResults.h"
#include "readerctl/core/SharedTables.h"
#include "readerctl/core/UserTexts.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

using namespace mor::readerctl;
using namespace mor::readerctl::test;

namespace {

// n results in the table, entry i at block 1000 + i, cameras 3 (and 19 for odd entries).
void StoreResults(int n) {
    // Entries beyond n must not stay behind from an earlier fill, so the table is emptied before
    // the first n slots are written.
    ResetSearchResults();
    SharedTables& t = Tables();
    for (int i = 0; i < n; ++i) {
        // Worked entry: for i = 13 the block is 1013, the field is 13 % 5 = 3, and the two masks
        // are both 0x0004, bit 2 of the low and of the high word, which is cameras 3 and 19. Even
        // entries have an empty high mask and so camera 3 alone.
        t.SearchResultTable[size_t(i)] = {-1,
                                          uint32_t(100 + i),
                                          uint32_t(200 + i),
                                          0x0004,
                                          int16_t(i % 2 ? 0x0004 : 0),
                                          1000 + i,
                                          uint8_t(i % 5),
                                          uint8_t(i % 4),
                                          "T" + std::to_string(i)};
    }
    // Both counts are 16-bit and n must also fit the table; 100 is the largest used here. With
    // ResultsAvailable equal to ResultCount the window opens on the last page, not the first.
    t.ResultCount = int16_t(n);
    t.ResultsAvailable = int16_t(n);
}

// Reads back which entries a page shows. Row 0 is the heading, so an empty page gives an empty
// vector.
std::vector<std::string> FirstColumn(frmSearchResults& window) {
    std::vector<std::string> indexes;
    mor::vb::VbFlexGrid* grid = window.Grid();
    for (int row = 1; row < grid->Rows(); ++row) {
        const std::string cell = grid->TextMatrix(row, 0);
        // Keeps the text up to and including the bracket, "[13]" for instance. A cell without a
        // bracket gives an empty string, since npos + 1 wraps to 0, and the comparison then fails
        // plainly.
        indexes.push_back(cell.substr(0, cell.find(']') + 1));
    }
    return indexes;
}

// The labels FirstColumn is compared with; both ends are included, so 13 to 22 makes ten.
std::vector<std::string> Indexes(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i) {
        out.push_back("[" + std::to_string(i) + "]");
    }
    return out;
}

// The windows take their input from tables and flags reached through global accessors, which
// outlive any one window. Each test therefore starts by putting them back to a known state.
class SearchWindowsTest : public DriveRootTest {
protected:
    void SetUp() override {
        DriveRootTest::SetUp();
        ResetLibraryStateForTests();
        ResetSearchResults();
        Tables().Search = {};
        ResultsForContainer() = false;
        // Widgets need a running Qt application, so it has to exist before a test loads its first
        // window.
        mor::afx::test::EnsureQtApp();
    }
    // Collects the message boxes of one test in order. They add up until the test ends, so later
    // checks look at back() or at a count taken beforehand.
    mor::afx::ScriptedPrompts prompts;
};

// One call of PositionPlayPointer, without its third argument, which these tests do not check.
struct Played {
    int32_t block;
    int32_t field;
    int16_t camera;
    bool operator==(const Played&) const = default;
};

// A page is the ten entries that end just before ResultsAvailable, called S below: S = 23 shows 13
// to 22. Previous and Next move S by ten and redraw from it.
TEST_F(SearchWindowsTest, EventResultsPageThroughTheTable) {
    StoreResults(23);
    frmSearchResults window;
    std::vector<Played> played;
    int asked = 0;
    // The handler has to be in place before UpdateGrid, because filling the grid already plays the
    // first row.
    window.PositionPlayPointer = [&](int32_t block, int32_t field, int32_t, int16_t camera) {
        played.push_back({block, field, camera});
    };
    window.RequestNextResults = [&] { ++asked; };
    ASSERT_TRUE(window.Load());
    window.UpdateGrid();
    EXPECT_EQ(FirstColumn(window), Indexes(13, 22));
    // The first row plays at once: entry 13, cameras 3 and 19, the lowest zero-based.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0], (Played{1013, 3, 2}));
    EXPECT_EQ(window.Grid()->TextMatrix(1, 2), "3,19");
    window.ClickButton("cmdPrevious");
    // S went from 23 to 13, so the page ends at entry 12.
    EXPECT_EQ(FirstColumn(window), Indexes(3, 12));
    window.ClickButton("cmdPrevious");
    // Another ten back would leave S = 3 and a page of three rows; S is held at 10 instead, which
    // keeps the first page full.
    EXPECT_EQ(FirstColumn(window), Indexes(0, 9));
    EXPECT_EQ(Tables().ResultsAvailable, 10);

    // From the last page: without the no-more mark the unit is asked, S runs ahead.
    Tables().ResultsAvailable = 23;
    window.ClickButton("cmdNext");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Tables().ResultsAvailable, 33);
    // With the mark the page stays.
    Tables().ResultsAvailable = 23;
    Tables().NoMoreResults = -1;
    window.ClickButton("cmdNext");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Tables().ResultsAvailable, 23);
    EXPECT_EQ(FirstColumn(window), Indexes(13, 22));

    // S = 15: the second row is entry 6.
    Tables().ResultsAvailable = 15;
    window.UpdateGrid();
    // UpdateGrid plays its own first row, so what it recorded is dropped and only the click is
    // counted below.
    played.clear();
    window.ClickRow(2);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].block, 1006);
    window.Unload();
}

// With all 100 entries stored, Next neither asks the unit nor moves S, although the test sets no
// no-more mark: there is no room for further results.
TEST_F(SearchWindowsTest, AFullTableNeverAsksAndAFreeRowPlaysNothing) {
    StoreResults(100);
    frmSearchResults window;
    int asked = 0;
    int plays = 0;
    window.RequestNextResults = [&] { ++asked; };
    window.PositionPlayPointer = [&](int32_t, int32_t, int32_t, int16_t) { ++plays; };
    ASSERT_TRUE(window.Load());
    window.UpdateGrid();
    window.ClickButton("cmdNext");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Tables().ResultsAvailable, 100);
    // Entry 95 freed (a new search began): its row plays nothing, stale as it is.
    Tables().SearchResultTable[95].InUse = 0;
    // The play made by UpdateGrid for the first row is taken out of the count.
    plays = 0;
    // The page holds entries 90 to 99, so row 6 is entry 95. The grid is not redrawn after the
    // entry is freed; the click has to look at the table again.
    window.ClickRow(6);
    EXPECT_EQ(plays, 0);
    // Masks 0x0001 and 0x8000: cameras 1 and 32.
    EXPECT_EQ(BuildCameraMapString32(0x0001, 0x8000), "1,32");
    // FirstCameraInCameraMap takes no argument: it answers for the mask pair last given to
    // BuildCameraMapString32, zero-based. Another build between the two calls would change the
    // answer.
    EXPECT_EQ(FirstCameraInCameraMap(), 0);
    // Bit 2 of the high word is 16 + 2 + 1 = camera 19, and 18 when counted from zero.
    EXPECT_EQ(BuildCameraMapString32(0, 0x0004), "19");
    EXPECT_EQ(FirstCameraInCameraMap(), 18);
    window.Unload();
}

TEST_F(SearchWindowsTest, AnEmptyPageSaysThereIsNothingToShow) {
    ResetSearchResults();
    frmSearchResults window;
    ASSERT_TRUE(window.Load());
    window.UpdateGrid();
    ASSERT_EQ(prompts.Messages().size(), 1u);
    EXPECT_EQ(prompts.Messages()[0].text, GetResText(6293));
    // The heading row alone is left.
    EXPECT_EQ(window.Grid()->Rows(), 1);
    window.Unload();
}

// Covers both uses of the one window: raw hits known by block, field and camera after Init60D, and
// database hits known by record number after InitRDB.
TEST_F(SearchWindowsTest, FileResultsKeepTheirKeysAndSortTimesByTime) {
    frmFileSearchResults window;
    ASSERT_TRUE(window.Load());
    // Sets up the raw search's columns, so it comes before the first Add60DItem.
    window.Init60D();
    std::vector<std::tuple<int32_t, int, int>> clicked;
    window.ItemClicked60D = [&](int32_t block, uint8_t field, uint8_t camera) {
        clicked.emplace_back(block, field, camera);
    };
    // 10/1/1999 sorts before 9/1/1999 as text, after it by time.
    const UnitTime sep1999 = 14'488u * 86'400u;
    const UnitTime oct1999 = 14'518u * 86'400u;
    window.Add60DItem(sep1999, sep1999 + 5, 7, 3, 0, "VOID", "Text", "1");
    window.Add60DItem(oct1999, oct1999 + 5, 9, 1, 4, "SALE", "Text", "5");
    // Ten fillers, one to ten minutes after the September hit, bring the list to twelve rows.
    // Their times lie between the two named hits, which leaves VOID the earliest and SALE the
    // latest.
    for (int i = 0; i < 10; ++i) {
        window.Add60DItem(sep1999 + 60 * uint32_t(i + 1), sep1999, 20 + i, 0, 1, "X", "Text", "2");
    }
    mor::vb::VbListView* list = window.List();
    ASSERT_EQ(list->ItemCount(), 12);
    // The running number is padded to six digits, so that row 11 sorts after row 2 even when
    // compared as text.
    EXPECT_EQ(list->ItemText(11, 0), "000011");
    // The last column carries block, field and camera; the click below must report the same three
    // numbers.
    EXPECT_EQ(list->ItemText(0, 6), "Rec 7 3 0");
    window.ClickRow(0);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], std::make_tuple(7, 3, 0));

    window.ClickColumn(1); // descending by time: October first
    EXPECT_EQ(list->ItemText(0, 5), "SALE");
    window.ClickColumn(1); // ascending by time: September first
    // The order turns round with each click on the same column. Both ends are checked, because a
    // sort by text would put October first here.
    EXPECT_EQ(list->ItemText(0, 5), "VOID");
    EXPECT_EQ(list->ItemText(11, 5), "SALE");
    window.Unload();

    frmFileSearchResults database;
    ASSERT_TRUE(database.Load());
    database.InitRDB();
    int32_t record = -1;
    database.ItemClicked = [&](int32_t recId) { record = recId; };
    database.AddItem("1/1/2000 12:00:04 AM", 0, "Text", "VOID", 42);
    EXPECT_EQ(database.List()->ItemText(0, 3), "1");
    // Selecting the first item reports it through ItemClicked, just as a click on the row does.
    database.SelectFirstItem();
    EXPECT_EQ(record, 42);
    // A second search sets the window up again: the same six columns, its own hit clicked.
    database.InitRDB();
    EXPECT_EQ(database.List()->ColumnCount(), 6);
    database.AddItem("1/1/2000 12:00:05 AM", 1, "Text", "SALE", 43);
    // Had the earlier hit stayed in the list, the first item would still be record 42.
    database.SelectFirstItem();
    EXPECT_EQ(record, 43);
    database.Init60D();
    EXPECT_EQ(database.List()->ColumnCount(), 7) << "a raw search's columns, once";
    database.Unload();
}

TEST_F(SearchWindowsTest, TheProgressWindowShowsLateAsksEveryThreeSecondsAndClamps) {
    // The clock drives the scheduler, and the scheduler must be installed before the window starts
    // a timer. The window is declared last and so destroyed first, while its scheduler still
    // exists.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    frmEventSearchProgress window;
    int asked = 0;
    int cancelled = 0;
    window.RequestProgress = [&] { ++asked; };
    window.Cancel = [&] { ++cancelled; };
    ASSERT_TRUE(window.Load());
    // Load only starts the delay; a search that ends quickly never flashes a window.
    EXPECT_FALSE(window.IsWindowVisible());
    scheduler.Advance(std::chrono::milliseconds(2'100));
    EXPECT_TRUE(window.IsWindowVisible());
    // The three seconds between questions count from the moment the window shows itself, not from
    // Load, so nothing has been asked yet.
    EXPECT_EQ(asked, 0);
    scheduler.Advance(std::chrono::milliseconds(3'000));
    EXPECT_EQ(asked, 1);
    // One value above the range, one below it and one inside, which has to pass unchanged.
    struct Case {
        int16_t value;
        int shown;
    } cases[] = {{150, 100}, {-5, 0}, {42, 42}};
    for (const Case& c : cases) {
        window.UpdateProgressbar(c.value);
        EXPECT_EQ(window.ProgressValue(), c.shown) << c.value;
    }
    window.ClickButton("cmdCancel");
    EXPECT_EQ(cancelled, 1);
    // Six seconds would have been enough for two more questions.
    scheduler.Advance(std::chrono::milliseconds(6'000));
    EXPECT_EQ(asked, 1); // Cancel stopped its timer
    window.Unload();
}

// ShowQuick on a window that has shown itself starts its delay again: the window shows itself
// once more at the end of it, and asks three seconds after that.
TEST_F(SearchWindowsTest, ShowQuickAfterTheWindowShowedRestartsItsDelay) {
    // Times below count from Load at t = 0. The question timer must start afresh with the second
    // delay; if the old one kept running, a question would come too early.
    mor::win::FakeClock clock{mor::win::MakeLocalTime(2026, 12, 15, 3, 0, 0)};
    mor::vb::VirtualScheduler scheduler{clock};
    mor::vb::ScopedScheduler virtualTime{scheduler};
    frmEventSearchProgress window;
    int asked = 0;
    window.RequestProgress = [&] { ++asked; };
    ASSERT_TRUE(window.Load());
    // This delay ends at t = 300, so the window is up at 350 and the first question falls due at
    // 3300.
    window.ShowQuick(300);
    scheduler.Advance(std::chrono::milliseconds(350));
    EXPECT_TRUE(window.IsWindowVisible());
    scheduler.Advance(std::chrono::milliseconds(3'000)); // t = 3350: the first question
    EXPECT_EQ(asked, 1);
    scheduler.Advance(std::chrono::milliseconds(1'000)); // t = 4350
    // The new delay runs from 4350 to 4850, which puts the next question at 7850: not yet at 6850,
    // done by 7950.
    window.ShowQuick(500);
    scheduler.Advance(std::chrono::milliseconds(2'500)); // t = 6850: no question at 6350
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.IsWindowVisible());
    scheduler.Advance(std::chrono::milliseconds(1'100)); // t = 7950: 3000 after the delay's end
    EXPECT_EQ(asked, 2);
    window.Unload();
}

// Searches owns at most one progress window at a time; the start events open it and the stop
// events close it, with null standing for none open.
TEST_F(SearchWindowsTest, DatabaseSearchEventsOpenAndCloseTheProgressWindow) {
    FakeControlContext control;
    Searches searches(control, {});
    searches.dbcls_StartSearch();
    ASSERT_NE(searches.SearchProgress60D(), nullptr);
    // Valid only until the stop event; after that the test asks searches again and leaves this
    // pointer alone.
    frmEventSearchProgress* first = searches.SearchProgress60D();
    searches.dbcls_updatesearch(150);
    EXPECT_EQ(first->ProgressValue(), 100);
    // Cancel only asks the search to stop; its stop event closes the window.
    SearchStopRequested() = false;
    first->ClickButton("cmdCancel");
    EXPECT_TRUE(SearchStopRequested());
    EXPECT_NE(searches.SearchProgress60D(), nullptr);
    searches.dbcls_StopSearch();
    EXPECT_EQ(searches.SearchProgress60D(), nullptr);
    searches.dbcls_StopSearch(); // nothing left to close
    SearchStopRequested() = false;

    // The ad search goes through the same SearchProgress60D slot as the ordinary one.
    searches.dbcls_StartAdSearch();
    ASSERT_NE(searches.SearchProgress60D(), nullptr);
    searches.dbcls_StopAdSearch();
    EXPECT_EQ(searches.SearchProgress60D(), nullptr);

    // No window is opened here: the wish goes out as a generic command event, which the fake
    // control records.
    searches.dbcls_ShowAdSearchForm();
    EXPECT_EQ(control.events.Of<row::GenericCommand>().back().command, 30);
}

// The retail dialog over the test's registry store.
class RetailSearchTest : public SearchWindowsTest {
protected:
    void SetUp() override {
        SearchWindowsTest::SetUp();
        // Both ways of starting write to one list, the query text or the mark "60D", so a test
        // sees which was taken and that the other was not.
        dialog.StartRetailSearch = [this](const std::string& sql) { started.push_back(sql); };
        dialog.Start60DSearch = [this] { started.push_back("60D"); };
    }
    void TearDown() override {
        // Some tests close the dialog themselves through cmdDone, others leave it open. It is
        // unloaded before the base class tears down what it runs on.
        if (dialog.Loaded()) {
            dialog.Unload();
        }
        SearchWindowsTest::TearDown();
    }
    // One object for the whole test: it is loaded again after an unload to show what the registry
    // store gives back.
    frmRetailSearch dialog;
    std::vector<std::string> started;
};

// With nothing saved, box 0 of Check1, camera 1, is ticked by default, while ChkCamera, which
// makes the camera choice count, stays off.
TEST_F(RetailSearchTest, AFirstUseShowsNothingChosenButCameraOne) {
    ASSERT_TRUE(dialog.Load());
    EXPECT_TRUE(dialog.Words().empty());
    EXPECT_EQ(dialog.ListCaption(), GetResText(6266) + " (0)");
    EXPECT_TRUE(dialog.Checked("Check1", 0));
    for (int i = 1; i < 16; ++i) {
        EXPECT_FALSE(dialog.Checked("Check1", i)) << i;
    }
    for (const char* box : {"ChkDate", "ChkCamera", "chkList"}) {
        EXPECT_FALSE(dialog.Checked(box)) << box;
    }
}

// The list starts at 14 default words, takes "coupon" as the 15th and ten more to reach 25, its
// limit. A double is passed over without a new entry; a word beyond the limit brings a message.
TEST_F(RetailSearchTest, ListEditingAndItsLimit) {
    ASSERT_TRUE(dialog.Load());
    dialog.ClickButton("cmdDefault");
    ASSERT_EQ(dialog.Words().size(), 14u);
    EXPECT_EQ(dialog.Words().front(), "CANCEL");
    dialog.SetText("txtList", "void");
    dialog.ClickButton("cmdAdd");
    EXPECT_EQ(dialog.Words().size(), 14u); // already there in upper case
    dialog.SetText("txtList", "coupon");
    dialog.ClickButton("cmdAdd");
    EXPECT_EQ(dialog.Words().size(), 15u);
    // After an add the count is followed by a blank before the bracket, unlike the "(0)" of a
    // freshly loaded empty list. Both forms are checked exactly.
    EXPECT_EQ(dialog.ListCaption(), GetResText(6266) + " (15 )");
    // An accepted word empties the box, ready for the next one.
    EXPECT_EQ(dialog.Text("txtList"), "");
    for (int i = 0; i < 10; ++i) {
        dialog.SetText("txtList", "W" + std::to_string(i));
        dialog.ClickButton("cmdAdd");
    }
    ASSERT_EQ(dialog.Words().size(), 25u);
    dialog.SetText("txtList", "ONE MORE");
    dialog.ClickButton("cmdAdd");
    EXPECT_EQ(dialog.Words().size(), 25u);
    ASSERT_FALSE(prompts.Messages().empty());
    EXPECT_EQ(prompts.Messages().back().text, GetResText(6263));
}

TEST_F(RetailSearchTest, SavedChoicesComeBackAndThirtyWordsLoadTwentyFive) {
    ASSERT_TRUE(dialog.Load());
    dialog.ClickButton("cmdDefault");
    // The second word is marked so that the selection, not only the text, is seen to survive the
    // store.
    dialog.WordList()->SetSelected(1, true);
    dialog.SetChecked("chkList", true);
    dialog.SetChecked("ChkCamera", true);
    dialog.SetChecked("Check1", true, 3);
    // Row 2 is filled while rows 0 and 1 stay empty, to show that saving closes the gaps: it is
    // stored as cond0.
    dialog.SetText("txtlop", "total", 2);
    dialog.SetText("txtRop", "12.50", 2);
    dialog.SetChecked("ChkCond", true, 2);
    // Done writes the choices to the store and closes the dialog.
    dialog.ClickButton("cmdDone");
    ASSERT_FALSE(dialog.Loaded());
    // Written as the store keeps it; read back whatever the letter case.
    EXPECT_EQ(mor::vb::GetSetting("VIDMORA", "search", "strinfo", ""), "14");
    EXPECT_EQ(mor::vb::GetSetting("Vidmora", "Search\\COND\\cond0", "LeftOp", ""), "TOTAL");
    // The cameras are saved as a bit mask: box 0, ticked by default, gives 1 and box 3 gives 8,
    // together 9.
    EXPECT_EQ(mor::vb::GetSetting("Vidmora", "Search\\camera", "Cameras", ""), "9");

    // Load reads the store afresh, so what follows comes from there and not from the controls'
    // earlier state.
    ASSERT_TRUE(dialog.Load());
    EXPECT_EQ(dialog.Words().size(), 14u);
    EXPECT_TRUE(dialog.WordList()->Selected(1));
    EXPECT_TRUE(dialog.Checked("chkList"));
    EXPECT_TRUE(dialog.Checked("Check1", 3));
    EXPECT_EQ(dialog.Text("txtlop", 0), "TOTAL"); // saved rows come back from row 0
    EXPECT_TRUE(dialog.Checked("ChkCond", 0));
    dialog.Unload();

    // A store that claims 30 words: the list takes 25.
    mor::vb::SaveSetting("Vidmora", "Search", "StrInfo", "30");
    // All 30 entries really exist, so it is the limit that stops the list at 25 and not a missing
    // section.
    for (int k = 0; k < 30; ++k) {
        const std::string section = "Search\\str\\str" + std::to_string(k);
        mor::vb::SaveSetting("Vidmora", section, "text", "WORD" + std::to_string(100 + k));
        mor::vb::SaveSetting("Vidmora", section, "sel", "False");
    }
    ASSERT_TRUE(dialog.Load());
    EXPECT_EQ(dialog.Words().size(), 25u);
}

// Each case sets condition row 0 and presses Start: either one search starts and no message is
// expected, or one message appears and nothing starts.
TEST_F(RetailSearchTest, ValidateStopsTheStartAndTheQueryCoversTheRange) {
    ASSERT_TRUE(dialog.Load());
    struct Case {
        const char* name;
        std::string label;
        std::string value;
        int message; // 0: starts
    } cases[] = {
        {"a decimal value passes", "TOTAL", "12.50", 0},
        {"a value not a number", "TOTAL", "abc", 6272},
        {"an empty label", "", "5", 6264},
    };
    dialog.SetChecked("ChkCamera", true);
    // Box 0 is already on by default. Boxes count from zero and so does the query, which therefore
    // names camera numbers 0 and 1.
    dialog.SetChecked("Check1", true, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        // Messages from earlier cases are still in the list, so only the growth counts.
        const size_t shownBefore = prompts.Messages().size();
        dialog.SetText("txtlop", c.label, 0);
        dialog.SetText("txtRop", c.value, 0);
        dialog.SetChecked("ChkCond", true, 0);
        dialog.ClickButton("cmdStartSearch");
        if (c.message == 0) {
            ASSERT_EQ(started.size(), 1u);
            // No time range: 0 to the last unit time.
            EXPECT_EQ(started[0], "Select * from RecordStream where ( [Camera Number] = 0 or "
                                  "[Camera Number] = 1 ) and ( Time >= 0 and time<=4294967295)");
            // The condition is absent from the query text; it travels beside it in the shared
            // search table, with its value kept as typed.
            EXPECT_EQ(Tables().Search.Conditions[0].RightOp, "12.50");
        } else {
            EXPECT_TRUE(started.empty());
            ASSERT_EQ(prompts.Messages().size(), shownBefore + 1);
            EXPECT_EQ(prompts.Messages().back().text, GetResText(c.message));
        }
    }
    // A stop before the start is refused before anything is searched.
    dialog.SetChecked("ChkCond", false, 0);
    dialog.SetChecked("ChkDate", true);
    // Calendar2 holds the stop and Calendar1 the start, here one day after it.
    dialog.MonthView("Calendar2")->SetValue({2000, 1, 1});
    dialog.MonthView("Calendar1")->SetValue({2000, 1, 2});
    started.clear();
    dialog.ClickButton("cmdStartSearch");
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(prompts.Messages().back().text, GetResText(6270));

    // The raw recording's road.
    dialog.SetChecked("ChkDate", false);
    // This answer sends the start to Start60DSearch. The exact comparison below also shows that no
    // query was started beside it.
    dialog.rawRecordingWithoutLink = [] { return true; };
    dialog.ClickButton("cmdStartSearch");
    EXPECT_EQ(started, std::vector<std::string>{"60D"});
}

// Every caption of the dialog can be read whole: the three boxes that switch the time range,
// the camera selection and the search list on say so, and no heading or box is cut.
TEST_F(RetailSearchTest, EveryCaptionCanBeReadWhole) {
    ASSERT_TRUE(dialog.Load());
    dialog.Show();
    // Sizes are final only after Qt has handled the show and layout events, so measuring waits for
    // them.
    mor::afx::test::Pump();
    for (const char* box : {"ChkDate", "ChkCamera", "chkList"}) {
        auto* check = qobject_cast<QCheckBox*>(mor::afx::WindowWidget(dialog.Control(box)));
        ASSERT_NE(check, nullptr) << box;
        EXPECT_FALSE(check->text().trimmed().isEmpty()) << box << " has no caption";
    }
    QWidget* window = mor::afx::WindowWidget(&dialog);
    ASSERT_NE(window, nullptr);
    // Counts the boxes and labels measured, so that the test cannot pass by finding none.
    int looked = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Each widget is measured in its own font, since headings and boxes may differ.
        const QFontMetrics metrics = w->fontMetrics();
        QString text;
        int needed = 0;
        if (auto* check = qobject_cast<QCheckBox*>(w)) {
            text = check->text();
            // A box needs its text, its tick square and the space between the two. A box without
            // text needs nothing here; the loop above already insists on captions for the three
            // switches.
            needed = text.isEmpty()
                         ? 0
                         : metrics.horizontalAdvance(text) +
                               w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                               w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            // A label that wraps needs its longest word's width, one that does not its text's.
            for (const QString& word :
                 label->wordWrap() ? text.split(' ', Qt::SkipEmptyParts) : QStringList{text}) {
                // The widest piece decides. Only the width is compared, so the height of a wrapped
                // label is not covered.
                needed = std::max(needed, metrics.horizontalAdvance(word));
            }
        } else {
            continue;
        }
        ++looked;
        EXPECT_LE(needed, w->width()) << "\"" << text.toStdString() << "\" is cut";
    }
    EXPECT_GT(looked, 20);
}

// Pictures of the two windows an operator reads most, kept for a look.
TEST_F(RetailSearchTest, PicturesOfTheDialogAndTheResults) {
    ASSERT_TRUE(dialog.Load());
    dialog.ClickButton("cmdDefault");
    dialog.SetText("txtlop", "TOTAL", 0);
    dialog.SetText("txtRop", "100", 0);
    dialog.SetChecked("ChkCond", true, 0);
    dialog.Show();
    // Lets the pending paint and layout events run, so the grab shows the finished window.
    mor::afx::test::Pump();
    const QImage retail = mor::afx::WindowWidget(&dialog)->grab().toImage();
    ASSERT_FALSE(retail.isNull());
    retail.save(QString::fromStdString(std::string(MOR_TEST_OUTPUT_DIR) + "/retail-search.png"));

    // Thirteen results put entries 3 to 12 on the page, a full grid of ten rows.
    StoreResults(13);
    frmSearchResults results;
    ASSERT_TRUE(results.Load());
    results.Show();
    results.UpdateGrid();
    mor::afx::test::Pump();
    const QImage grid = mor::afx::WindowWidget(&results)->grab().toImage();
    ASSERT_FALSE(grid.isNull());
    grid.save(QString::fromStdString(std::string(MOR_TEST_OUTPUT_DIR) + "/event-results.png"));
    results.Unload();
}

} // namespace
