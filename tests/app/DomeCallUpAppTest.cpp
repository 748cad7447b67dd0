// A dome called up from the map on the running console: its panel filled by its kind, its
// call queued, and a fixed camera refused with nothing changed.

#include "app/AppTestSupport.h"

#include "console/app/CMor3App.h"
#include "console/devices/CPresetPanel.h"
#include "console/devices/SendQueue.h"
#include "console/document/CLocatorDoc.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPTZCmraSite.h"
#include "platform/afx/ListBox.h"

#include <string>
#include <vector>

namespace mor::app::test {
namespace {

// Calls a dome up through the document and checks the effects on the preset panel, send queue, map
// view and video mode. The fixture starts the console with no port, so commands stay in the queue
// to be read back, and it empties that queue before the test body runs. One test compares state
// saved before two refused calls with the state after them. The other drives a single dome object
// through a table of codes and texts, so each case starts from the panel the previous one left.
constexpr int kDome = 6; // the sample's plain dome

class DomeCallUp : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartAsOperatorWithoutPort());
        doc = app->SiteDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(app->MapView(), nullptr);
        // The cast yields null both for an empty key and for a site of another type, so the
        // assertion below covers both.
        dome = dynamic_cast<CPTZCmraSite*>(doc->m_Cameras.Get(kDome));
        ASSERT_NE(dome, nullptr);
        // Drops whatever startup queued; the refusal test expects the queue to be exactly empty.
        app->LinkSendQueue().Clear();
    }

    CListBox* Rows() const {
        return app->PresetPanel()->GetDlgItem<CListBox>(CPresetPanel::IDC_PRESETS);
    }

    CLocatorDoc* doc = nullptr;
    CPTZCmraSite* dome = nullptr;
};

TEST_F(DomeCallUp, FixedCameraIsRefusedWithNothingChanged) {
    int fixed = -1;
    // Stops at the lowest key holding a fixed camera. Empty keys cast to null and are passed over,
    // and fixed stays -1 if none is found.
    for (int number = 0; number < CLocatorDoc::kSiteKeys && fixed < 0; ++number) {
        if (dynamic_cast<CFixedCmraSite*>(doc->m_Cameras.Get(static_cast<uint16_t>(number)))) {
            fixed = number;
        }
    }
    ASSERT_GE(fixed, 0) << "the sample has a fixed camera";
    CLocatorView* view = app->MapView();
    CSite* selected = view->m_pSelectedSite;
    const int mode = app->VideoMode();
    // Copied into a string so the later comparison is against the old text, not the live member.
    const std::string command(view->m_DomeCommand.text());

    EXPECT_EQ(doc->CallUpDome(fixed, 0, 0, "Area"), 0);
    EXPECT_EQ(doc->CallUpDome(kDome + 10000, 0, 0, "Area"), 0) << "no camera";
    EXPECT_EQ(app->LinkSendQueue().Entries(), std::vector<std::string>{});
    EXPECT_EQ(view->m_pSelectedSite, selected);
    EXPECT_EQ(app->VideoMode(), mode);
    EXPECT_EQ(std::string(view->m_DomeCommand.text()), command);
    EXPECT_FALSE(app->PresetPanel()->IsWindowVisible());
}

TEST_F(DomeCallUp, PanelRowsFollowTheDomeKindAndText) {
    struct Case {
        uint16_t code;
        int single;
        int preset;
        const char* text;
        uint8_t mode;
        int rows;
        const char* label;
        int selected;
    };
    // With code 38, "Area" in the text gives 16 areas unless single is 1: the third case has that
    // text yet expects 64 presets with row 5 selected. Code 37 gives 12 rows whatever the text.
    // Without a single preset no row is selected, hence -1.
    const Case cases[] = {
        {38, 0, 0, "Dome Area 1", CPresetPanel::kAreas, 16, "Select Area", -1},
        {38, 0, 0, "Dome 6", CPresetPanel::kHelixPresets, 64, "Select Preset", -1},
        {38, 1, 5, "Area", CPresetPanel::kHelixPresets, 64, "Select Preset", 5},
        {37, 0, 0, "Area", CPresetPanel::kPlainPresets, 12, "Select Preset", -1},
        {37, 1, 3, "", CPresetPanel::kPlainPresets, 12, "Select Preset", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " code " + std::to_string(c.code));
        dome->m_Word1 = c.code;
        // Emptied for each case so that queued[0] below comes from this call.
        app->LinkSendQueue().Clear();
        ASSERT_EQ(doc->CallUpDome(kDome, c.single, c.preset, c.text), 1);
        CPresetPanel& panel = *app->PresetPanel();
        EXPECT_EQ(panel.m_nPanelMode, c.mode);
        EXPECT_EQ(Rows()->GetCount(), c.rows);
        EXPECT_EQ(Rows()->GetCurSel(), c.selected);
        EXPECT_EQ(panel.GetDlgItemText(CPresetPanel::IDC_PRESET_LABEL), c.label);
        EXPECT_EQ(panel.m_nDomeAddress, kDome);
        EXPECT_EQ(panel.m_bSinglePreset, c.single);
        EXPECT_EQ(panel.m_nSinglePreset, c.preset);
        EXPECT_EQ(panel.m_bCloseVideoOnExit, 1);
        EXPECT_TRUE(panel.IsWindowVisible());
        EXPECT_EQ(app->MapView()->m_pSelectedSite, dome);
        EXPECT_EQ(app->VideoMode(), 1);
        const std::vector<std::string> queued = app->LinkSendQueue().Entries();
        ASSERT_FALSE(queued.empty());
        // The mark follows a three-character address, as in 042#03~, so it sits at index 3.
        EXPECT_EQ(queued[0].substr(3, 1), "#") << "the dome's call comes first";
    }
}

} // namespace
} // namespace mor::app::test
