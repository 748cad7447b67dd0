// The disk analysis window on real offscreen windows: its analysis, bars and colours from disk
// maps written by hand, zoom and scrolling, the selection with the mouse and the commands of its
// pop-up menu with their questions answered from a script, the markers, the volume list, the
// refresh prompt and the window's place.
#include "readerctl/browse/DiskBrowseFixture.h"

#include "platform/vb/VbComboBox.h"
#include "platform/vb/VbHScrollBar.h"
#include "readerctl/SeamFakes.h"
#include "readerctl/core/UnitTimeText.h"

#include <gtest/gtest.h>

namespace mor::readerctl::test {
namespace {

// Puts a disk map and a unit kind into the shared tables, opens the disk view on them and checks
// what it draws, selects and sends. The path is the same in most tests: SetUnit, a map setter,
// then Show, which analyses the map, so both must be in place before it. After that the view is
// driven by mouse messages or direct calls. Results are read from DiskView(), from the recorded
// customs, from the control's events and from single pixels of the bars. ScriptedPrompts stands
// ready before a release that opens the menu, because the menu runs inside that release.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kMobileGreen = RGB(0, 192, 0);

// Samples the middle of a column, in the bar's own scale, so that a rounded column edge cannot
// give the neighbour's colour.
COLORREF ColumnColour(frmDiskView& view, int row, double column) {
    return view.Bar(row)->Point(column + 0.5, 3);
}

using DiskViewTest = DiskBrowseFixture;

TEST_F(DiskViewTest, AnalysisSplitsTheTableIntoThreeLevels) {
    struct Case {
        const char* name;
        int32_t n;
        int32_t c;
        int32_t level0Columns;
    };
    // With c the whole part of the cube root of n, a column holds c * c entries at level 0, c at
    // level 1 and one at level 2. For n = 1000 the root falls just short of 10, so c = 9, a column
    // holds 81 entries and 1000 / 81 rounds up to 13 columns.
    const Case cases[] = {
        {"eight entries give a cube root of 2", 8, 2, 2},
        {"twenty-seven give 3", 27, 3, 3},
        {"a thousand give 9, the power lying just below 10", 1000, 9, 13},
        {"up to seven entries give one entry a column", 5, 1, 5},
    };
    SetUnit('R');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPlainRecorderMap(c.n);
        Show();
        const DiskViewState& v = DiskView();
        EXPECT_EQ(v.ZoomLevel, 0);
        EXPECT_EQ(v.BlocksPerColumn, (std::array<int32_t, 3>{c.c * c.c, c.c, 1}));
        EXPECT_EQ(v.ColumnCount, (std::array<int32_t, 3>{c.level0Columns, c.c, c.c}));
        EXPECT_EQ(v.WindowFirstBlock, (std::array<int32_t, 3>{0, 0, 0}));
        // Before a zoom the two deeper levels carry c - 1 as their last entry. Zooming in gives
        // them a real window, as the test of short last columns shows with entries 8-9.
        EXPECT_EQ(v.WindowLastBlock, (std::array<int32_t, 3>{c.n - 1, c.c - 1, c.c - 1}));
        // The analysis gives the control's table the unit's block numbers and times.
        EXPECT_EQ(Tables().DiskBlockTable.back().blockNumber, uint32_t(c.n - 1));
        // SetRecorderMap leaves DiskBlockTable zeroed, so these times can only have come out of
        // the mini headers. For n = 8 the last entry begins at 1000 + 10 * 7 = 1070.
        EXPECT_EQ(Tables().DiskBlockTable.back().beginTime, 1000u + 10u * uint32_t(c.n - 1));
        EXPECT_EQ(Tables().BlockPositionTable.size(), size_t(c.n));
    }
}

TEST_F(DiskViewTest, RecorderColumnsTakeTheStrongestStateOfTheirCamera) {
    SetUnit('R');
    // Written as raw bytes and not with MiniHeader, so the layout is checked independently of that
    // helper. Numbers are big-endian, and bit k of a mask stands for camera k + 1, which is drawn
    // on bar k.
    SetRecorderMap({
        // block 7  first 0x1000  last 0x1001   presence: cameras 1, 2, 3, 4 (0x000F)
        // video loss: cameras 2, 3 (0x0006)  alarm: camera 4 (0x0008)  event: camera 3 (0x0004)
        {0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10,
         0x01, 0x00, 0x30, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x06, 0x00, 0x08,
         0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
        // block 8: nobody present, no state bits
        {0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x10, 0x02, 0x00, 0x00, 0x10,
         0x03, 0x00, 0x30, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    });
    frmDiskView& view = Show();
    // N = 2: one entry a column, two columns filling the bar.
    struct Case {
        const char* name;
        int row;
        COLORREF first;
    };
    // Camera 3 has both video loss and an event and comes out yellow, so the event outranks the
    // loss. Cameras 2 and 4 show that loss and alarm each outrank mere presence.
    const Case cases[] = {
        {"present alone is green", 0, kGreen},
        {"present with video loss is blue", 1, kBlue},
        {"video loss and an event make yellow", 2, kYellow},
        {"an alarm makes red", 3, kRed},
        {"a camera with nothing is black", 4, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnColour(view, c.row, 0), c.first);
        // Block 8 has an empty presence mask, so its column is black on each bar checked.
        EXPECT_EQ(ColumnColour(view, c.row, 1), kBlack);
    }
}

TEST_F(DiskViewTest, ShortLastColumnsAndEmptyWindowsAreDrawnAsTheyShouldBe) {
    SetUnit('R');
    SetPlainRecorderMap(10); // c = 2: level 0 has 3 columns of 4, the last holding 2
    frmDiskView& view = Show();
    EXPECT_EQ(DiskView().ColumnCount[0], 3);
    EXPECT_EQ(ColumnColour(view, 0, 2), kGreen) << "the short last column is drawn, not white";
    // The selection's menu comes up; nothing is chosen from it.
    afx::ScriptedPrompts prompts;
    // Level 1 on the last, partial window: one column of entries 8-9, then white.
    view.Container(); // the container takes the scale of the bars
    // ZoomIn opens the window on the column last picked, and this click picks column 2. Its first
    // entry is 2 * 4 = 8, and the window ends at 9 because the map does.
    Press(view, 2.5);
    Release(view, 2.5);
    view.ZoomIn();
    EXPECT_EQ(DiskView().WindowFirstBlock[1], 8);
    EXPECT_EQ(DiskView().WindowLastBlock[1], 9);
    EXPECT_EQ(ColumnColour(view, 0, 0), kGreen);
    // Level 1 has two columns of two entries here. Entries 8-9 fill the first, and white marks a
    // column past the data, as opposed to black for an entry without the camera.
    EXPECT_EQ(ColumnColour(view, 0, 1), kWhite);
    // Zooming into the white column: a window that holds no entry is white all over.
    DiskView().ZoomColumn[1] = 1;
    view.ZoomIn();
    EXPECT_EQ(ColumnColour(view, 0, 0), kWhite);
    EXPECT_EQ(ColumnColour(view, 0, 1), kWhite);
}

TEST_F(DiskViewTest, MobileBarsShowAlarmEventAndProtectionWithEventEnds) {
    SetUnit(0x40);
    // The state bytes are masks: 0x02 is the alarm bit, 0x04 the event bit and 0x08 the protection
    // bit. Four entries give c = 1, so level 0 already shows one entry a column and the columns
    // match the rows of this list.
    SetMobileMap({
        {100, 0x00, 0}, // recording without alarm
        {101, 0x02, 0}, // alarm
        {102, 0x04, 1}, // event, last block of the event
        {103, 0x08, 0}, // protected
    });
    frmDiskView& view = Show();
    EXPECT_EQ(view.BarCount(), 3);
    struct Case {
        const char* name;
        int column;
        COLORREF bar0, bar1, bar2;
    };
    // Each bar answers one question. Bar 0 is green for recording and red for an alarm, bar 1
    // turns yellow for an event and bar 2 orange for protection. An event or protection therefore
    // leaves bar 0 green.
    const Case cases[] = {
        {"plain recording", 0, kMobileGreen, kBlack, kBlack},
        {"alarm", 1, kRed, kBlack, kBlack},
        {"event", 2, kMobileGreen, kYellow, kBlack},
        {"protected is orange whatever the others show", 3, kMobileGreen, kBlack, kOrange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColumnColour(view, 0, c.column), c.bar0);
        EXPECT_EQ(ColumnColour(view, 1, c.column), c.bar1);
        EXPECT_EQ(ColumnColour(view, 2, c.column), c.bar2);
    }
    // At one entry a column the event's last block closes with a wide white line on bar 0.
    view.ZoomIn();
    view.ZoomIn();
    EXPECT_EQ(DiskView().ZoomLevel, 2);
    vb::VbPictureBox& bar0 = *view.Bar(0);
    // c = 1 at N = 4: level 2 shows entry 0 only; move to entry 2.
    view.ScrollTo(2);
    EXPECT_EQ(DiskView().WindowFirstBlock[2], 2);
    // The window is a single column from 0 to 1, so 0.995 lies at its right edge, where the
    // closing line is drawn. The event colour itself is read from the middle of bar 1.
    EXPECT_EQ(bar0.Point(0.995, 3), kWhite);
    EXPECT_EQ(view.Bar(1)->Point(0.5, 3), kYellow);
}

TEST_F(DiskViewTest, ATableOfTwoHundredThousandEntriesScrollsToItsLastEntry) {
    SetUnit('R');
    SetPlainRecorderMap(200'000);
    frmDiskView& view = Show();
    view.ZoomIn();
    view.ZoomIn();
    vb::VbHScrollBar* scroll = view.HScrollBar("scrBar");
    ASSERT_NE(scroll, nullptr);
    // c = 58: three entries a step, past what a 16-bit bar could hold.
    EXPECT_EQ(scroll->Max(), (200'000 + 2) / 3 - 1);
    scroll->Scroll(SB_THUMBPOSITION, scroll->Max());
    EXPECT_EQ(DiskView().WindowLastBlock[2], 199'999);
    // The last position starts at 3 * 66,666 = 199,998, so the window holds just two entries and
    // its first column must still be drawn.
    EXPECT_EQ(DiskView().WindowFirstBlock[2], 3 * scroll->Max());
    EXPECT_EQ(ColumnColour(view, 0, 0), kGreen);
}

TEST_F(DiskViewTest, AWildBlockNumberCostsOneEntryAndAbsentIsMinusOne) {
    SetUnit('R');
    // The positions are keyed by block number. A table indexed directly by 0xFFFFFFF0 would need
    // over four billion slots, while this one must hold two.
    SetRecorderMap({MiniHeader(0xFFFFFFF0u, 10, 20, 1), MiniHeader(3, 30, 40, 1)});
    // With this flag set, showing the view places the selection at the last reported block. Block
    // 3 is the second entry, so its position is 1.
    DiskView().VolumeChangedByUnit = true;
    DiskView().LastReportedBlock = 3;
    Show();
    const auto& positions = Tables().BlockPositionTable;
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions.at(0xFFFFFFF0u), 0);
    EXPECT_EQ(DiskView().SelectionStartBlock, 1);
    // A reported block that is not in the table has no position: -1, never entry 0.
    DiskView().LastReportedBlock = 5;
    browse->ShowDiskView();
    EXPECT_EQ(DiskView().SelectionStartBlock, -1);
    EXPECT_FALSE(browse->DiskViewWindow()->PlayMarkerLine()->visible);
}

TEST_F(DiskViewTest, BlockCommandsSendExactlyTheSelectedEntries) {
    SetUnit(0x40);
    std::vector<MobileEntry> entries;
    for (uint32_t i = 0; i < 9; ++i) {
        entries.push_back({200 + i, 0, 0});
    }
    // N = 9, c = 2: level 0 has columns of entries 0-3, 4-7 and 8.
    SetMobileMap(entries);
    // Set before Show and before a menu opens, because the ids below count on the production items
    // being visible.
    control.settings.Bandwidth.EnableProductionMenus = true;
    frmDiskView& view = Show();
    // The items as a mobile unit with production menus shows them at level 0.
    const char* order[] = {"mnuPlay",       "mnuSave",       "mnuSearch",    "mnuPlayCycle",
                           "mnuEventCycle", "mnuProtect",    "mnuUnprotect", "mnuGetLog",
                           "mnuErase",      "mnuEraseSelect"};
    struct Case {
        const char* name;
        const char* item;
        double press, release;
        CustomCall sent;
    };
    // SelectionEndBlock is normally the entry after the selection, and the commands send the one
    // before it. Column 0 ends at 4 and sends 0-3. A drag to 2.05 stops at column 2, entry 8, and
    // sends 0-7. A click on column 2 would end at 9 but is held to the last entry, 8, so start and
    // end are both 8 and 8-8 is sent.
    const Case cases[] = {
        {"protect the first column", "mnuProtect", 0.5, 0.5, {165, 0, 3}},
        // The end lands on the last entry: it is not sent with the selection.
        {"unprotect two columns stops before entry 8", "mnuUnprotect", 0.5, 2.05, {162, 0, 7}},
        {"erase select of the short last column", "mnuEraseSelect", 2.5, 2.5, {173, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customs.clear();
        afx::ScriptedPrompts prompts;
        UINT id = 0;
        for (UINT i = 0; i < std::size(order); ++i) {
            if (std::string(order[i]) == c.item) {
                id = i + 1;
            }
        }
        // Both answers are queued before the mouse moves, since the menu, the warning and the
        // command all run within the release.
        prompts.AnswerMenu(id);
        prompts.AnswerMessageBox(IDYES);
        Press(view, c.press);
        if (c.release != c.press) {
            Drag(view, c.release);
        }
        Release(view, c.release);
        ASSERT_EQ(customs.size(), 1u);
        EXPECT_EQ(customs[0], c.sent);
        ASSERT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(prompts.Messages()[0].text,
                  "This operation will take several minutes. Do you want to proceed?");
        EXPECT_EQ(prompts.Messages()[0].caption, "Warning");
    }
    // Play Cycle of the last column plays to the end of the data.
    EXPECT_EQ(DiskView().SelectionEndBlock, 8);
}

TEST_F(DiskViewTest, OnlyYesGoesOnAndEraseAllAsksToo) {
    SetUnit(0x40);
    SetMobileMap({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    control.settings.Bandwidth.EnableProductionMenus = true;
    frmDiskView& view = Show();
    struct Case {
        const char* name;
        UINT item;
        int answer;
        size_t sent;
    };
    // Erase All is item 9, Protect 6 (Play Cycle and the others are visible for mobile units).
    const Case cases[] = {
        {"erase all, Yes", 9, IDYES, 1},       {"erase all, No", 9, IDNO, 0},
        {"erase all, Cancel", 9, IDCANCEL, 0}, {"protect, No", 6, IDNO, 0},
        {"protect, Cancel", 6, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customs.clear();
        afx::ScriptedPrompts prompts;
        prompts.AnswerMenu(c.item);
        prompts.AnswerMessageBox(c.answer);
        Press(view, 0.5);
        Release(view, 0.5);
        // The warning must appear in each case, so a case that sends nothing is known to have
        // stopped at the answer and not earlier.
        EXPECT_EQ(prompts.Messages().size(), 1u);
        EXPECT_EQ(customs.size(), c.sent);
        if (c.sent) {
            // Erase All carries no range, although column 0 is selected when it is chosen.
            EXPECT_EQ(customs[0], (CustomCall{164, 0, 0}));
        }
    }
}

TEST_F(DiskViewTest, ARecorderMenuOffersPlaySaveSearchZoomAndCancelOnly) {
    SetUnit('R');
    SetPlainRecorderMap(27);
    frmDiskView& view = Show();
    afx::ScriptedPrompts prompts;
    prompts.AnswerMenu(1); // Play
    Press(view, 1.5);
    Release(view, 1.5);
    ASSERT_EQ(prompts.Menus().size(), 1u);
    std::vector<std::string> shown;
    // The same filter as MenuId uses, so the captions come out in id order: Play is 1, Save 2 and
    // Search 3.
    for (const auto& item : view.PopupMenu().items) {
        if (item->visible && !item->separator) {
            shown.push_back(item->caption);
        }
    }
    // The save caption is worked out from the selection: nine entries make 18 MB, which is 2 MB an
    // entry.
    EXPECT_EQ(shown, (std::vector<std::string>{"Play", "Save file [18MB]", "Search", "Zoom In",
                                               "Cancel"}));
    // Play: from the selection's first entry, column 1 of 9 entries.
    EXPECT_EQ(customs, (std::vector<CustomCall>{{1, 9, 0}}));
    EXPECT_EQ(control.events.Of<row::GenericCommand>().size(), 2u);
}

TEST_F(DiskViewTest, SavingIsDisabledForARecordedFile) {
    SetUnit('R', SourceKind::RawFile);
    SetPlainRecorderMap(8);
    frmDiskView& view = Show();
    afx::ScriptedPrompts prompts;
    // Answer 0 chooses nothing, so the menu closes and its item can be examined as the release
    // left it. Saving stays in the menu but is disabled.
    prompts.AnswerMenu(0);
    Press(view, 0.5);
    Release(view, 0.5);
    EXPECT_FALSE(view.PopupMenu().Find("mnuSave")->enabled);
}

TEST_F(DiskViewTest, DraggingShrinksButNeverBelowTheFirstColumnAndFarReleasesOpenNoMenu) {
    SetUnit('R');
    SetPlainRecorderMap(27);
    frmDiskView& view = Show(); // 3 columns of 9
    afx::ScriptedPrompts prompts;
    Press(view, 0.5);
    // LX is the column at which the selection ends, itself not included. A press on column 0 sets
    // it to 1, so a plain click already selects one whole column.
    EXPECT_EQ(view.LX, 1);
    // The column under the pointer is not taken in: at 2.5 the end is 2, and columns 0 and 1 are
    // selected.
    Drag(view, 2.5);
    EXPECT_EQ(view.LX, 2);
    Drag(view, 0.2); // left of the start: the end stays
    EXPECT_EQ(view.LX, 2);
    // Two columns of nine are entries 0-17. The text runs from the first one's begin, 1000, to the
    // last one's end, 1009 + 170 = 1179.
    EXPECT_EQ(view.StatusText(), GeneralDateText(1000) + " - " + GeneralDateText(1009 + 10 * 17));
    // Released far right: the selection is set, no menu opens.
    view.BarMouseUp(vb::VbPictureBox::kLeftButton, 3.5f);
    EXPECT_TRUE(prompts.Menus().empty());
    EXPECT_EQ(DiskView().SelectionStartBlock, 0);
    EXPECT_EQ(DiskView().SelectionEndBlock, 18);
    EXPECT_FALSE(view.Selecting());
}

TEST_F(DiskViewTest, PlayCyclesLoopOverTheSelectionOrTheEventAroundItsEnd) {
    struct Case {
        const char* name;
        std::vector<uint8_t> boundaries; // event end per entry
        int32_t selectionEnd;
        bool eventCycle;
        int32_t start, end;
        bool plays;
    };
    // The cycle's end is the entry after the last one played, and -1 means to the end of the data.
    // A boundary at entry 4 gives end 5, and one at entry 1 below the selection gives start 2. A
    // boundary at entry 0 leaves the start at 0, as the fourth case shows. When start and end
    // meet, as at 3 and 3, there is nothing to play and no command goes out.
    const Case cases[] = {
        {"play cycle to the end of the data", {0, 0, 0, 0}, 3, false, 0, -1, true},
        {"play cycle of entries 0-1", {0, 0, 0, 0}, 2, false, 0, 2, true},
        {"event ending just before the selection end", {0, 1, 0, 0, 1, 0}, 2, true, 0, 2, true},
        {"event after the end runs to its boundary", {1, 0, 0, 0, 1, 0}, 2, true, 0, 5, true},
        {"a boundary below starts after it", {0, 1, 0, 0, 1, 0}, 3, true, 2, 5, true},
        {"no boundary after: to the end of data", {0, 0, 0, 0, 0, 0}, 3, true, 0, -1, true},
        {"two boundaries together play nothing", {0, 0, 1, 1, 0, 0}, 3, true, 3, 3, false},
        {"boundaries at 0 and 1 with s = 1", {1, 1, 0, 0}, 1, true, 0, 1, true},
    };
    SetUnit(0x40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MobileEntry> entries;
        for (size_t i = 0; i < c.boundaries.size(); ++i) {
            entries.push_back({uint32_t(i), 0, c.boundaries[i]});
        }
        SetMobileMap(entries);
        frmDiskView& view = Show();
        DiskViewState& v = DiskView();
        // The selection is written straight into the state after Show, and the item's handler is
        // called without the mouse, so neither a pop-up nor an answer is needed.
        v.SelectionStartBlock = 0;
        v.SelectionEndBlock = c.selectionEnd;
        // The case before may have left this true, which would hide a handler that fails to set
        // it.
        v.CyclePlay = false;
        customs.clear();
        view.PopupMenu().Find(c.eventCycle ? "mnuEventCycle" : "mnuPlayCycle")->onClick();
        EXPECT_EQ(v.CycleStartBlock, c.start);
        EXPECT_EQ(v.CycleEndBlock, c.end);
        EXPECT_EQ(v.CyclePlay, c.plays);
        EXPECT_EQ(customs.size(), c.plays ? 1u : 0u);
    }
}

TEST_F(DiskViewTest, MarkersShowInsideTheWindowAndComeBackByZoom) {
    SetUnit('R');
    SetPlainRecorderMap(27); // 3 columns of 9 at level 0, 3 of 3 at level 1
    frmDiskView& view = Show();
    view.SetPlayMarker(20);
    EXPECT_TRUE(view.PlayMarkerLine()->visible);
    // The marker's x is in the container's pixels: entry 20 in columns of nine stands at 20 / 9,
    // about 2.2 columns from the left.
    EXPECT_EQ(view.PlayMarkerLine()->x1, view.Container()->ScaleToPixelX(20.0 / 9));
    // Zoomed into column 0 (entries 0-8): the marker at 20 hides but is remembered.
    view.ZoomIn();
    EXPECT_FALSE(view.PlayMarkerLine()->visible);
    EXPECT_EQ(view.PlayMarkerBlock(), 20);
    view.ZoomOut();
    EXPECT_TRUE(view.PlayMarkerLine()->visible);
    // The record marker is not remembered: a zoom hides it.
    view.SetRecordMarker(5);
    EXPECT_TRUE(view.RecordMarkerLine()->visible);
    // Entry 5 lies inside the new window of entries 0-8, so it is the zoom that hides this marker
    // and not its position.
    view.ZoomIn();
    EXPECT_FALSE(view.RecordMarkerLine()->visible);
    // Here the position decides: entry 25 is outside the window 0-8, so setting the marker shows
    // nothing.
    view.SetRecordMarker(25);
    EXPECT_FALSE(view.RecordMarkerLine()->visible);
}

TEST_F(DiskViewTest, TheVolumeListNamesUsedVolumesAndAChoiceAsksForIt) {
    SetUnit('P');
    SharedTables& t = Tables();
    t.DiskCount = 3;
    const UnitTime march14 = 1'331'715'600; // 3/14/2002 9:00:00 AM
    t.DiskTable[0] = {1, march14 - 86'400, march14 - 3'600};
    // 119,560 seconds are one day, 9 hours, 12 minutes and 40 seconds, which leads from 9:00:00 AM
    // to 6:12:40 PM the next day.
    t.DiskTable[1] = {1, march14, march14 + 119'560};
    t.DiskTable[2] = {0, 0, 0};
    SetPlainRecorderMap(4);
    frmDiskView& view = Show();
    vb::VbComboBox* volumes = view.ComboBox("cboDisk");
    ASSERT_NE(volumes, nullptr);
    ASSERT_EQ(volumes->ListCount(), 2);
    EXPECT_EQ(volumes->List(1), "No 2: <3/14/2002 9:00:00 AM - 3/15/2002 6:12:40 PM>");
    // The third volume is marked unused and gets no row in the list. 99 is the value its index
    // holds in place of a row.
    EXPECT_EQ(DiskView().VolumeListIndex[2], 99);
    control.events.rows.clear();
    // Rows count from 0 while the text counts from 1, so row 1 is "No 2" and the command carries
    // 1.
    volumes->PickItem(1);
    EXPECT_TRUE(DiskView().VolumeChosenByUser);
    // GenericEvent (3, 1): volume 2 becomes current and its map is asked for.
    EXPECT_EQ(customs.back(), (CustomCall{1003, 1, 0}));
    EXPECT_TRUE(control.unitLink.Requests().IsSet(RequestFlag::DiskList148));
    EXPECT_TRUE(control.unitLink.Requests().IsSet(RequestFlag::DiskHeaders101));
}

TEST_F(DiskViewTest, TheRefreshPromptShowsOncePerChangeUntilARefresh) {
    SetUnit('R');
    SetPlainRecorderMap(8);
    frmDiskView& view = Show();
    EXPECT_FALSE(view.Control("picNewData")->IsWindowVisible());
    view.New_Data_Flags(1);
    EXPECT_TRUE(view.Control("picNewData")->IsWindowVisible());
    EXPECT_EQ(view.PictureBox("picNewData")->BackColor(), kGreen);
    view.New_Data_Flags(0);
    EXPECT_TRUE(view.Control("picNewData")->IsWindowVisible()) << "0 hides nothing";
    view.New_Data_Flags(2);
    EXPECT_EQ(view.PictureBox("picNewData")->BackColor(), kRed);
    // Refresh asks the unit again (GenericEvent 2, 0): a recorder not playing at once.
    view.ClickRefresh();
    // The prompt is checked only after the graphs are redrawn. The next change must then be able
    // to show it again.
    view.RefreshTheGraphs();
    EXPECT_FALSE(view.Control("picNewData")->IsWindowVisible());
    view.New_Data_Flags(1);
    EXPECT_TRUE(view.Control("picNewData")->IsWindowVisible());
}

TEST_F(DiskViewTest, TheWindowStandsAtTheDefaultPlaceThenWhereItLastClosed) {
    SetUnit('R');
    SetPlainRecorderMap(8);
    // Custom 116: top 1500 twips, left reference 300 twips.
    for (const CommandRow& r : browse->Commands()) {
        // The command is run through the control's own table, and before Show, because the window
        // takes its default place when it is shown.
        if (r.command == 116) {
            (void)r.act(control, {116, 1500, 300, {}});
        }
    }
    frmDiskView& view = Show();
    CRect r;
    view.GetWindowRect(&r);
    // Places are kept in twips, 15 to a pixel: 1500 / 15 = 100. The left edge adds 80 twips to the
    // reference, and 380 / 15 gives 25 in whole numbers.
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.left, (300 + 80) / 15);
    view.MoveWindow(40, 50, r.Width(), r.Height());
    // Closing stores the place in twips, 40 * 15 = 600 and 50 * 15 = 750, and raises an event with
    // the window's name. The view reference must not be used after this, so the second window is
    // fetched from browse again.
    view.Done();
    EXPECT_FALSE(browse->HasDiskView());
    EXPECT_EQ(DiskView().DiskViewSavedLeft, 600);
    EXPECT_EQ(DiskView().DiskViewSavedTop, 750);
    const auto saved = control.events.Of<row::GenericStringDataCommand>();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().command, 1);
    EXPECT_EQ(saved.back().str, "frmDiskView");
    browse->ShowDiskView();
    browse->DiskViewWindow()->GetWindowRect(&r);
    // The stored place now wins over the one given by command 116.
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
}

TEST_F(DiskViewTest, GenericEventsBecomeTheControlsCommandsAndRequests) {
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t value1, value2;
        std::vector<CustomCall> customs;
        int stops, closes;
        bool asksForVolumesAndMap;
    };
    const Case cases[] = {
        {"0 stops play and closes the file", 'R', 0, 0, {}, 1, 1, false},
        {"1 flushes and asks for the block at once",
         'R',
         1,
         77,
         {{113, 0, 0}, {104, 77, 0}},
         0,
         0,
         false},
        {"2 on a unit with volumes marks the list and the map", 'P', 2, 0, {}, 0, 0, true},
        {"3 makes the volume current and asks again", 'P', 3, 1, {{1003, 1, 0}}, 0, 0, true},
        {"4 with 0 switches drawing off", 'R', 4, 0, {}, 0, 0, false},
        {"5 sets the multi-screen mode 40", 'R', 5, 0, {}, 0, 0, false},
        {"9 does nothing", 'R', 9, 0, {}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand so that each case gets a new DiskBrowse and fresh library state. SetUp does
        // not touch the fixture's records, counters or request flags, so those are reset
        // separately here.
        SetUp();
        customs.clear();
        stops = fileCloses = 0;
        control.unitLink.SetRequests(std::make_unique<FakeUnitRequests>());
        SetUnit(c.kind);
        SetPlainRecorderMap(8);
        frmDiskView& view = Show();
        // Cleared after Show, so that the first event found below comes from the command. customs
        // is not cleared again, which means that Show itself must send nothing.
        control.events.rows.clear();
        view.GenericCommand(static_cast<DiskViewCommand>(c.value1), c.value2);
        EXPECT_EQ(customs, c.customs);
        EXPECT_EQ(stops, c.stops);
        EXPECT_EQ(fileCloses, c.closes);
        const UnitRequests& requests = control.unitLink.Requests();
        EXPECT_EQ(requests.IsSet(RequestFlag::DiskList148), c.asksForVolumesAndMap);
        EXPECT_EQ(requests.IsSet(RequestFlag::DiskHeaders101), c.asksForVolumesAndMap);
        if (c.value1 == 4) {
            EXPECT_FALSE(control.stored["WaveletDisplayEnable"].ToBoolean().value());
        }
        if (c.value1 == 5) {
            EXPECT_EQ(control.stored["Multi_Screen_Mode"].ToLong().value(), 40);
        }
        if (c.value1 == 0) {
            EXPECT_EQ(control.events.Of<row::GenericCommand>().at(0).command, 11);
        }
        // The framework calls TearDown once more after the last case. That does no harm, since it
        // resets an empty pointer and the tables.
        TearDown();
    }
}

TEST_F(DiskViewTest, SearchAsksTheContainerForTheTimesUnderTheSelection) {
    SetUnit('R');
    SetPlainRecorderMap(27);
    frmDiskView& view = Show();
    afx::ScriptedPrompts prompts;
    prompts.AnswerMenu(3); // Search
    Press(view, 1.5);
    Release(view, 1.5);
    const auto asked = control.events.Of<row::GenericStringDataCommand>();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().command, 16);
    EXPECT_EQ(asked.back().str, "ShowSearch");
    // Column 1 holds entries 9-17, so the search runs from the begin of entry 9, 1090, to the end
    // of entry 17, 1179.
    EXPECT_EQ(asked.back().val1, 1000 + 10 * 9);
    EXPECT_EQ(asked.back().val2, 1009 + 10 * 17);
}

TEST_F(DiskViewTest, ScreenshotOfARecorderView) {
    SetUnit('P');
    Tables().DiskCount = 1;
    Tables().DiskTable[0] = {1, 1'331'715'600, 1'331'835'160};
    std::vector<std::array<uint8_t, 32>> entries;
    // 300 entries give c = 6, so the zoomed window shows entries 0-35 in columns of six. It takes
    // in an alarm at entry 3, events at 5 and 28, video loss at 7, and from entry 30 on only
    // cameras 1-8. The marker at 12 stands at the start of column 2.
    for (uint32_t i = 0; i < 300; ++i) {
        const uint16_t present = uint16_t(i % 40 < 30 ? 0xFFFF : 0x00FF);
        entries.push_back(MiniHeader(i, 1'331'715'600 + 400 * i, 1'331'715'999 + 400 * i, present,
                                     i % 50 == 7 ? 0x0004 : 0, i % 37 == 3 ? 0x0011 : 0,
                                     i % 23 == 5 ? 0x0120 : 0));
    }
    SetRecorderMap(entries);
    frmDiskView& view = Show();
    view.ZoomIn();
    view.SetPlayMarker(12);
    view.BarMouseMove(0, 3.5f);
    // Messages are pumped until the window reports itself visible, and only then is the picture
    // taken.
    afx::test::PumpUntil([&] { return view.IsWindowVisible(); });
    EXPECT_TRUE(view.SaveScreenshot(Shot("disk-view.png").string()));
}

} // namespace
} // namespace mor::readerctl::test
