// Both login boxes, driven through a fake of the application: the start-up box and the top
// bar's box take a registered name, then that user's password; the identity check takes only
// the user logged in. No application object exists in this program.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"

#include "console/dialogs/login/CLoginDlg.h"
#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/WinApp.h"

#include <gtest/gtest.h>

#include <optional>

using mor::afx::ScriptedPrompts;

namespace {

enum class Box {
    None,
    NamePassword, // CNamePasswordDlg, at start-up
    Login,        // CLoginDlg, the top bar's login
    IdCheck,      // CLoginDlg with the subject "ID Check"
};

struct Outcome {
    int result = 0;
    std::string caption;
    std::vector<std::string> messages;
    std::string label; // the label when the script gave up
    CUserSetup* user = nullptr;
    std::string name;
};

class LoginBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        oper = AddUser("oper", "Duty Operator", "watch");
        admin = AddUser("admin", "Administrator", "korvane");
        services.document = &doc;
    }

    CUserSetup* AddUser(const std::string& login, const std::string& fullName,
                        const std::string& password) {
        auto* user = new CUserSetup(CPoint(0, 0), login, 1, 1, fullName, password, "", 0, 0,
                                    CUserSetup::kTypeTag);
        doc.m_Users.SetAt(fullName, user);
        return user;
    }

    // Types each entry and presses Enter, until the box ends; then cancels it.
    template <class Dialog>
    Outcome Drive(Dialog& box, const std::vector<std::string>& entries) {
        Outcome outcome;
        prompts.emplace();
        prompts->AnswerModal([&](CDialog& dialog) {
            outcome.caption = dialog.GetWindowText();
            for (const std::string& entry : entries) {
                dialog.SetDlgItemText(Dialog::IDC_ENTRY, entry);
                dialog.SendMessage(WM_COMMAND, IDOK);
                if (dialog.IsModalEnded()) {
                    return;
                }
                // Neither a name nor a password stays in the edit.
                EXPECT_EQ(dialog.GetDlgItemText(Dialog::IDC_ENTRY), "");
            }
            outcome.label = dialog.GetDlgItemText(Dialog::IDC_LABEL);
            dialog.EndDialog(IDCANCEL);
        });
        outcome.result = box.DoModal();
        outcome.messages = prompts->Texts();
        outcome.user = box.m_pUser;
        outcome.name = box.m_strName;
        return outcome;
    }

    Outcome Run(Box kind, const std::vector<std::string>& entries) {
        if (kind == Box::NamePassword) {
            CNamePasswordDlg box(services);
            return Drive(box, entries);
        }
        CLoginDlg box(services);
        if (kind == Box::IdCheck) {
            box.m_strSubject = CLoginDlg::kIdCheck;
        }
        return Drive(box, entries);
    }

    CLocatorDoc doc;
    FakeConsoleServices services;
    std::optional<ScriptedPrompts> prompts;
    CUserSetup* oper = nullptr;
    CUserSetup* admin = nullptr;
};

TEST_F(LoginBoxes, TakeARegisteredNameThenThatUsersPassword) {
    // The program has no application: what the boxes know comes from the fake.
    ASSERT_EQ(AfxGetApp(), nullptr);
    services.currentUser = oper;
    const std::vector<std::string> noMessage;
    const std::vector<std::string> noSuchName{"No Such Name Registered"};
    struct Case {
        const char* name;
        Box box;
        std::vector<std::string> entries;
        int result;
        std::vector<std::string> messages;
        CUserSetup* user;  // after IDOK
        const char* label; // after IDCANCEL
    };
    const Case cases[] = {
        {"start-up: name and password", Box::NamePassword, {"oper", "watch"}, IDOK, {}, oper, ""},
        {"start-up: a name in another case is not found",
         Box::NamePassword,
         {"OPER"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"start-up: a wrong password starts again at the name, without a message",
         Box::NamePassword,
         {"oper", "wrong"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Name"},
        {"start-up: after a wrong password the next entry is a name",
         Box::NamePassword,
         {"oper", "wrong", "watch"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
        {"start-up: after a wrong password the name again, then the password",
         Box::NamePassword,
         {"oper", "wrong", "oper", "watch"},
         IDOK,
         {},
         oper,
         ""},
        {"start-up: another user's password is wrong",
         Box::NamePassword,
         {"admin", "watch", "admin", "korvane"},
         IDOK,
         {},
         admin,
         ""},
        {"top bar: name and password", Box::Login, {"admin", "korvane"}, IDOK, {}, admin, ""},
        {"top bar: an unknown name", Box::Login, {"nobody"}, IDCANCEL, noSuchName, nullptr, "Name"},
        {"top bar: a wrong password starts again at the name",
         Box::Login,
         {"admin", "Korvane"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Name"},
        {"top bar: the name only asks for the password",
         Box::Login,
         {"oper"},
         IDCANCEL,
         noMessage,
         nullptr,
         "Password"},
        {"identity check: the user logged in", Box::IdCheck, {"oper", "watch"}, IDOK, {}, oper, ""},
        {"identity check: another registered user is no such name",
         Box::IdCheck,
         {"admin"},
         IDCANCEL,
         noSuchName,
         nullptr,
         "Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Run(c.box, c.entries);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        if (c.result == IDOK) {
            EXPECT_EQ(outcome.user, c.user);
            EXPECT_EQ(outcome.name, c.user->m_String1);
        } else {
            EXPECT_EQ(outcome.user, nullptr);
            EXPECT_EQ(outcome.label, c.label);
        }
    }
}

TEST_F(LoginBoxes, TheIdentityCheckNamesItselfAndWantsSomebodyLoggedIn) {
    struct Case {
        const char* name;
        Box box;
        const char* caption;
    };
    const Case cases[] = {
        {"start-up box", Box::NamePassword, ""},
        {"top bar", Box::Login, "Login"},
        {"identity check", Box::IdCheck, "ID Check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.box, {}).caption, c.caption);
    }
    // With nobody logged in no name passes the identity check.
    services.currentUser = nullptr;
    const Outcome outcome = Run(Box::IdCheck, {"oper"});
    EXPECT_EQ(outcome.messages, std::vector<std::string>{"No Such Name Registered"});
    EXPECT_EQ(outcome.label, "Name");
}

TEST_F(LoginBoxes, WithoutADocumentNoNameIsRegistered) {
    services.document = nullptr;
    for (Box box : {Box::NamePassword, Box::Login}) {
        SCOPED_TRACE(box == Box::Login ? "top bar" : "start-up");
        const Outcome outcome = Run(box, {"oper"});
        EXPECT_EQ(outcome.result, IDCANCEL);
        EXPECT_EQ(outcome.messages, std::vector<std::string>{"No Such Name Registered"});
    }
}

} // namespace
