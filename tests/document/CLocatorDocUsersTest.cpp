// The users as both login boxes look them up: by login name, then the user's own password
// check; and the passwords as the user file keeps them: clear text of an older file accepted
// once and then stored as a hash in the same field.

#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "document/CLocatorDocTest.h"
#include "platform/crypto/PasswordHash.h"
#include "support/ScopedUmask.h"

#include <gtest/gtest.h>

namespace {

using mor::crypto::MinimumCost;
using mor::crypto::ScopedHashCost;

CUserSetup* AddUser(CLocatorDoc& doc, const std::string& login, const std::string& fullName,
                    const std::string& password) {
    auto* user = new CUserSetup(CPoint(0, 0), login, 1, 1, fullName, password, "", 0, 0,
                                CUserSetup::kTypeTag);
    doc.m_Users.SetAt(fullName, user);
    return user;
}

TEST(LocatorDocUsers, FindUserTakesTheFirstUserOfThatExactLoginName) {
    CLocatorDoc doc;
    AddUser(doc, "oper", "Second Operator", "night");
    CUserSetup* first = AddUser(doc, "oper", "First Operator", "watch");
    CUserSetup* admin = AddUser(doc, "admin", "Administrator", "korvane");
    // A record of another class filed among the users (a damaged file) is no user.
    doc.m_Users.SetAt("Aardvark", new CSite(CPoint(0, 0), "guest", 0, 0));

    struct Case {
        const char* name;
        const char* entered;
        CUserSetup* found;
    };
    const Case cases[] = {
        {"the first by full name of two with one login name", "oper", first},
        {"another user", "admin", admin},
        {"another case is another name", "Oper", nullptr},
        {"a full name is not a login name", "Administrator", nullptr},
        {"a part of a name is not the name", "ope", nullptr},
        {"trailing blank", "oper ", nullptr},
        {"empty", "", nullptr},
        {"a record that is no user", "guest", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(doc.FindUser(c.entered), c.found);
    }
}

TEST(LocatorDocUsers, ANewDocumentHasNoUsers) {
    CLocatorDoc doc;
    EXPECT_EQ(doc.FindUser("admin"), nullptr);
}

TEST(UserSetup, ThePasswordMustMatchAsTheUserFileHoldsIt) {
    struct Case {
        const char* name;
        const char* stored;
        const char* entered;
        bool accepted;
    };
    const Case cases[] = {
        {"the password", "korvane", "korvane", true},
        {"another case", "korvane", "Korvane", false},
        {"a prefix", "korvane", "korv", false},
        {"longer", "korvane", "korvane1", false},
        {"empty entry for a password", "korvane", "", false},
        {"an empty password takes an empty entry", "", "", true},
        {"an empty password takes nothing else", "", "x", false},
        {"blanks count", "two words", "two words", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CUserSetup user(CPoint(0, 0), "oper", 1, 1, "Duty Operator", c.stored, "", 0, 0,
                              CUserSetup::kTypeTag);
        EXPECT_EQ(user.CheckPassword(c.entered), c.accepted);
    }
}

// A user file of two users with clear-text passwords, as an older console wrote it: "ann"
// (Ann Lee) with "korvane" and "bob" (Bob Roe) with "watch".
constexpr const char* kAnnPassword = "07 6B6F7276616E65"; // "korvane"
std::string TwoClearTextUsers(const std::string& annPassword = kAnnPassword) {
    return "0200"                                // m_Users: two
           "07 416E6E204C6565"                   // key "Ann Lee"
           "FFFF 0100 0A00 43557365725365747570" // new class "CUserSetup", schema 1
           "00000000 00000000"                   // x, y
           "03 616E6E"                           // m_String1 "ann"
           "07 416E6E204C6565"                   // m_String2 "Ann Lee"
           + annPassword +                       // m_String3
           "00"                                  // m_String4
           "0100 0100 0000 0000"                 // the four words
           "0F"                                  // type tag 15
           "0000 0000 0000 0000"                 // the four rights maps, empty
           "07 426F6220526F65"                   // key "Bob Roe"
           "0180"                                // class of object 1: CUserSetup
           "00000000 00000000"                   // x, y
           "03 626F62"                           // m_String1 "bob"
           "07 426F6220526F65"                   // m_String2 "Bob Roe"
           "05 7761746368"                       // m_String3 "watch"
           "00"                                  // m_String4
           "0100 0100 0000 0000"                 // the four words
           "0F"                                  // type tag 15
           "0000 0000 0000 0000";                // the four rights maps, empty
}

class UserPasswords : public doctest::DocTest {
protected:
    ScopedHashCost m_cost{MinimumCost()};
};

TEST_F(UserPasswords, AClearTextPasswordThatMatchedIsSavedAsAHashInTheSameField) {
    ASSERT_TRUE(OpenFiles(TwoClearTextUsers(), doctest::kLobbyFile, doctest::kEmptyNonIconic));
    CUserSetup* ann = m_doc.FindUser("ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_FALSE(ann->PasswordAwaitsHash());
    EXPECT_FALSE(ann->CheckPassword("Korvane"));
    EXPECT_FALSE(ann->PasswordAwaitsHash()) << "only a match earns the upgrade";
    EXPECT_TRUE(ann->CheckPassword("korvane"));
    EXPECT_TRUE(ann->PasswordAwaitsHash());
    EXPECT_EQ(ann->m_String3, "korvane") << "stored at the next save";

    ASSERT_TRUE(m_doc.SaveUserFile());

    CLocatorDoc reread;
    reread.m_strUserFile = Path(DataFileKind::Users);
    ASSERT_TRUE(reread.ReadUserFile());
    CUserSetup* stored = reread.FindUser("ann");
    ASSERT_NE(stored, nullptr);
    const std::string hash = stored->m_String3;
    ASSERT_EQ(hash.rfind("$argon2id$", 0), 0u) << "stored: " << hash;
    EXPECT_EQ(hash.find("korvane"), std::string::npos);
    // The same record, only the password's string is another: the layout stays.
    const std::string hashField = doctest::HexOf(std::string(1, char(hash.size())) + hash);
    EXPECT_EQ(doctest::HexOf(Read(DataFileKind::Users)),
              doctest::HexOf(doctest::Bytes(TwoClearTextUsers(hashField))));
    // From now on the hash decides.
    EXPECT_TRUE(stored->CheckPassword("korvane"));
    EXPECT_FALSE(stored->CheckPassword("Korvane"));
    EXPECT_FALSE(stored->CheckPassword(hash)) << "the stored value is no password";
    EXPECT_FALSE(stored->PasswordAwaitsHash());
    // A user who did not log in keeps his record as it was.
    EXPECT_EQ(reread.FindUser("bob")->m_String3, "watch");
}

TEST(UserSetupPassword, TheSameUserReadAgainTakesTheHashOfItsOwnPasswordOnly) {
    ScopedHashCost cost(MinimumCost());
    const auto record = [](const char* password) {
        return CUserSetup(CPoint(0, 0), "oper", 1, 1, "Duty Operator", password, "", 0, 0,
                          CUserSetup::kTypeTag);
    };
    CUserSetup checked = record("watch");
    ASSERT_TRUE(checked.CheckPassword("watch"));
    const std::string hash = checked.PendingPasswordHash();
    ASSERT_TRUE(mor::crypto::IsPasswordHash(hash));

    CUserSetup same = record("watch");
    EXPECT_TRUE(same.AdoptPasswordHash(hash));
    EXPECT_EQ(same.PendingPasswordHash(), hash);
    // The password was changed elsewhere meanwhile: its record keeps what it holds.
    CUserSetup changed = record("night");
    EXPECT_FALSE(changed.AdoptPasswordHash(hash));
    EXPECT_FALSE(changed.PasswordAwaitsHash());
    CUserSetup hashed = record("");
    ASSERT_TRUE(hashed.SetPassword("watch"));
    const std::string stored = hashed.m_String3;
    EXPECT_FALSE(hashed.AdoptPasswordHash(hash)) << "a hash already";
    EXPECT_EQ(hashed.m_String3, stored);
}

TEST(UserSetupPassword, ANewPasswordIsStoredAsAHash) {
    ScopedHashCost cost(MinimumCost());
    CUserSetup user(CPoint(0, 0), "oper", 1, 1, "Duty Operator", "", "", 0, 0,
                    CUserSetup::kTypeTag);
    ASSERT_TRUE(user.SetPassword("night"));
    EXPECT_TRUE(mor::crypto::IsPasswordHash(user.m_String3));
    EXPECT_TRUE(user.CheckPassword("night"));
    EXPECT_FALSE(user.CheckPassword("watch"));
    EXPECT_FALSE(user.PasswordAwaitsHash());
}

TEST(UserSetupPassword, ADamagedHashIsNoPasswordAtAll) {
    ScopedHashCost cost(MinimumCost());
    struct Case {
        const char* name;
        const char* stored;
    };
    const Case cases[] = {
        {"the prefix alone", "$argon2id$"},
        {"a cost no console would pay", "$argon2id$v=19$m=4194304,t=9,p=1$c2FsdHNhbHQ$aGFzaA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CUserSetup user(CPoint(0, 0), "oper", 1, 1, "Duty Operator", c.stored, "", 0, 0,
                              CUserSetup::kTypeTag);
        EXPECT_FALSE(user.CheckPassword(c.stored)) << "not taken as clear text";
        EXPECT_FALSE(user.CheckPassword(""));
        EXPECT_FALSE(user.PasswordAwaitsHash());
    }
}

using doctest::DocTest;

// The orphan pass before "Save Iconics As": icons whose site the collections lost go, and only
// an orphan camera takes a camera right with it.
// The users file holds the password hashes: its owner's alone, whatever the umask, while the
// other data files keep the mode they had.
TEST_F(UserPasswords, TheUsersFileIsKeptFromOtherLocalUsers) {
    ScopedUmask mask(022);
    Write(DataFileKind::Users, TwoClearTextUsers());
    Write(DataFileKind::Iconic, doctest::kLobbyFile);
    Write(DataFileKind::NonIconic, doctest::kEmptyNonIconic);
    std::filesystem::permissions(Path(DataFileKind::Users),
                                 std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    ASSERT_TRUE(m_doc.OnOpenDocument(Path(DataFileKind::Iconic)));
    EXPECT_EQ(ModeOf(Path(DataFileKind::Users).c_str()), 0600)
        << "a users file open to others is closed when it is read";
    EXPECT_EQ(ModeOf(Path(DataFileKind::Iconic).c_str()), 0644);

    std::filesystem::remove(Path(DataFileKind::Users));
    ASSERT_TRUE(Save(CLocatorDoc::SaveAll, DataFileKind::Iconic));
    EXPECT_EQ(ModeOf(Path(DataFileKind::Users).c_str()), 0600) << "made anew";
    EXPECT_EQ(ModeOf(Path(DataFileKind::Iconic).c_str()), 0644);
    EXPECT_EQ(ModeOf(Path(DataFileKind::NonIconic).c_str()), 0644);

    const std::string copy = (m_dir / "copy.1st").string();
    m_doc.m_nSaveMode = CLocatorDoc::SaveUsersInto;
    ASSERT_TRUE(m_doc.OnSaveDocument(copy));
    EXPECT_EQ(ModeOf(copy.c_str()), 0600) << "the users saved into another file";
}

TEST_F(DocTest, OrphanIconsGoAndOnlyOrphanCamerasTakeTheirCameraRight) {
    auto* plan = new CPlan();
    plan->m_String2 = "Ground Floor";
    m_doc.m_Plans.SetAt("Ground Floor", plan);
    auto* camera5 = new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 5, "P", "", "", 0, 0, 5);
    m_doc.m_Cameras.SetAt(5, camera5);
    auto* orphanCamera9 =
        new CFixedCmraSite(CPoint(0, 0), "Fixed Camera", 32, 9, "P", "", "", 0, 0, 5);
    auto* orphanAux5 = new CAuxSite(CPoint(0, 0), "Auxiliary", 63, 5, "P", "", "", 0, 0, 12);
    auto* orphanAlarm5 = new CAlarmSite();
    orphanAlarm5->m_Byte = 14;
    orphanAlarm5->m_Word2 = 5;
    auto* icon = new CMapIcon();
    icon->m_Byte = 3;
    icon->m_Word2 = 9;
    for (CSite* site :
         std::initializer_list<CSite*>{camera5, orphanCamera9, orphanAux5, orphanAlarm5, icon}) {
        plan->m_SiteList.AddTail(site);
    }
    CUserSetup user;
    user.m_Cameras.SetAt("5", "5");
    user.m_Cameras.SetAt("9", "9");

    EXPECT_EQ(m_doc.RemoveOrphanIcons(*plan, nullptr), 0) << "nothing without a user";
    EXPECT_EQ(plan->m_SiteList.GetCount(), 5);

    EXPECT_EQ(m_doc.RemoveOrphanIcons(*plan, &user), 3);
    std::vector<const CObject*> kept(plan->m_SiteList.begin(), plan->m_SiteList.end());
    EXPECT_EQ(kept, (std::vector<const CObject*>{camera5, icon}));
    EXPECT_TRUE(user.m_Cameras.Contains("5")) << "auxiliary site 5 and alarm 5 are not cameras";
    EXPECT_FALSE(user.m_Cameras.Contains("9"));
    EXPECT_TRUE(m_doc.IsModified());
}

} // namespace
