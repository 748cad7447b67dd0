// The users as both login boxes look them up: by login name, then the user's own password
// check.

#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
