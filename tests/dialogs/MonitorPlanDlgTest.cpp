// The monitor plan dialog: a picture is taken only from the graphics folder (compared as a
// path, whatever the case the folder is stored in), and OK files the monitor map, made at the
// first OK, with the default picture drawn for the screen's height; the file is reloaded.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/maps/CMonitorPlanDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CMonitorPlan.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Dlg = CMonitorPlanDlg;
using Texts = std::vector<std::string>;

// Drives the monitor plan dialog with scripted answers against a temporary folder standing in for
// the console's drives. SetUp points the drive root at that folder and hands the document to the
// services before a dialog is built. Answers are queued in a ScriptedPrompts first, since DoModal
// blocks until a queued handler ends the dialog; a handler may queue further answers for the file
// dialog it opens. What OK filed is judged through Reload, which reads the data file into a second
// document, so memory left in the first cannot make a check pass.
class MonitorPlanDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ::setenv("MOR_DRIVE_ROOT", (folder / "drives").c_str(), 1);
        // "graphics2" begins with the whole word "graphics", so a plain text prefix test would
        // take it for the graphics folder; the picture in it exists to catch that.
        for (const char* dir : {"drives/c/korvan32/graphics", "drives/c/korvan32/graphics2"}) {
            std::filesystem::create_directories(folder / dir);
        }
        for (const char* file :
             {"drives/c/korvan32/graphics/Monitors.BMP", "drives/c/korvan32/graphics2/wall.bmp"}) {
            std::ofstream(folder / file) << "BM";
        }
        // Stored in capitals, as an installer may have written it.
        ASSERT_TRUE(services.store
                        .WriteString(FakeConsoleServices::kSettingsKey, "datafile", "graphics",
                                     "C:\\Korvan32\\Graphics\\")
                        .ok());
        ASSERT_TRUE(doc.OnNewDocument());
        // The file itself is not created here, so finding it later proves that a dialog saved.
        doc.m_strDataFile = (folder / "kor.2nd").string();
        services.document = &doc;
    }
    // The variable belongs to the whole process; left set, it would point later tests at a folder
    // that is gone.
    void TearDown() override { ::unsetenv("MOR_DRIVE_ROOT"); }

    int Run(int screenHeight, const std::function<void(CDialog&)>& script) {
        Dlg dialog(services);
        dialog.m_nScreenHeight = screenHeight;
        // Queued before DoModal, which does not return until the script has ended the dialog. The
        // script is captured by reference, which holds because it is run within this call.
        prompts.AnswerModal([&](CDialog& shown) { script(shown); });
        return dialog.DoModal();
    }

    // The file dialog's answer: a path typed, or cancelled (empty).
    static void AnswerFileDialog(mor::afx::ScriptedPrompts& to, const std::string& typed) {
        // The path is captured by value: the handler runs later, when the file dialog opens, after
        // this function has returned.
        to.AnswerModal([typed](CDialog& files) {
            if (typed.empty()) {
                files.EndDialog(IDCANCEL);
                return;
            }
            files.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME, typed);
            files.SendMessage(WM_COMMAND, IDOK);
        });
    }

    static void Click(CDialog& dialog, UINT id) {
        // SendMessage returns after the click has been handled, including any modal dialog it
        // opened, so a caller can read the controls on the next line.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    std::unique_ptr<CLocatorDoc> Reload() {
        auto copy = std::make_unique<CLocatorDoc>();
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns nothing.
        EXPECT_TRUE(copy->OnNewDocument());
        EXPECT_TRUE(copy->ReadIconicFile(doc.m_strDataFile));
        return copy;
    }

    // Members are destroyed from the last to the first: prompts and services go before the
    // document they refer to, and the folder goes last.
    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    mor::afx::ScriptedPrompts prompts;
};

TEST_F(MonitorPlanDlgTest, OnlyAPictureOfTheGraphicsFolderIsTaken) {
    struct Case {
        const char* name;
        std::string typed;
        Texts messages;
        std::string shown;
    };
    // The stored folder is "C:\Korvan32\Graphics\" while the typed paths are in lower case, so the
    // first case passes only if case is ignored. Its file is typed "Monitors.BMP" and shown as
    // "monitors.bmp".
    const Case cases[] = {
        {"a picture of the folder, by its name in lower case",
         "c:\\korvan32\\graphics\\Monitors.BMP",
         {},
         "monitors.bmp"},
        {"a picture of the folder beside it that starts alike",
         "c:\\korvan32\\graphics2\\wall.bmp",
         {Dlg::kOutsideWarning},
         "Default"},
        {"a cancelled choice", "", {}, "Default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts of its own for each case, so that Texts() holds this case's messages and none
        // from the case before.
        mor::afx::ScriptedPrompts local;
        std::string shown;
        local.AnswerModal([&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_FILE), "Default");
            // Queued before the click, because the click opens the file dialog and waits for its
            // answer.
            AnswerFileDialog(local, c.typed);
            Click(d, Dlg::IDC_SELECT_FILE);
            shown = d.GetDlgItemText(Dlg::IDC_FILE);
            d.EndDialog(IDCANCEL);
        });
        Dlg dialog(services);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(local.Texts(), c.messages);
        EXPECT_EQ(shown, c.shown);
    }
    // Each case ended in Cancel, so even the accepted picture must not have reached the disk.
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
}

TEST_F(MonitorPlanDlgTest, OkFilesTheMonitorMapMadeAtTheFirstOk) {
    prompts.AnswerMessageBox(IDYES);
    const int result = Run(600, [&](CDialog& d) {
        AnswerFileDialog(prompts, "C:\\KORVAN32\\GRAPHICS\\monitors.bmp");
        Click(d, Dlg::IDC_SELECT_FILE);
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The list has the question alone: the picture typed in capitals was taken without the outside
    // warning.
    EXPECT_EQ(prompts.Texts(), (Texts{"Save Monitor Plan Setup ?"}));
    const auto reloaded = Reload();
    // The cast gives null both for a missing entry and for an entry of another class, so the check
    // below covers the two.
    const auto* plan =
        dynamic_cast<const CMonitorPlan*>(reloaded->m_Plans.Get(CLocatorDoc::kMonitorMapKey));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->m_String1, "monitors.bmp");
    EXPECT_EQ(plan->m_Location, CPoint(10, 10));
    // The screen is 600 high, yet the word is 0: the height counts for the default picture, not
    // for one chosen from the folder.
    EXPECT_EQ(plan->m_Word3, 0);
    // The monitor map is no site map.
    EXPECT_FALSE(reloaded->IsSiteMap(CLocatorDoc::kMonitorMapKey));
}

TEST_F(MonitorPlanDlgTest, TheDefaultPictureIsDrawnForTheScreensHeight) {
    struct Case {
        int screenHeight;
        bool useDefault;
        uint16_t word3;
    };
    // The stored plan has Word3 1: a picture of the folder keeps it.
    const Case cases[] = {{480, true, 0}, {600, true, 1}, {480, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        SCOPED_TRACE(c.useDefault ? "Default" : "a picture");
        // Frees the plan of the previous case; its entry is stale until SetAt overwrites it just
        // below. In the first pass there is no entry, and deleting null does nothing.
        delete doc.m_Plans.Get(CLocatorDoc::kMonitorMapKey);
        doc.m_Plans.SetAt(
            CLocatorDoc::kMonitorMapKey,
            new CMonitorPlan(CPoint(0, 0), "monitors.bmp", 0, 0, "monitormap", "", "", 1, 0, 0));
        prompts.AnswerMessageBox(IDYES);
        Run(c.screenHeight, [&](CDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(Dlg::IDC_FILE), "monitors.bmp");
            if (c.useDefault) {
                Click(d, Dlg::IDC_DEFAULT);
            }
            Click(d, IDOK);
        });
        const auto reloaded = Reload();
        const auto* plan =
            dynamic_cast<const CSite*>(reloaded->m_Plans.Get(CLocatorDoc::kMonitorMapKey));
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->m_String1, c.useDefault ? "Default" : "monitors.bmp");
        // The stored plan was placed at (0, 0), so OK sets the location anew even when the map
        // already exists.
        EXPECT_EQ(plan->m_Location, CPoint(10, 10));
        EXPECT_EQ(plan->m_Word3, c.word3);
    }
}

TEST_F(MonitorPlanDlgTest, NoToTheQuestionKeepsTheDialogOpenAndSavesNothing) {
    bool open = false;
    Run(600, [&](CDialog& d) {
        Click(d, Dlg::IDC_DEFAULT);
        prompts.AnswerMessageBox(IDNO);
        Click(d, IDOK);
        // Read before EndDialog, which would end the dialog whatever the answer No had done.
        open = !d.IsModalEnded();
        d.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(open);
    // The map is made only once the question is answered Yes, so after No the document has no
    // entry to undo.
    EXPECT_EQ(doc.m_Plans.Get(CLocatorDoc::kMonitorMapKey), nullptr);
    EXPECT_FALSE(std::filesystem::exists(doc.m_strDataFile));
}

} // namespace
