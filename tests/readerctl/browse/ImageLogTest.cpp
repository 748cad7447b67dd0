// The image log window offscreen: rows and their keys, ticks counted from the rows, the four
// walks over the ticked rows in the order the list shows them, sorting by number and by time,
// clicks that tick and play, and the File menu's print commands with their limits and texts.
#include "afx/AfxTestSupport.h"

#include "platform/afx/ScriptedPrompts.h"
#include "platform/vb/VbListView.h"
#include "platform/vb/VbToolbar.h"
#include "readerctl/browse/frmImageLog.h"
#include "readerctl/core/UnitTimeText.h"
#include "readerctl/core/UserTexts.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mor::readerctl;

namespace {

class ImageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(log.Load());
        log.PrintPicture = [this](const std::vector<int32_t>& ids, const std::string& badge,
                                  bool preview) {
            printed.push_back({ids, badge, preview});
        };
        log.PlayImage = [this](int32_t recId) { played.push_back(recId); };
    }
    void TearDown() override { log.Unload(); }
    // Rows of records 1..n: camera i % cameras, one minute apart.
    void Fill(int n, int cameras = 3) {
        for (int i = 1; i <= n; ++i) {
            log.AddText("Cam title", 60u * uint32_t(i), uint8_t(i % cameras), i);
        }
    }
    void Tick(std::initializer_list<int> recIds) {
        for (int id : recIds) {
            log.List()->SetChecked(log.List()->IndexOfKey("Rec" + std::to_string(id)), true);
        }
    }
    struct Printed {
        std::vector<int32_t> ids;
        std::string badge;
        bool preview;
    };
    mor::afx::ScriptedPrompts prompts;
    frmImageLog log;
    std::vector<Printed> printed;
    std::vector<int32_t> played;
};

TEST_F(ImageLogTest, RowsCarryKeyTimeTitleAndCameraFromOne) {
    log.AddText("Cab", 0, 0, 1234);
    log.AddText("", 60, 1, 7); // no title: no row
    mor::vb::VbListView* list = log.List();
    ASSERT_EQ(list->ItemCount(), 1);
    EXPECT_EQ(list->ItemKey(0), "Rec1234");
    EXPECT_EQ(list->ItemText(0, 0), "");
    // Time 0 is 1 January 1960 alone: midnight has no time part.
    EXPECT_EQ(list->ItemText(0, 1), GeneralDateText(0));
    EXPECT_EQ(list->ItemText(0, 1).find(':'), std::string::npos);
    EXPECT_EQ(list->ItemText(0, 2), "Cab");
    EXPECT_EQ(list->ItemText(0, 3), "1");
    EXPECT_EQ(list->ColumnText(1), GetResText(6143));
}

TEST_F(ImageLogTest, WalksFindTheTickedRowsWrapping) {
    // None ticked: -1 from the walks over all cameras, 0 from those over one.
    Fill(6);
    EXPECT_EQ(log.GetSel(), 0);
    EXPECT_EQ(log.GetNextSelRecID(), -1);
    EXPECT_EQ(log.GetNextSelRecIDByCam(0), 0);
    EXPECT_EQ(log.GetPreviousSelRecIDByCam(0), 0);
    // One ticked: found again and again.
    Tick({4});
    EXPECT_NE(log.GetSel(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log.GetNextSelRecID(), 4);
    }
    Tick({2, 6});
    struct Step {
        const char* walk;
        int camera;
        int32_t expected;
    };
    // Rows 1..6 show cameras 2,3,1,2,3,1 ("#" is camera + 1).
    const Step steps[] = {
        {"next", -1, 6},     {"next", -1, 2},    {"next", -1, 4},    {"previous", -1, 2},
        {"previous", -1, 6}, {"next cam", 2, 2}, {"next cam", 2, 2}, {"previous cam", 0, 6},
        {"next cam", 1, 4},  {"next cam", 1, 4}, {"next cam", 2, 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.walk) + " " + std::to_string(s.camera));
        const std::string walk = s.walk;
        const int32_t got = walk == "next"       ? log.GetNextSelRecID()
                            : walk == "previous" ? log.GetPreviousSelRecID()
                            : walk == "next cam" ? log.GetNextSelRecIDByCam(s.camera)
                                                 : log.GetPreviousSelRecIDByCam(s.camera);
        EXPECT_EQ(got, s.expected);
    }
}

// One camera's walk goes round its ticked rows: past the last it starts again at the top, and
// back past the first at the bottom.
TEST_F(ImageLogTest, TheWalksOfOneCameraWrapRoundItsTickedRows) {
    Fill(6, 5); // records 1 and 6 are camera 1
    Tick({1, 6});
    std::vector<int32_t> next;
    for (int i = 0; i < 5; ++i) {
        next.push_back(log.GetNextSelRecIDByCam(1));
    }
    EXPECT_EQ(next, (std::vector<int32_t>{1, 6, 1, 6, 1}));
    std::vector<int32_t> previous;
    for (int i = 0; i < 4; ++i) {
        previous.push_back(log.GetPreviousSelRecIDByCam(1));
    }
    EXPECT_EQ(previous, (std::vector<int32_t>{6, 1, 6, 1}));
    // The walk over every camera goes round the same way.
    std::vector<int32_t> all;
    for (int i = 0; i < 4; ++i) {
        all.push_back(log.GetPreviousSelRecID());
    }
    EXPECT_EQ(all, (std::vector<int32_t>{6, 1, 6, 1}));
}

// A tick selects its row and an untick no longer; the marker of the image shown is the one row
// selected, its ticks left; Clear leaves no row ticked or selected.
TEST_F(ImageLogTest, TicksSelectTheirRowsTheMarkerSelectsOneAndClearNone) {
    Fill(5);
    mor::vb::VbListView* list = log.List();
    auto selected = [list] {
        std::vector<int> rows;
        for (int i = 0; i < list->ItemCount(); ++i) {
            if (list->ItemSelected(i)) {
                rows.push_back(i);
            }
        }
        return rows;
    };
    for (int row : {0, 2, 4}) {
        list->ClickCheck(row);
    }
    EXPECT_EQ(selected(), (std::vector<int>{0, 2, 4}));
    list->ClickCheck(2);
    EXPECT_EQ(selected(), (std::vector<int>{0, 4}));
    EXPECT_FALSE(list->Checked(2));

    log.SetMarker(2); // record 2 is row 1
    EXPECT_EQ(selected(), (std::vector<int>{1}));
    EXPECT_TRUE(list->Checked(0));
    EXPECT_TRUE(list->Checked(4));
    EXPECT_FALSE(list->Checked(1));

    list->ClickCheck(3);
    EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
    log.ClickButton("cmdClear");
    EXPECT_EQ(selected(), std::vector<int>{});
    EXPECT_EQ(log.GetSel(), 0);
}

TEST_F(ImageLogTest, SortingIsByNumberAndTimeAndTheWalksFollowIt) {
    // Cameras 2 and 10 ("#" 3 and 11): "11" sorts after "3" as a number.
    log.AddText("B", 600, 10, 1);
    log.AddText("A", 60, 2, 2);
    log.AddText("C", 6000, 1, 3);
    log.ClickColumn(3);
    mor::vb::VbListView* list = log.List();
    EXPECT_EQ(list->ItemText(0, 3), "2");
    EXPECT_EQ(list->ItemText(1, 3), "3");
    EXPECT_EQ(list->ItemText(2, 3), "11");
    log.ClickColumn(1);
    EXPECT_EQ(list->ItemKey(0), "Rec2");
    EXPECT_EQ(list->ItemKey(2), "Rec3");
    Tick({1, 3});
    EXPECT_EQ(log.GetNextSelRecID(), 1);
    EXPECT_EQ(log.GetNextSelRecID(), 3);
}

TEST_F(ImageLogTest, ClicksTickAndPlayAndTheButtonsCountFromTheRows) {
    Fill(4);
    log.ClickRow(1);
    log.ClickRow(1);
    EXPECT_EQ(played, (std::vector<int32_t>{2, 2}));
    EXPECT_TRUE(log.IsChecked(2));
    EXPECT_EQ(log.GetSel(), 1);
    // Unticking by its check box is seen at once, whatever the events said.
    log.List()->SetChecked(1, false);
    EXPECT_EQ(log.GetSel(), 0);
    log.ClickButton("cmdSelectAll");
    EXPECT_EQ(log.GetSel(), 4);
    EXPECT_EQ(log.IsCameraSelected(2), 1);
    log.ClickButton("cmdClear");
    EXPECT_EQ(log.GetSel(), 0);
    int refreshed = 0;
    log.Refresh = [&] { ++refreshed; };
    log.ClickButton("cmdRefresh");
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(log.List()->ItemCount(), 0);
    int done = 0;
    log.Done = [&] { ++done; };
    log.ClickButton("cmdDone");
    EXPECT_EQ(done, 1);
}

TEST_F(ImageLogTest, PrintAndPreviewTakeTheTickedRowsWithinTheirLimits) {
    struct Case {
        int rows;
        int ticked;
        bool preview;
        std::string message; // empty: printed
        std::string title;
    };
    const Case cases[] = {
        {0, 0, false, GetResText(6195), ""},
        {0, 0, true, GetResText(6190), GetResText(6186)},
        {150, 150, true, "", ""},
        {151, 151, true, GetResText(6185), GetResText(6186)},
        {151, 151, false, "", ""},
        {5, 2, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.ticked) + " ticked" +
                     (c.preview ? ", preview" : ""));
        log.List()->ClearItems();
        printed.clear();
        const size_t before = prompts.Messages().size();
        Fill(c.rows);
        for (int i = 0; i < c.ticked; ++i) {
            log.List()->SetChecked(c.rows - 1 - i, true);
        }
        // File menu: 1 Print, 4 Print Preview.
        prompts.AnswerMenu(c.preview ? 4 : 1);
        ASSERT_TRUE(log.Toolbar("mnuBar")->ClickButton("mnuFile"));
        if (c.message.empty()) {
            ASSERT_EQ(printed.size(), 1u);
            EXPECT_EQ(printed[0].preview, c.preview);
            EXPECT_EQ(int(printed[0].ids.size()), c.ticked);
            // In list order.
            EXPECT_EQ(printed[0].ids.front(), c.rows - c.ticked + 1);
            EXPECT_EQ(prompts.Messages().size(), before);
        } else {
            EXPECT_TRUE(printed.empty());
            ASSERT_EQ(prompts.Messages().size(), before + 1);
            EXPECT_EQ(prompts.Messages().back().text, c.message);
            if (!c.title.empty()) {
                EXPECT_EQ(prompts.Messages().back().caption, c.title);
            }
        }
    }
}

TEST_F(ImageLogTest, ScreenshotOfACallsStills) {
    const char* titles[] = {"Cab", "Load bay", "Kerb side"};
    for (int i = 1; i <= 12; ++i) {
        log.AddText(titles[i % 3], 2'100'000'000u + 7u * uint32_t(i), uint8_t(i % 3), i);
    }
    Tick({3, 4, 9});
    log.SetMarker(4);
    log.Show();
    EXPECT_TRUE(log.SaveScreenshot(
        (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "image-log.png").string()));
}

} // namespace
