// The map setup and new map dialogs played by an administrator: a rename that reaches every
// place naming the map (and the operator who then logs in), refused saves that change nothing,
// the delete rules, the picture's folder, and new maps with their marks. The data files are
// read back from disk.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "support/UserRecords.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/files/CDataFileDialog.h"
#include "console/dialogs/maps/CEditMapDlg.h"
#include "console/dialogs/maps/CNewMapDlg.h"
#include "console/dialogs/maps/MapPicture.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CMapIcon.h"
#include "console/site/CMonitorPlan.h"
#include "console/site/CPlan.h"
#include "console/site/CPresetIcon.h"
#include "platform/afx/Button.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;
using Dlg = CEditMapDlg;
using Texts = std::vector<std::string>;

namespace {

// Reads in binary mode, so that two calls compare the exact bytes on disk. A file that cannot be
// opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Click(CDialog& dialog, UINT id) {
    dialog.GetDlgItem<CButton>(static_cast<int>(id))->Click();
}

// Chooses a map in the list as a person does: the list tells the dialog.
void ChooseMap(CDialog& dialog, const std::string& name) {
    auto* maps = dialog.GetDlgItem<CComboBox>(Dlg::IDC_MAPS);
    // SelectString takes the first entry that begins with the text, so a name that starts another
    // map's name could pick the wrong one. A failed ASSERT leaves only this helper: the
    // notification is not sent, but the calling script goes on.
    ASSERT_GE(maps->SelectString(-1, name), 0) << name;
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_MAPS, CBN_SELENDOK), 0);
}

// Fixture with a saved site of two maps that link to each other, a monitor plan, an operator and
// an administrator. Tests script a dialog through prompts, let it run against services, then
// compare the document in memory with what Reload or Bytes finds on disk.
class MapDlg : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ::setenv("MOR_DRIVE_ROOT", (folder / "drives").c_str(), 1);
        // The folders are lower case here while the graphics setting below is in mixed case, and
        // the picture is stored as Lobby.BMP. Lookups therefore work only if they ignore case.
        std::filesystem::create_directories(folder / "drives/c/korvan32/graphics");
        std::filesystem::create_directories(folder / "drives/c/other");
        for (const char* file :
             {"drives/c/korvan32/graphics/Lobby.BMP", "drives/c/other/yard.bmp"}) {
            std::ofstream(folder / file) << "BM";
        }
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strUserFile = (folder / "kor.1st").string();
        doc.m_strDataFile = (folder / "kor.2nd").string();
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        // The monitor plan shares m_Plans with the ordinary maps under a reserved key. The dialogs
        // must neither count it as a map nor let a map take its name.
        doc.m_Plans.SetAt(
            CLocatorDoc::kMonitorMapKey,
            new CMonitorPlan(CPoint(0, 0), "monitors.bmp", 0, 0, "monitormap", "", "", 0, 0, 0));
        // Ground Floor holds two icons, so a rename has more than one site to reach. The second is
        // a link whose target, Overview, is held in m_String3.
        ground = AddMap("Ground Floor", 0);
        ground->m_SiteList.AddTail(new CPresetIcon(CPoint(10, 10), "Gate\tPreset", 80, 4,
                                                   "Ground Floor", "", "", 6, 0, 4));
        ground->m_SiteList.AddTail(
            new CMapIcon(CPoint(20, 10), "Up", 90, 0, "Ground Floor", "Overview", "", 0, 0, 3));
        // Overview carries the overview mark (m_Word1 is 1) and links back to Ground Floor. That
        // link is the reference from another map which a rename has to follow.
        overview = AddMap("Overview", 1);
        overview->m_SiteList.AddTail(
            new CMapIcon(CPoint(30, 10), "Down", 90, 0, "Overview", "Ground Floor", "", 0, 0, 3));
        // A user's maps are listed by name, so a renamed map would be lost to the operator unless
        // this list changes too.
        oper = mor::test::AddUser(doc, "oper", "Duty Operator", "watch");
        oper->m_Maps.SetAt("Ground Floor", "Ground Floor");
        oper->m_Maps.SetAt("Overview", "Overview");
        admin = mor::test::AddUser(doc, "adm", "Site Admin", "secret");
        admin->m_Rights.SetAt("Edit Map", "Edit Map");
        admin->m_Rights.SetAt("New Map", "New Map");
        admin->m_Rights.SetAt("Program Button", "Program Button");
        // Done after the last plan is added and before saving, so that the arrays match m_Plans.
        doc.RebuildPlanArrays();
        doc.m_nSaveMode = CLocatorDoc::SaveAll;
        // Writes the starting files. Tests that expect no change compare against these bytes, and
        // the others need a valid file to read back.
        ASSERT_TRUE(doc.OnSaveDocument(doc.m_strDataFile));
        services.document = &doc;
        // The dialogs run as the administrator, who holds the rights to edit and add maps; the
        // operator has none of them.
        services.currentUser = admin;
        ASSERT_TRUE(services.store
                        .WriteString(FakeConsoleServices::kSettingsKey, "datafile", "graphics",
                                     "C:\\Korvan32\\Graphics\\")
                        .ok());
    }
    // The variable belongs to the whole process and would otherwise point later tests at a folder
    // that is gone.
    void TearDown() override { ::unsetenv("MOR_DRIVE_ROOT"); }

    // Puts the name in two places, as the key in m_Plans and as the map's own m_String2. The two
    // must stay equal, which is why the rename test checks both.
    CPlan* AddMap(const std::string& name, uint16_t overviewMark) {
        auto* map = new CPlan(CPoint(0, 0), "map.bmp", overviewMark, 0, name, "", "", 0, 0,
                              CPlan::kTypeTag);
        doc.m_Plans.SetAt(name, map);
        return map;
    }

    // Queues the script first, then opens the dialog through the program's own entry function,
    // whose result is the dialog's closing code. The table tests build CEditMapDlg directly and
    // use prompts of their own.
    int RunEdit(const std::function<void(CDialog&)>& script) {
        prompts.AnswerModal(script);
        return RunEditMapDialog(services, nullptr);
    }

    // The three files read into a fresh document.
    std::unique_ptr<CLocatorDoc> Reload() const {
        auto fresh = std::make_unique<CLocatorDoc>();
        fresh->m_strUserFile = doc.m_strUserFile;
        fresh->m_strDataFile = doc.m_strDataFile;
        fresh->m_str3rdFile = doc.m_str3rdFile;
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void. After a failure here the caller gets a document that may be incomplete.
        EXPECT_TRUE(fresh->OnOpenDocument(doc.m_strDataFile));
        return fresh;
    }

    // Declared first and so destroyed last: the document and services are gone before their folder
    // is removed.
    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    // Plain pointers to objects that the document holds, filled in by SetUp. They let a test check
    // that the very same object is still in place, not just one with the same name.
    CPlan* ground = nullptr;
    CPlan* overview = nullptr;
    CUserSetup* oper = nullptr;
    CUserSetup* admin = nullptr;
};

TEST_F(MapDlg, ARenameReachesEveryPlaceThatNamesTheMap) {
    const int result = RunEdit([&](CDialog& dialog) {
        ChooseMap(dialog, "Ground Floor");
        Click(dialog, Dlg::IDC_RENAME);
        dialog.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Main Floor");
        Click(dialog, Dlg::IDC_SAVE);
        // A disabled Save button shows that the dialog counts the rename as stored, so the OK
        // below closes without a question.
        EXPECT_FALSE(dialog.GetDlgItem(Dlg::IDC_SAVE)->IsWindowEnabled());
        auto* maps = dialog.GetDlgItem<CComboBox>(Dlg::IDC_MAPS);
        // The entry has to be renamed in place and stay chosen, or the next click would act on
        // another map.
        EXPECT_EQ(maps->FindStringExact(-1, "Main Floor"), maps->GetCurSel());
        EXPECT_EQ(maps->FindStringExact(-1, "Ground Floor"), CB_ERR);
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(prompts.Texts().empty());

    auto reread = Reload();
    EXPECT_EQ(reread->m_Plans.Get("Ground Floor"), nullptr);
    auto* moved = dynamic_cast<CPlan*>(reread->m_Plans.Get("Main Floor"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->m_String2, "Main Floor");
    ASSERT_EQ(moved->m_SiteList.GetCount(), 2);
    // Each site repeats the name of the map it lies on in its own m_String2, so both icons must
    // follow the rename.
    for (CObject* object : moved->m_SiteList) {
        EXPECT_EQ(dynamic_cast<CSite*>(object)->m_String2, "Main Floor");
    }
    auto* top = dynamic_cast<CPlan*>(reread->m_Plans.Get("Overview"));
    ASSERT_NE(top, nullptr);
    // Here m_String3, the target of the link on the other map, is checked. If it still said Ground
    // Floor, the icon would lead nowhere.
    EXPECT_EQ(dynamic_cast<CSite*>(top->m_SiteList.GetHead())->m_String3, "Main Floor");
    const auto* user = dynamic_cast<CUserSetup*>(reread->m_Users.Get("Duty Operator"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(mor::test::KeysOf(user->m_Maps),
              (std::vector<std::string>{"Main Floor", "Overview"}));

    // The operator logs in and still has the map, and the link to it.
    reread->m_strUserName = "oper";
    // The user is looked up in the reread document, not taken from oper, which belongs to the one
    // that was saved.
    reread->m_pCurrentUser = reread->FindUser("oper");
    ASSERT_TRUE(reread->OpenUserDataFiles(true));
    EXPECT_NE(reread->m_Plans.Get("Main Floor"), nullptr);
    top = dynamic_cast<CPlan*>(reread->m_Plans.Get("Overview"));
    ASSERT_NE(top, nullptr);
    // Loading for one user must keep the link icon: its target is the new name, which is also in
    // the user's list.
    EXPECT_EQ(top->m_SiteList.GetCount(), 1);
}

TEST_F(MapDlg, ARefusedSaveChangesNothing) {
    struct Case {
        const char* name;
        std::string newName; // empty: no rename
        std::vector<int> answers;
        Texts messages;
    };
    // In the first row both the name and the overview mark would need attention, yet only the name
    // is reported: it is checked first, and the overview question never comes up. MonitorMap is
    // refused although the key is written in lower case, so the comparison ignores case.
    const Case cases[] = {
        {"a taken name, with the overview mark asked for",
         "Overview",
         {},
         {"A map with this description exists.\nPlease enter a new description."}},
        {"the reserved name of the monitor plan",
         "MonitorMap",
         {},
         {"A map with this description exists.\nPlease enter a new description."}},
        {"the overview mark not moved",
         "",
         {IDNO},
         {"Another overview map already exists.\nSet current map as new overview map?"}},
    };
    // Taken once before the loop. As no row may write anything, each one is compared with the same
    // starting bytes.
    const std::string before = Bytes(doc.m_strDataFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts of its own for each row, so that unused answers and recorded texts do not run
        // into the next.
        ScriptedPrompts local;
        for (int answer : c.answers) {
            local.AnswerMessageBox(answer);
        }
        bool open = false;
        local.AnswerModal([&](CDialog& dialog) {
            ChooseMap(dialog, "Ground Floor");
            // The mark is requested in each row, so a refusal for any reason must also leave both
            // marks as they were.
            Click(dialog, Dlg::IDC_OVERVIEW);
            if (!c.newName.empty()) {
                Click(dialog, Dlg::IDC_RENAME);
                dialog.SetDlgItemText(Dlg::IDC_DESCRIPTION, c.newName);
            }
            Click(dialog, Dlg::IDC_SAVE);
            // Read before EndDialog, which would make the answer meaningless. Since open starts as
            // false, a script that never ran fails the test as well.
            open = !dialog.IsModalEnded();
            dialog.EndDialog(IDCANCEL);
        });
        CEditMapDlg dialog(services);
        dialog.DoModal();
        EXPECT_TRUE(open);
        EXPECT_EQ(local.Texts(), c.messages);
        // The refusal must leave the objects in memory alone too, not only the file; otherwise the
        // next successful save would write the half-made change.
        EXPECT_EQ(overview->m_Word1, 1);
        EXPECT_EQ(ground->m_Word1, 0);
        EXPECT_EQ(doc.m_Plans.Get("Ground Floor"), ground);
        EXPECT_EQ(Bytes(doc.m_strDataFile), before);
    }
}

TEST_F(MapDlg, TheOverviewMarkMovesOnlyWithYes) {
    prompts.AnswerMessageBox(IDYES);
    RunEdit([&](CDialog& dialog) {
        ChooseMap(dialog, "Ground Floor");
        Click(dialog, Dlg::IDC_OVERVIEW);
        Click(dialog, Dlg::IDC_SAVE);
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    auto reread = Reload();
    // Both marks are read, because the move has two halves: setting the new map's mark and
    // clearing the old one's. Doing only the first would leave two overview maps.
    EXPECT_EQ(dynamic_cast<CPlan*>(reread->m_Plans.Get("Ground Floor"))->m_Word1, 1);
    EXPECT_EQ(dynamic_cast<CPlan*>(reread->m_Plans.Get("Overview"))->m_Word1, 0);
}

TEST_F(MapDlg, DeleteRules) {
    struct Case {
        const char* name;
        std::vector<std::string> extraMaps;
        bool withMonitorPlan;
        std::string map;
        bool emptyList;
        int answer; // 0: not asked
        Texts messages;
        bool deleted;
    };
    const Case cases[] = {
        {"monitor plan and two maps: either may go",
         {},
         true,
         "Overview",
         true,
         IDYES,
         {"Selected map will be deleted."},
         true},
        {"the answer No keeps it",
         {},
         true,
         "Overview",
         true,
         IDNO,
         {"Selected map will be deleted."},
         false},
        {"a map with icons stays",
         {},
         true,
         "Ground Floor",
         false,
         0,
         {"Selected map contains icons. All icons\nmust be removed before map can be deleted."},
         false},
        {"two maps without a monitor plan: either may go",
         {},
         false,
         "Overview",
         true,
         IDYES,
         {"Selected map will be deleted."},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A document of its own for each row.
        CLocatorDoc local;
        ASSERT_TRUE(local.OnNewDocument());
        // The files are shared with the fixture's document, so a confirmed delete overwrites the
        // data file that SetUp wrote.
        local.m_strUserFile = doc.m_strUserFile;
        local.m_strDataFile = doc.m_strDataFile;
        local.m_str3rdFile = doc.m_str3rdFile;
        if (c.withMonitorPlan) {
            local.m_Plans.SetAt(
                CLocatorDoc::kMonitorMapKey,
                new CMonitorPlan(CPoint(0, 0), "m.bmp", 0, 0, "monitormap", "", "", 0, 0, 0));
        }
        for (const char* name : {"Ground Floor", "Overview"}) {
            auto* map = new CPlan(CPoint(0, 0), "", 0, 0, name, "", "", 0, 0, CPlan::kTypeTag);
            local.m_Plans.SetAt(name, map);
        }
        // Only Ground Floor gets an icon. That makes it the map that cannot go, while Overview,
        // though it is the target of that icon, can be deleted.
        auto* withIcon = dynamic_cast<CPlan*>(local.m_Plans.Get("Ground Floor"));
        withIcon->m_SiteList.AddTail(
            new CMapIcon(CPoint(1, 1), "Up", 90, 0, "Ground Floor", "Overview", "", 0, 0, 3));
        local.RebuildPlanArrays();
        // The map about to be deleted is also the current one, so the delete has to choose
        // another; otherwise m_pCurrentMap would point at a map no longer in the document.
        local.SetCurrentMap(dynamic_cast<CPlan*>(local.m_Plans.Get("Overview")));
        local.m_pCurrentMap = dynamic_cast<CPlan*>(local.m_Plans.Get("Overview"));
        services.document = &local;
        ScriptedPrompts script;
        // No answer is queued where no question is expected; the message that refuses the delete
        // is then checked through Texts.
        if (c.answer) {
            script.AnswerMessageBox(c.answer);
        }
        script.AnswerModal([&](CDialog& dialog) {
            ChooseMap(dialog, c.map);
            Click(dialog, Dlg::IDC_DELETE);
            dialog.EndDialog(IDCANCEL);
        });
        CEditMapDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(script.Texts(), c.messages);
        // Compares two truths: the map must be missing exactly when the row says it was deleted,
        // so one line covers both outcomes.
        EXPECT_EQ(local.m_Plans.Get(c.map) == nullptr, c.deleted);
        if (c.deleted) {
            // The map left shows.
            ASSERT_NE(local.m_pCurrentMap, nullptr);
            EXPECT_EQ(local.m_pCurrentMap->m_String2, "Ground Floor");
            // Read from disk to show that the delete was saved at once; the script cancels the
            // dialog, so closing it with OK is not needed.
            CLocatorDoc reread;
            reread.m_strUserFile = doc.m_strUserFile;
            reread.m_str3rdFile = doc.m_str3rdFile;
            ASSERT_TRUE(reread.OnOpenDocument(doc.m_strDataFile));
            EXPECT_EQ(reread.m_Plans.Get(c.map), nullptr);
        }
        // Points back to the fixture's document before local is destroyed at the end of the row.
        services.document = &doc;
    }
    // With one map beside the monitor plan, or one map alone, nothing can go.
    for (bool withMonitorPlan : {true, false}) {
        SCOPED_TRACE(withMonitorPlan ? "one map and the monitor plan" : "one map alone");
        CLocatorDoc local;
        ASSERT_TRUE(local.OnNewDocument());
        if (withMonitorPlan) {
            local.m_Plans.SetAt(
                CLocatorDoc::kMonitorMapKey,
                new CMonitorPlan(CPoint(0, 0), "m.bmp", 0, 0, "monitormap", "", "", 0, 0, 0));
        }
        local.m_Plans.SetAt(
            "Lobby", new CPlan(CPoint(0, 0), "", 0, 0, "Lobby", "", "", 0, 0, CPlan::kTypeTag));
        services.document = &local;
        ScriptedPrompts script;
        script.AnswerModal([&](CDialog& dialog) {
            ChooseMap(dialog, "Lobby");
            Click(dialog, Dlg::IDC_DELETE);
            dialog.EndDialog(IDCANCEL);
        });
        CEditMapDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(script.Texts(), Texts{"Only one map listed.  Map cannot be deleted."});
        EXPECT_NE(local.m_Plans.Get("Lobby"), nullptr);
        services.document = &doc;
    }
}

TEST_F(MapDlg, PicturesAreTakenFromTheGraphicsFolderWhateverTheCaseItIsStoredIn) {
    struct Case {
        const char* name;
        std::string typed;
        Texts messages;
        std::string picture;
    };
    const Case cases[] = {
        {"a picture of the folder, named in any case",
         "c:\\KORVAN32\\graphics\\lobby.bmp",
         {},
         "lobby.bmp"},
        {"a picture elsewhere is refused",
         "c:\\other\\yard.bmp",
         {kOutsideGraphicsWarning},
         "map.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts local;
        std::string shown;
        bool saveEnabled = false;
        local.AnswerModal([&](CDialog& dialog) {
            ChooseMap(dialog, "Overview");
            // Queued from inside the running script, because the click below opens the file dialog
            // on top of this one and does not return until that is closed.
            local.AnswerModal([&](CDialog& files) {
                files.SetDlgItemText(CDataFileDialog::IDC_FILE_NAME, c.typed);
                files.SendMessage(WM_COMMAND, IDOK);
            });
            Click(dialog, Dlg::IDC_CHOOSE_PICTURE);
            shown = dialog.GetDlgItemText(Dlg::IDC_PICTURE);
            saveEnabled = dialog.GetDlgItem(Dlg::IDC_SAVE)->IsWindowEnabled();
            dialog.EndDialog(IDCANCEL);
        });
        CEditMapDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(local.Texts(), c.messages);
        // An accepted picture is kept as the bare file name, in the spelling that was typed:
        // lobby.bmp, not Lobby.BMP. A refused one leaves map.bmp, the name AddMap gave.
        EXPECT_EQ(shown, c.picture);
        // A row without messages is one where the picture was taken, and only then is there
        // something to save.
        EXPECT_EQ(saveEnabled, c.messages.empty());
    }
}

TEST_F(MapDlg, ANewMapKeepsItsMarksAndAsksAboutTheOverview) {
    struct Case {
        const char* name;
        std::string description;
        bool overviewMark;
        bool remote;
        std::vector<int> answers; // "Current map will be saved.", then the overview question
        bool made;
        uint16_t oldOverview;
    };
    // The reserved name brings only the first question, so it is turned down before the overview
    // mark matters. The third row shows that No to the second question gives up the whole map and
    // not just its mark.
    const Case cases[] = {
        {"a remote map made with OK stays remote", "Annex", false, true, {IDYES}, true, 1},
        {"Yes moves the overview mark", "Roof", true, false, {IDYES, IDYES}, true, 0},
        {"No to the overview question makes nothing",
         "Cellar",
         true,
         false,
         {IDYES, IDNO},
         false,
         1},
        {"the reserved name is refused, in any case",
         "MonitorMap",
         false,
         false,
         {IDYES},
         false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one document and the second one clears this mark, so it is set again before
        // each.
        overview->m_Word1 = 1;
        ScriptedPrompts local;
        for (int answer : c.answers) {
            local.AnswerMessageBox(answer);
        }
        local.AnswerModal([&](CDialog& dialog) {
            dialog.SetDlgItemText(CNewMapDlg::IDC_DESCRIPTION, c.description);
            dialog.CheckDlgButton(CNewMapDlg::IDC_OVERVIEW, c.overviewMark);
            dialog.CheckDlgButton(CNewMapDlg::IDC_REMOTE, c.remote);
            dialog.SendMessage(WM_COMMAND, IDOK);
            // OK closes the dialog only when the map was made. After a refusal it stays open, and
            // the script has to end it so that the run can return.
            if (!dialog.IsModalEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        // Taken anew in each row, because the rows that make a map change the file.
        const std::string before = Bytes(doc.m_strDataFile);
        RunNewMapDialog(services, nullptr);
        if (!c.made) {
            EXPECT_EQ(doc.m_Plans.Get(c.description), nullptr);
            EXPECT_EQ(Bytes(doc.m_strDataFile), before);
        } else {
            auto reread = Reload();
            const auto* made = dynamic_cast<const CPlan*>(reread->m_Plans.Get(c.description));
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->m_Word4, c.remote ? CNewMapDlg::kRemoteMark : 0);
            EXPECT_EQ(made->m_Word1, c.overviewMark ? 1 : 0);
            EXPECT_EQ(dynamic_cast<const CPlan*>(reread->m_Plans.Get("Overview"))->m_Word1,
                      c.oldOverview);
        }
        // The mark in memory must agree with the one just read from disk, and must be untouched
        // where nothing was made.
        EXPECT_EQ(overview->m_Word1, c.oldOverview);
    }
}

// Create does the same work as OK, down to the first question about saving the current map, but
// leaves the dialog open for another map. The remote mark is checked here again because the map is
// made through a different button.
TEST_F(MapDlg, TheCreateButtonMakesTheMapAndKeepsTheDialogOpen) {
    prompts.AnswerMessageBox(IDYES);
    bool open = false;
    prompts.AnswerModal([&](CDialog& dialog) {
        dialog.SetDlgItemText(CNewMapDlg::IDC_DESCRIPTION, "Annex");
        dialog.CheckDlgButton(CNewMapDlg::IDC_REMOTE, BST_CHECKED);
        Click(dialog, CNewMapDlg::IDC_CREATE);
        open = !dialog.IsModalEnded();
        dialog.EndDialog(IDCANCEL);
    });
    RunNewMapDialog(services, nullptr);
    EXPECT_TRUE(open);
    auto reread = Reload();
    const auto* made = dynamic_cast<const CPlan*>(reread->m_Plans.Get("Annex"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_Word4, CNewMapDlg::kRemoteMark);
}

} // namespace

namespace {

TEST_F(MapDlg, ARenameTheFileRefusesIsTakenBack) {
    // A data file that cannot be written: its folder is gone.
    doc.m_strDataFile = (folder / "gone" / "kor.2nd").string();
    RunEdit([&](CDialog& dialog) {
        ChooseMap(dialog, "Ground Floor");
        Click(dialog, Dlg::IDC_RENAME);
        dialog.SetDlgItemText(Dlg::IDC_DESCRIPTION, "Main Floor");
        Click(dialog, Dlg::IDC_SAVE);
        // Save stays enabled because the new name is still unsaved, so the person can try again.
        EXPECT_TRUE(dialog.GetDlgItem(Dlg::IDC_SAVE)->IsWindowEnabled());
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(prompts.Texts().empty()) << "the document says why";
    // By the time the write fails, the new name may already stand in the key, the map, the link
    // and the user's list. Each of these is checked, since one left behind would make the document
    // in memory differ from the file.
    EXPECT_EQ(doc.m_Plans.Get("Ground Floor"), ground);
    EXPECT_EQ(doc.m_Plans.Get("Main Floor"), nullptr);
    EXPECT_EQ(ground->m_String2, "Ground Floor");
    EXPECT_EQ(dynamic_cast<CSite*>(overview->m_SiteList.GetHead())->m_String3, "Ground Floor");
    EXPECT_TRUE(oper->m_Maps.Contains("Ground Floor"));
    EXPECT_FALSE(oper->m_Maps.Contains("Main Floor"));
}

} // namespace
