// A new picture chosen in the map setup dialog for the map on screen shows on the map view at
// once, before anything is saved: kept by a save, taken back by Cancel or by leaving the map
// unsaved.

#include "app/AppTestSupport.h"

#include "afx/AfxTestSupport.h"
#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/frame/CMainFrame.h"
#include "console/mapview/CLocatorView.h"
#include "console/site/CPlan.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/qt/AfxQt.h"
#include "tools/sample-site/SampleSite.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <string>

namespace mor::app::test {
namespace {

using Dlg = CEditMapDlg;

class MapPicture : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WriteSite();
        LogInAs("admin", "korvane");
        ASSERT_TRUE(Start(Build::Standalone3D));
        view = app->MapView();
        ASSERT_NE(view, nullptr);
        doc = app->SiteDocument();
        ASSERT_NE(doc->m_pCurrentMap, nullptr);
        current = doc->m_pCurrentMap;
        ASSERT_EQ(current->m_String1, "overview.bmp");
    }

    // How many samples of the view's picture match the picture file `name` of the graphics
    // folder, of how many taken (icons cover a few).
    double Likeness(const std::string& name) const {
        const QImage file(
            QString::fromStdString((folder() / "drives/c/korvan32/graphics" / name).string()));
        const QImage shown = mor::afx::RenderClient(view);
        int same = 0;
        int samples = 0;
        for (int y = 5; y < std::min(file.height(), shown.height()) - 5; y += 23) {
            for (int x = 5; x < std::min(file.width(), shown.width()) - 5; x += 29) {
                ++samples;
                same += QColor(file.pixel(x, y)) == QColor(shown.pixel(x, y)) ? 1 : 0;
            }
        }
        return samples ? static_cast<double>(same) / samples : 0.0;
    }
    bool Shows(const std::string& name) const { return Likeness(name) > 0.8; }

    // Runs the map setup dialog on the current map: chooses `picture`, notes what the view
    // shows then, and ends as `finish` does.
    void ChoosePicture(const std::string& picture, const std::function<void(CDialog&)>& finish) {
        prompts->AnswerModal([&](CDialog& dialog) {
            auto* maps = dialog.GetDlgItem<CComboBox>(Dlg::IDC_MAPS);
            ASSERT_GE(maps->SelectString(-1, current->m_String2), 0);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_MAPS, CBN_SELENDOK), 0);
            prompts->AnswerModal([&](CDialog& files) {
                files.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME,
                                     std::string(samplesite::kGraphicsFolder) + picture);
                files.SendMessage(WM_COMMAND, IDOK);
            });
            dialog.GetDlgItem<CButton>(Dlg::IDC_CHOOSE_PICTURE)->Click();
            shownWhileOpen = Shows(picture);
            finish(dialog);
            if (!dialog.IsModalEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        app->MainFrame()->SendMessage(WM_COMMAND, Dlg::kCommand, 0);
    }

    CLocatorView* view = nullptr;
    CLocatorDoc* doc = nullptr;
    CPlan* current = nullptr;
    bool shownWhileOpen = false;
};

TEST_F(MapPicture, ThePictureShowsAtOnceAndStaysOnlyWhenSaved) {
    ASSERT_TRUE(Shows("overview.bmp"));
    ASSERT_FALSE(Shows("floor1.bmp"));
    struct Case {
        const char* name;
        const char* chosen;
        std::function<void(CDialog&)> finish;
        const char* stored; // the map's picture afterwards, in memory and on disk
    };
    const Case cases[] = {
        {"Cancel takes the picture back", "floor1.bmp", [](CDialog& d) { d.EndDialog(IDCANCEL); },
         "overview.bmp"},
        {"leaving the map unsaved takes it back", "floor1.bmp",
         [this](CDialog& d) {
             prompts->AnswerMessageBox(IDNO); // "Save previous map setup?"
             auto* maps = d.GetDlgItem<CComboBox>(Dlg::IDC_MAPS);
             ASSERT_GE(maps->SelectString(-1, samplesite::kGroundFloorMap), 0);
             d.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_MAPS, CBN_SELENDOK), 0);
             EXPECT_TRUE(Shows("overview.bmp"));
             d.EndDialog(IDCANCEL);
         },
         "overview.bmp"},
        {"a save keeps it", "floor2.bmp",
         [](CDialog& d) { d.GetDlgItem<CButton>(Dlg::IDC_SAVE)->Click(); }, "floor2.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChoosePicture(c.chosen, c.finish);
        EXPECT_TRUE(shownWhileOpen) << "no reload, no new login";
        EXPECT_EQ(doc->m_pCurrentMap, current);
        EXPECT_EQ(current->m_String1, c.stored);
        EXPECT_TRUE(Shows(c.stored));
        CLocatorDoc reread;
        reread.m_strUserFile = doc->m_strUserFile;
        reread.m_strDataFile = doc->m_strDataFile;
        reread.m_str3rdFile = doc->m_str3rdFile;
        ASSERT_TRUE(reread.OnOpenDocument(doc->m_strDataFile));
        const auto* stored = dynamic_cast<const CPlan*>(reread.m_Plans.Get(current->m_String2));
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->m_String1, c.stored);
    }
}

// Another map's picture is that map's own: choosing one for it leaves the map on screen alone.
TEST_F(MapPicture, AnotherMapsNewPictureLeavesTheScreenAlone) {
    bool shown = true;
    prompts->AnswerModal([&](CDialog& dialog) {
        auto* maps = dialog.GetDlgItem<CComboBox>(Dlg::IDC_MAPS);
        ASSERT_GE(maps->SelectString(-1, samplesite::kGroundFloorMap), 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_MAPS, CBN_SELENDOK), 0);
        prompts->AnswerModal([&](CDialog& files) {
            files.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME,
                                 std::string(samplesite::kGraphicsFolder) + "floor2.bmp");
            files.SendMessage(WM_COMMAND, IDOK);
        });
        dialog.GetDlgItem<CButton>(Dlg::IDC_CHOOSE_PICTURE)->Click();
        shown = Shows("floor2.bmp");
        dialog.EndDialog(IDCANCEL);
    });
    app->MainFrame()->SendMessage(WM_COMMAND, Dlg::kCommand, 0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Shows("overview.bmp"));
}

} // namespace
} // namespace mor::app::test
