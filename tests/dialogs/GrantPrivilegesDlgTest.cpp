// Granting one user's levels and rights to others, through a fake of the application: the
// list it offers, what a grant copies and removes, and the user file it saves.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "support/UserRecords.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/users/CGrantPrivilegesDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "console/site/PrivilegeNames.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;

namespace {

using Keys = std::vector<std::string>;
using mor::test::KeysOf;

// Stores one value under each key. It only adds or overwrites, so keys already in the map stay,
// and an empty list leaves the map as it was.
void Grant(CGrantMap& map, const Keys& keys, const std::string& value) {
    for (const std::string& key : keys) {
        map.SetAt(key, value);
    }
}

// A user's grants, as the table gives them.
struct Grants {
    // Goes to m_Word1 of the user record, and shuntLevel below to m_Word2. The table test compares
    // the same two words after a grant.
    uint16_t securityLevel = 0;
    uint16_t shuntLevel = 0;
    Keys rights;
    Keys cameras;
    Keys monitors;
    Keys maps;
};

// Overwrites both levels but only adds to the four maps. A second call on the same user would mix
// its keys with the earlier ones, so a test that reuses a record has to empty the maps first.
void Give(CUserSetup& user, const Grants& grants, const std::string& value) {
    user.m_Word1 = grants.securityLevel;
    user.m_Word2 = grants.shuntLevel;
    Grant(user.m_Rights, grants.rights, value);
    Grant(user.m_Cameras, grants.cameras, value);
    Grant(user.m_Monitors, grants.monitors, value);
    Grant(user.m_Maps, grants.maps, value);
}

class GrantPrivileges : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        // A fatal assertion in SetUp keeps the test body from running, so no test works on a
        // half-built document.
        ASSERT_TRUE(doc.OnNewDocument());
        // Only the path is set here. The file does not exist until something saves, and two tests
        // use its absence as proof that nothing was saved.
        doc.m_strUserFile = (folder / "kor.1st").string();
        giver = AddUser("gina", "Gina Boss");
        tom = AddUser("tom", "Tom Hill");
        una = AddUser("una", "Una Low");
        carl = AddUser("carl", "Carl Desk");
        services.document = &doc;
        services.currentUser = carl;
        // The site's size decides which camera and monitor keys a grant passes on. The table test
        // replaces both numbers for each of its cases.
        services.cameras = 16;
        services.monitors = 4;
    }

    // The record is stored under the full name, not the login, so a lookup or removal needs "Tom
    // Hill" or m_String2. The returned pointer is the same object that the document's map holds: a
    // test that deletes a user must take the key out of the map too.
    CUserSetup* AddUser(const std::string& login, const std::string& fullName) {
        auto* user = new CUserSetup(CPoint(0, 0), login, 1, 1, fullName, "pw", "", 0, 0,
                                    CUserSetup::kTypeTag);
        doc.m_Users.SetAt(fullName, user);
        return user;
    }

    // Runs the dialog for the giver; `script` acts on it and its list.
    int Run(const std::function<void(CDialog&, CListBox&)>& script) {
        CGrantPrivilegesDlg dialog(services);
        // The dialog is told the giver by full name, not by record. The giver must still exist at
        // this point, so a test that deletes it does so inside the script.
        dialog.m_strFromUser = giver->m_String2;
        // The script has to be queued before DoModal, since it runs while that call is in
        // progress, and DoModal returns only when the box has ended.
        prompts.AnswerModal([&](CDialog& shown) {
            auto* list = shown.GetDlgItem<CListBox>(CGrantPrivilegesDlg::IDC_USERS);
            // A fatal assertion leaves only this lambda. It keeps the script from being called
            // with a null list, but it does not end the test itself.
            ASSERT_NE(list, nullptr);
            script(shown, *list);
        });
        return dialog.DoModal();
    }

    // Selects the lines as a person would: the list tells the dialog.
    static void Select(CDialog& dialog, CListBox& list, const std::vector<int>& lines) {
        // SetSel changes the list without notifying its parent, so the dialog learns of the new
        // selection only from the message sent after the loop.
        for (int line : lines) {
            list.SetSel(line, TRUE);
        }
        // One notification covers all the lines. With an empty vector this is the only effect,
        // which lets a test report a selection that it has just cleared by hand.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CGrantPrivilegesDlg::IDC_USERS, LBN_SELCHANGE),
                           0);
    }

    static bool OkEnabled(CDialog& dialog) { return dialog.GetDlgItem(IDOK)->IsWindowEnabled(); }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the document
    // and the services that use paths in it.
    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    // These point at records in doc.m_Users. A test that deletes one sets its pointer to null, so
    // that nothing reaches the freed record through it.
    CUserSetup* giver = nullptr;
    CUserSetup* tom = nullptr;
    CUserSetup* una = nullptr;
    CUserSetup* carl = nullptr;
};

TEST_F(GrantPrivileges, ListsEveryOtherUserButTheOneLoggedInAndWantsASelection) {
    std::vector<std::string> lines;
    std::vector<bool> okStates;
    Run([&](CDialog& dialog, CListBox& list) {
        for (int i = 0; i < list.GetCount(); ++i) {
            lines.push_back(list.GetText(i));
        }
        okStates.push_back(OkEnabled(dialog));
        Select(dialog, list, {1});
        okStates.push_back(OkEnabled(dialog));
        list.SetSel(1, FALSE);
        // With no lines to select this sends just the notification, so the dialog looks again at
        // the selection cleared on the line before.
        Select(dialog, list, {});
        okStates.push_back(OkEnabled(dialog));
        dialog.EndDialog(IDCANCEL);
    });
    // In the map's order, by full name.
    EXPECT_EQ(lines, (std::vector<std::string>{"tom\tTom Hill", "una\tUna Low"}));
    EXPECT_EQ(okStates, (std::vector<bool>{false, true, false}));
}

// Plays one whole grant from Gina to Tom for each row. `from` is what Gina holds, `before` what
// Tom holds, and `after` what Tom must hold once OK has been answered with Yes.
TEST_F(GrantPrivileges, CopiesTheLevelsAndReplacesEveryRight) {
    struct Case {
        const char* name;
        int cameras;
        int monitors;
        Grants from;
        Grants before;
        Grants after;
    };
    // The limits follow the site's counts. With 4 cameras the keys "0" and "3" pass, "4" and "100"
    // do not, and Tom's own "4" is removed as well. Monitors count from 1, so with 2 of them "1"
    // and "2" pass while "0" and "3" stay behind. Maps have no such limit.
    const Case cases[] = {
        {"levels copied, every right of the target replaced, one it lacks removed",
         16,
         4,
         {3, 2, {"Activity Log", "Users"}, {"0", "3"}, {"1", "2"}, {"Lobby"}},
         {1, 1, {"Program Button"}, {"5"}, {"4"}, {"Yard"}},
         {3, 2, {"Activity Log", "Users"}, {"0", "3"}, {"1", "2"}, {"Lobby"}}},
        {"a giver without rights leaves the target none",
         16,
         4,
         {0, 0, {}, {}, {}, {}},
         {4, 4, {"Edit Map"}, {"1"}, {"1"}, {"Yard"}},
         {0, 0, {}, {}, {}, {}}},
        {"a right that is no privilege is not given",
         16,
         4,
         {1, 1, {"Guard", "View Button"}, {}, {}, {}},
         {1, 1, {}, {}, {}, {}},
         {1, 1, {"View Button"}, {}, {}, {}}},
        {"cameras at and above the site's count are not given",
         4,
         4,
         {1, 1, {}, {"0", "3", "4", "100"}, {}, {}},
         {1, 1, {}, {"4"}, {}, {}},
         {1, 1, {}, {"0", "3"}, {}, {}}},
        {"monitors are numbered from 1 up to the site's count",
         16,
         2,
         {1, 1, {}, {}, {"0", "1", "2", "3"}, {}},
         {1, 1, {}, {}, {}, {}},
         {1, 1, {}, {}, {"1", "2"}, {}}},
        {"with fewer cameras and monitors than privileges every privilege is given",
         2,
         1,
         {1, 1, {"Activity Log", "View Button"}, {"0", "1", "2"}, {"1", "2"}, {}},
         {1, 1, {}, {}, {}, {}},
         {1, 1, {"Activity Log", "View Button"}, {"0", "1"}, {"1"}, {}}},
        {"with more cameras than privileges the high cameras are given",
         512,
         64,
         {1, 1, {}, {"18", "19", "511"}, {"20", "64"}, {}},
         {1, 1, {}, {}, {}, {}},
         {1, 1, {}, {"18", "19", "511"}, {"20", "64"}, {}}},
        {"every map of the giver, whatever its name",
         16,
         4,
         {1, 1, {}, {}, {}, {"Annex", "Lobby", "Yard"}},
         {1, 1, {}, {}, {}, {"Cellar"}},
         {1, 1, {}, {}, {}, {"Annex", "Lobby", "Yard"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are shared by all the cases and Give only adds keys, so without this the
        // rights of one case would leak into the next.
        for (CUserSetup* user : {giver, tom}) {
            user->m_Rights.RemoveAll();
            user->m_Cameras.RemoveAll();
            user->m_Monitors.RemoveAll();
            user->m_Maps.RemoveAll();
        }
        // The values go with the keys (the security level dialog keeps a privilege's place).
        Give(*giver, c.from, "7");
        // Tom's old entries carry "1" and Gina's "7". A leftover entry, or one copied by key
        // alone, therefore shows up in the value check at the end of the case.
        Give(*tom, c.before, "1");
        services.cameras = c.cameras;
        services.monitors = c.monitors;
        // Each case needs its own Yes, because OK asks before it grants.
        prompts.AnswerMessageBox(IDYES);
        const int result = Run([&](CDialog& dialog, CListBox& list) {
            Select(dialog, list, {0});
            dialog.SendMessage(WM_COMMAND, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(tom->m_Word1, c.after.securityLevel);
        EXPECT_EQ(tom->m_Word2, c.after.shuntLevel);
        // Vectors compare by order as well as by content, so the `after` lists must be written in
        // the order in which KeysOf returns the keys.
        EXPECT_EQ(KeysOf(tom->m_Rights), c.after.rights);
        EXPECT_EQ(KeysOf(tom->m_Cameras), c.after.cameras);
        EXPECT_EQ(KeysOf(tom->m_Monitors), c.after.monitors);
        EXPECT_EQ(KeysOf(tom->m_Maps), c.after.maps);
        for (const CGrantMap* map :
             {&tom->m_Rights, &tom->m_Cameras, &tom->m_Monitors, &tom->m_Maps}) {
            // All entries that Tom now holds must carry the giver's value, whichever of the four
            // maps they are in.
            for (const auto& [key, value] : *map) {
                EXPECT_EQ(value, "7") << key;
            }
        }
    }
}

// Presses OK twice in the same open dialog, answered first with No and then with Yes. Between the
// two, one of the selected users is deleted, so the second grant meets a line whose user is gone.
TEST_F(GrantPrivileges, GrantsTheSelectedUsersOnlyAfterYesAndSavesTheUserFile) {
    Give(*giver, {5, 3, {"Events Button"}, {"2"}, {"1"}, {"Lobby"}}, "Events Button");
    Give(*una, {1, 1, {"Users"}, {}, {}, {}}, "Users");
    // A copy of the name, since the record it comes from is deleted inside the script while the
    // name is still needed as the key.
    const std::string unaName = una->m_String2;
    // The answers are used in the order they are queued: No for the first OK, Yes for the second.
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerMessageBox(IDYES);
    const int result = Run([&](CDialog& dialog, CListBox& list) {
        Select(dialog, list, {0, 1});
        // No: the dialog stays, nothing is given, nothing saved.
        dialog.SendMessage(WM_COMMAND, IDOK);
        EXPECT_FALSE(dialog.IsModalEnded());
        EXPECT_EQ(tom->m_Word1, 1);
        EXPECT_EQ(KeysOf(una->m_Rights), Keys{"Users"});
        EXPECT_FALSE(std::filesystem::exists(folder / "kor.1st"));
        // Una is deleted while the list still shows her: she is passed over.
        doc.m_Users.RemoveKey(unaName);
        delete una;
        una = nullptr;
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // The same text twice shows that the second OK asked again and did not rely on the earlier
    // answer.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"Privileges Will Be Granted For Users Selected",
                                        "Privileges Will Be Granted For Users Selected"}));
    EXPECT_EQ(tom->m_Word1, 5);
    // The giver and the user logged in keep what they had.
    EXPECT_EQ(KeysOf(carl->m_Rights), Keys{});
    EXPECT_EQ(KeysOf(giver->m_Rights), Keys{"Events Button"});
    EXPECT_EQ(doc.m_nSaveMode, CLocatorDoc::SaveAll);

    // The user file holds the grant.
    CLocatorDoc reread;
    reread.m_strUserFile = doc.m_strUserFile;
    ASSERT_TRUE(reread.ReadUserFile());
    // The cast gives null both for a missing entry and for an object of another type, and the
    // assertion below catches either.
    const auto* saved = dynamic_cast<const CUserSetup*>(reread.m_Users.Get("Tom Hill"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_Word1, 5);
    EXPECT_EQ(saved->m_Word2, 3);
    EXPECT_EQ(KeysOf(saved->m_Rights), Keys{"Events Button"});
    EXPECT_EQ(KeysOf(saved->m_Cameras), Keys{"2"});
    EXPECT_EQ(KeysOf(saved->m_Monitors), Keys{"1"});
    EXPECT_EQ(KeysOf(saved->m_Maps), Keys{"Lobby"});
    // Four users were set up and Una was deleted before the save, which leaves Gina, Tom and Carl.
    EXPECT_EQ(reread.m_Users.GetCount(), 3);
}

// The dialog holds a name that no longer leads to a user when OK is pressed. It must end with
// IDCANCEL although a Yes is waiting, leave Tom's levels and rights alone, and write no file.
TEST_F(GrantPrivileges, AGiverDeletedMeanwhileGivesNothing) {
    Give(*tom, {2, 2, {"Users"}, {}, {}, {}}, "Users");
    prompts.AnswerMessageBox(IDYES);
    const int result = Run([&](CDialog& dialog, CListBox& list) {
        // The key is read from the record, so the removal has to come before the delete.
        doc.m_Users.RemoveKey(giver->m_String2);
        delete giver;
        giver = nullptr;
        Select(dialog, list, {0});
        dialog.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(tom->m_Word1, 2);
    EXPECT_EQ(KeysOf(tom->m_Rights), Keys{"Users"});
    EXPECT_FALSE(std::filesystem::exists(folder / "kor.1st"));
}

} // namespace
