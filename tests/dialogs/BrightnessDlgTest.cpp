// The brightness dialog: its steps, the range it keeps to, what each scroll stores and
// applies, "&Default", and the master's bar that only moves.

#include "afx/AfxTestSupport.h"

#include "console/dialogs/video/CBrightnessDlg.h"
#include "platform/afx/Button.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/ScrollBar.h"
#include "win/ScopedTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

// Checks the brightness dialog at two levels: the step rule in NextPosition, called directly with
// a table, and whole modal runs in which scripts scroll the bar and click buttons. In the modal
// runs Scroll sends the message a real bar would send, BarPosition reads the control back, and
// Applied records what the dialog passes to its two callbacks. The callbacks are handed over when
// the dialog is built, so the recorder is created first.
TEST(BrightnessDlg, StepsKeepToTheRecordsRange) {
    struct Case {
        const char* name;
        int from;
        UINT code;
        UINT thumb;
        int range;
        int to;
    };
    // A line step is 6 and stops at the ends: 56 + 6 = 62, 57 + 6 = 63 just fits, and 40 + 6 = 46
    // is held at 42 by a range of 42. A larger range does not lift the limit of 63, as the last
    // case shows. Tracking, page steps and the end of a scroll return the position unchanged.
    const Case cases[] = {
        {"right from 56 goes up 6", 56, SB_LINERIGHT, 0, 63, 62},
        {"right from 57 goes to the top", 57, SB_LINERIGHT, 0, 63, 63},
        {"left from 6 goes to 0", 6, SB_LINELEFT, 0, 63, 0},
        {"left from 30 goes down 6", 30, SB_LINELEFT, 0, 63, 24},
        {"the thumb's position is taken", 10, SB_THUMBPOSITION, 40, 63, 40},
        {"tracking keeps the position", 10, SB_THUMBTRACK, 40, 63, 10},
        {"page steps keep the position", 10, SB_PAGERIGHT, 0, 63, 10},
        {"the end of a scroll keeps the position", 10, SB_ENDSCROLL, 0, 63, 10},
        {"no step beyond a smaller range", 40, SB_LINERIGHT, 0, 42, 42},
        {"a thumb beyond 63 is held at 63", 10, SB_THUMBPOSITION, 200, 99, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CBrightnessDlg::NextPosition(c.from, c.code, c.thumb, c.range), c.to);
    }
}

struct Applied {
    std::vector<int> stored;
    std::vector<int> applied;
    // The callbacks keep a pointer to this object, so it must outlive the dialog that holds them
    // and must not be moved meanwhile. The first records what is stored, the second what is
    // applied.
    CBrightnessDlg::Actions Actions() {
        return {[this](int p) { stored.push_back(p); }, [this](int p) { applied.push_back(p); }};
    }
};

// Packs the message as Windows does: the scroll code in the low word of wParam, the thumb position
// in the high word and the bar's handle in lParam. The thumb therefore has 16 bits.
void Scroll(CDialog& dialog, UINT code, UINT thumb = 0) {
    CWnd* bar = dialog.GetDlgItem(CBrightnessDlg::IDC_BRIGHTNESS);
    dialog.SendMessage(WM_HSCROLL, MAKEWPARAM(code, thumb),
                       static_cast<LPARAM>(reinterpret_cast<uintptr_t>(bar->GetSafeHwnd())));
}

// Reads the control itself, so a dialog that updates its own position but not the bar is caught.
int BarPosition(CDialog& dialog) {
    return dialog.GetDlgItem<CScrollBar>(CBrightnessDlg::IDC_BRIGHTNESS)->GetScrollPos();
}

TEST(BrightnessDlg, EveryScrollStoresAndAppliesAndDefaultSets58) {
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    Applied applied;
    CBrightnessDlg box(63, 32, applied.Actions());
    // Starts outside the valid range, so the expected lower end of 0 cannot pass by being left
    // unset.
    int range[2] = {-1, -1};
    std::vector<int> positions;
    prompts.AnswerModal([&](CDialog& dialog) {
        dialog.GetDlgItem<CScrollBar>(CBrightnessDlg::IDC_BRIGHTNESS)
            ->GetScrollRange(&range[0], &range[1]);
        positions.push_back(BarPosition(dialog));
        Scroll(dialog, SB_LINERIGHT);
        Scroll(dialog, SB_ENDSCROLL);
        positions.push_back(BarPosition(dialog));
        // Default sets 58, reports it to both callbacks and closes the dialog with IDCANCEL; the
        // script itself never ends it.
        dialog.GetDlgItem<CButton>(CBrightnessDlg::IDC_DEFAULT)->Click();
    });
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 63);
    EXPECT_EQ(positions, (std::vector<int>{32, 38}));
    // The step from 32 gives 38. The end of the scroll moves nothing but reports 38 once more,
    // hence the repeated value.
    EXPECT_EQ(applied.stored, (std::vector<int>{38, 38, 58}));
    EXPECT_EQ(applied.applied, (std::vector<int>{38, 38, 58}));
    EXPECT_EQ(box.Position(), 58);
}

TEST(BrightnessDlg, OkClosesWithoutMoreAndTheMastersBarOnlyMoves) {
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    Applied applied;
    CBrightnessDlg box(63, 20, applied.Actions());
    prompts.AnswerModal([&](CDialog& dialog) {
        Scroll(dialog, SB_THUMBPOSITION, 50);
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    EXPECT_EQ(box.DoModal(), IDOK);
    // One entry from the thumb: OK reports nothing further.
    EXPECT_EQ(applied.stored, std::vector<int>{50});

    // The master gets no callbacks, so scrolling has to work without them: the bar goes from 20 to
    // 14.
    CBrightnessDlg master(63, 20, {});
    int moved = -1;
    prompts.AnswerModal([&](CDialog& dialog) {
        Scroll(dialog, SB_LINELEFT);
        moved = BarPosition(dialog);
        dialog.GetDlgItem<CButton>(CBrightnessDlg::IDC_DEFAULT)->Click();
    });
    EXPECT_EQ(master.DoModal(), IDCANCEL);
    EXPECT_EQ(moved, 14);
    EXPECT_EQ(master.Position(), 14) << "the master's Default only closes";
}

// Kept beside the test program for people to look at.
TEST(BrightnessDlg, Screenshot) {
    mor::afx::test::EnsureQtApp();
    mor::afx::ScriptedPrompts prompts;
    ScopedTempDir folder;
    const std::filesystem::path file = folder / "brightness.png";
    CBrightnessDlg box(63, 58, {});
    prompts.AnswerModal([&](CDialog& dialog) {
        mor::afx::test::Pump();
        EXPECT_TRUE(dialog.SaveScreenshot(file.string()));
        dialog.GetDlgItem<CButton>(IDOK)->Click();
    });
    box.DoModal();
    // Stops here when no picture was written, since copy_file would otherwise throw on the missing
    // source.
    ASSERT_TRUE(std::filesystem::exists(file));
    // The picture is copied out of the temporary folder, and a copy from an earlier run is
    // replaced; without the overwrite option an existing file would be an error.
    std::filesystem::copy_file(file, std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "brightness.png",
                               std::filesystem::copy_options::overwrite_existing);
}

} // namespace
