// The users' dialogs played by an administrator through scripted prompts: the unlock, new and
// changed users with their field checks, deletion, levels and rights for one or several users,
// and the user file read back from its bytes.

#include "afx/AfxTestSupport.h"
#include "afx/CodePageTexts.h"
#include "support/FakeConsoleServices.h"
#include "support/UserRecords.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/login/CNamePasswordDlg.h"
#include "console/dialogs/users/CEditUserDlg.h"
#include "console/dialogs/users/CNewUserDlg.h"
#include "console/dialogs/users/CSecurityLevelDlg.h"
#include "console/dialogs/users/CUsersDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CFixedCmraSite.h"
#include "console/site/CPlan.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/TabbedText.h"
#include "platform/base/Format.h"
#include "platform/crypto/PasswordHash.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using mor::afx::ScriptedPrompts;
using Dlg = CSecurityLevelDlg;

namespace {

using Keys = std::vector<std::string>;
using mor::test::KeysOf;

// Row texts keep their tabs, so a caller compares all columns at once, as in "adm\tSite
// Admin\t****". If the lookup finds no list box, the result is empty rather than a failure.
Keys Rows(const CDialog& dialog, UINT id) {
    Keys rows;
    if (const auto* list = dialog.GetDlgItem<CListBox>(static_cast<int>(id))) {
        for (int i = 0; i < list->GetCount(); ++i) {
            rows.push_back(list->GetText(i));
        }
    }
    return rows;
}

// Enter with the focus on `id`, as the administrator presses it there.
void EnterAt(CDialog& dialog, UINT id) {
    // Focus has to move before IDOK is sent, because the dialogs treat the same command
    // differently by where the focus stands. With the focus on the password the users dialog
    // checks the entry, while with the focus on the OK button the dialog accepts and closes.
    dialog.GetDlgItem(static_cast<int>(id))->SetFocus();
    dialog.SendMessage(WM_COMMAND, IDOK);
}

void Click(CDialog& dialog, UINT id) {
    dialog.GetDlgItem<CButton>(static_cast<int>(id))->Click();
}

// Typing into an edit, key by key.
void Type(CDialog& dialog, UINT id, const std::string& text) {
    // The edit's Qt widget is needed because key events go to widgets. If the control is not a
    // line edit, ASSERT_NE leaves just this helper, and the test that called it goes on with
    // nothing typed.
    auto* line =
        qobject_cast<QLineEdit*>(mor::afx::WindowWidget(dialog.GetDlgItem(static_cast<int>(id))));
    ASSERT_NE(line, nullptr);
    // Key events let the field's own checks run after each character, which SetDlgItemText would
    // not do, since it puts the whole text in at once. An empty text sends no key, so the field
    // stays untouched.
    QTest::keyClicks(line, QString::fromStdString(text));
}

// Typing any character, also one no key of a Latin keyboard gives: each key press carries it.
void TypeText(CDialog& dialog, UINT id, const QString& text) {
    QWidget* edit = mor::afx::WindowWidget(dialog.GetDlgItem(static_cast<int>(id)));
    ASSERT_NE(edit, nullptr);
    mor::afx::test::TypeKeys(edit, text);
}

// The message that refuses a character the site files cannot hold, in UTF-8.
std::string Refusal(const char* character, const char* code) {
    // `code` is the hexadecimal number without its prefix: the omega with "03A9" gives the name
    // "Ω" (U+03A9), quotes included, and that name is set into the refusal text.
    return mor::afx::test::CodePageRefusal(mor::Format("\"%s\" (U+%s)", character, code));
}

// Selects the rows as a person would: the list tells the dialog.
void Select(CDialog& dialog, UINT id, const std::vector<int>& rows) {
    auto* list = dialog.GetDlgItem<CListBox>(static_cast<int>(id));
    // Rows left selected by an earlier call are cleared first, so the selection ends up as exactly
    // the rows passed in.
    for (int i = 0; i < list->GetCount(); ++i) {
        list->SetSel(i, FALSE);
    }
    for (int row : rows) {
        list->SetSel(row, TRUE);
    }
    // Setting a selection from code does not notify the parent, so the notification is sent by
    // hand. It goes out once, after the last row, and the dialog therefore judges the finished
    // selection and not a half-made one. The control id is in the low word, the notification code
    // in the high word.
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0);
}

// Fixture of a small site: a document with two users and two maps, the services the dialogs ask
// for their document and current user, and prompts that answer the dialogs. googletest builds a
// new one for each test, so changes to the records or the user file do not reach the next test.
class UsersDlg : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        // Saving from the dialogs writes to this path, and Reload and FileBytes read the same path
        // back. It lies in the temporary folder, so no user file outside the test is touched.
        doc.m_strUserFile = (folder / "kor.1st").string();
        admin = AddUser("adm", "Site Admin", "secret");
        // Stores the password as a hash. Tests that need a record with a clear-text password
        // overwrite m_String3 afterwards.
        ASSERT_TRUE(admin->SetPassword("secret"));
        admin->m_Rights.SetAt("Users", "Users");
        oper = AddUser("oper", "Duty Operator", "watch");
        for (const char* map : {"Lobby", "Yard"}) {
            AddMap(map);
        }
        // The services hold plain pointers to the document and the logged-in record. A test that
        // logs somebody else in has to change currentUser before it opens the dialog.
        services.document = &doc;
        services.currentUser = admin;
        // The counts decide the numbers the rights lists offer: four cameras are numbered 0 to 3,
        // three monitors 1 to 3.
        services.cameras = 4;
        services.monitors = 3;
    }

    // The record is filed in doc.m_Users under the full name, not the login name, so later lookups
    // use Get("Site Admin") and not Get("adm"). Two users may therefore share a login name.
    CUserSetup* AddUser(const std::string& login, const std::string& fullName,
                        const std::string& password) {
        return mor::test::AddUser(doc, login, fullName, password);
    }
    // The name serves twice, as the key in m_Plans and as the plan's own name. The new plan is
    // handed to the document and the fixture keeps no pointer to it.
    void AddMap(const std::string& name) {
        doc.m_Plans.SetAt(
            name, new CPlan(CPoint(0, 0), "map.bmp", 0, 0, name, "", "", 0, 0, CPlan::kTypeTag));
    }

    // Runs the users dialog; `script` acts on it once it is unlocked with the admin's password.
    int RunUnlocked(const std::function<void(CDialog&)>& script) {
        // The handler is queued before the dialog opens, because RunUsersDialog does not return
        // until the dialog has closed, and the handler runs in between. That is also why it may
        // capture `script` and a test's locals by reference.
        prompts.AnswerModal([&](CDialog& dialog) {
            dialog.SetDlgItemText(CUsersDlg::IDC_PASSWORD, "secret");
            EnterAt(dialog, CUsersDlg::IDC_PASSWORD);
            ASSERT_TRUE(dialog.GetDlgItem(CUsersDlg::IDC_USERS)->IsWindowVisible());
            script(dialog);
            // A script may close the dialog itself. If it has not, Enter on the OK button closes
            // it, since otherwise the modal call would not come back.
            if (!dialog.IsModalEnded()) {
                EnterAt(dialog, IDOK);
            }
        });
        return RunUsersDialog(services, nullptr);
    }
    // Searches for the full name with a tab on both sides, so that it has to fill the middle
    // column. "Bob" is thus not found in "bob\tBobby\t****", and a login name in the first column
    // cannot match either. Gives -1 if no row fits.
    int RowOf(const CDialog& dialog, const std::string& fullName) {
        const Keys rows = Rows(dialog, CUsersDlg::IDC_USERS);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].find("\t" + fullName + "\t") != std::string::npos) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Reads the user file into a second document, so that checks see what was written and not the
    // records still in memory. A failed read is reported but the document is returned all the
    // same, which is why callers test a record for null first. Records found in it live no longer
    // than the returned pointer.
    std::unique_ptr<CLocatorDoc> Reload() const {
        auto fresh = std::make_unique<CLocatorDoc>();
        fresh->m_strUserFile = doc.m_strUserFile;
        EXPECT_TRUE(fresh->ReadUserFile());
        return fresh;
    }
    // Binary mode keeps the bytes free of line-end conversion, which matters to tests that search
    // for a length byte or a character's exact byte. A file that cannot be opened gives an empty
    // string.
    std::string FileBytes() const {
        std::ifstream in(doc.m_strUserFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Drops the times and keeps the order, so back() is the entry recorded last.
    std::vector<std::string> ActivityTexts() const {
        std::vector<std::string> texts;
        for (const auto& [text, when] : services.Activities()) {
            texts.push_back(text);
        }
        return texts;
    }

    // The order of these members matters, since they are destroyed from last to first. The hash
    // cost comes first and so covers all work of the others; the folder outlasts the document
    // whose file lies in it, and the document outlasts the services that point to it.
    mor::crypto::ScopedHashCost cost{mor::crypto::MinimumCost()};
    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    CUserSetup* admin = nullptr;
    CUserSetup* oper = nullptr;
};

TEST_F(UsersDlg, TheListOpensOnlyForTheAdministratorsOwnPassword) {
    struct Case {
        const char* name;
        bool clearText; // the record holds the password of an older console
        Keys entries;
        // How many times the refusal message is expected; it can be lower than the number of wrong
        // entries.
        size_t messages;
        // Whether the dialog closed by itself during the entries, read before the test cancels it.
        bool ended;
        bool unlocked;
    };
    const Case cases[] = {
        {"the right password opens a hashed record", false, {"secret"}, 0, false, true},
        {"the right password opens a clear-text record", true, {"secret"}, 0, false, true},
        {"case counts", false, {"SECRET"}, 1, false, false},
        {"three wrong ones are answered, the right one still opens",
         false,
         {"a", "b", "c", "secret"},
         3,
         false,
         true},
        {"the fourth wrong one closes without a message",
         false,
         {"a", "b", "c", "d"},
         3,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is set anew for each case, since all cases share one administrator and the
        // clear-text case would otherwise leave its password to the ones after it.
        if (c.clearText) {
            admin->m_String3 = "secret";
        } else {
            ASSERT_TRUE(admin->SetPassword("secret"));
        }
        // Prompts of its own for each case, so that the messages compared below are those of this
        // case alone. They answer in place of the fixture's prompts.
        ScriptedPrompts local;
        bool ended = false;
        bool unlocked = false;
        bool listShown = false;
        bool newEnabled = false;
        local.AnswerModal([&](CDialog& dialog) {
            EXPECT_FALSE(dialog.GetDlgItem(CUsersDlg::IDC_USERS)->IsWindowVisible());
            EXPECT_FALSE(dialog.GetDlgItem(CUsersDlg::IDC_NEW)->IsWindowEnabled());
            for (const std::string& entry : c.entries) {
                // Nothing clears the field between entries, so this also checks that the dialog
                // does not keep a wrong one. With "a", "b", "c" and "secret", a field that kept
                // its text would hold "abcsecret" at the fourth Enter and the list would stay
                // shut.
                Type(dialog, CUsersDlg::IDC_PASSWORD, entry);
                EnterAt(dialog, CUsersDlg::IDC_PASSWORD);
                // The fourth wrong password closes the dialog, and no further keys may go to it
                // after that.
                if (dialog.IsModalEnded()) {
                    break;
                }
            }
            ended = dialog.IsModalEnded();
            unlocked = dynamic_cast<CUsersDlg&>(dialog).IsUnlocked();
            listShown = dialog.GetDlgItem(CUsersDlg::IDC_USERS)->IsWindowVisible();
            newEnabled = dialog.GetDlgItem(CUsersDlg::IDC_NEW)->IsWindowEnabled();
            // While the dialog is still open, whether unlocked or not, it has to be cancelled here
            // for DoModal to return.
            if (!ended) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        CUsersDlg dialog(services);
        dialog.DoModal();
        // Parentheses make a list of c.messages copies of the text, so a count of 0 expects no
        // message at all.
        EXPECT_EQ(local.Texts(), Keys(c.messages, "Please, Enter Proper Password"));
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(unlocked, c.unlocked);
        EXPECT_EQ(listShown, c.unlocked);
        EXPECT_EQ(newEnabled, c.unlocked);
    }
    // Each wrong password is on the administrator's record.
    const Keys wrong = ActivityTexts();
    // The document and services are shared by the cases, so the entries add up: one for the wrong
    // case, three before the right password, and four in the last case. The fourth wrong password
    // is recorded even though it closes the dialog without a message.
    EXPECT_EQ(std::count(wrong.begin(), wrong.end(), "Wrong Password\tUsers"), 1 + 3 + 4);
}

// "User Name" and "Full Name" stand over the list's two columns: the heading takes the list's
// stops.
TEST_F(UsersDlg, TheHeadingStandsOverTheColumns) {
    ScriptedPrompts local;
    std::string heading;
    QList<int> headingStops;
    QList<int> listStops;
    local.AnswerModal([&](CDialog& dialog) {
        heading = dialog.GetDlgItemText(CUsersDlg::IDC_USERS_LABEL);
        // The stops are read while the dialog is up, because its controls are there to ask only
        // until it ends.
        headingStops = mor::afx::TabStopPixels(
            mor::afx::WindowWidget(dialog.GetDlgItem(CUsersDlg::IDC_USERS_LABEL)));
        listStops = mor::afx::TabStopPixels(
            mor::afx::WindowWidget(dialog.GetDlgItem(CUsersDlg::IDC_USERS)));
        dialog.EndDialog(IDCANCEL);
    });
    CUsersDlg dialog(services);
    dialog.DoModal();
    EXPECT_EQ(heading, "User Name\tFull Name");
    // The stops are set at 55 and 180 horizontal dialog units. Their pixel values depend on the
    // dialog's font, so they are converted here and not written as fixed numbers.
    EXPECT_EQ(listStops, (QList<int>{DialogUnitsToPixelsX(55), DialogUnitsToPixelsX(180)}));
    EXPECT_EQ(headingStops, listStops);
}

TEST_F(UsersDlg, AClearTextPasswordThatOpenedTheListIsHashedByTheNextSave) {
    // Puts the bare password where SetUp had stored a hash, as a record of an older console would
    // hold it.
    admin->m_String3 = "secret";
    prompts.AnswerMessageBox(IDYES);
    RunUnlocked([&](CDialog& dialog) {
        // Deleting another user is just a way to cause a save. The administrator's own record is
        // not edited, so a hash found in the file must come from opening the list or from the save
        // itself.
        Select(dialog, CUsersDlg::IDC_USERS, {RowOf(dialog, "Duty Operator")});
        Click(dialog, CUsersDlg::IDC_DELETE);
    });
    const std::string bytes = FileBytes();
    // The whole file is searched, not just the administrator's record, so a clear-text copy left
    // anywhere in it would fail the test.
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    const auto reread = Reload();
    const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get("Site Admin"));
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(mor::crypto::IsPasswordHash(saved->m_String3));
    EXPECT_TRUE(saved->CheckPassword("secret"));
    EXPECT_EQ(reread->m_Users.Get("Duty Operator"), nullptr);
}

TEST_F(UsersDlg, TheUserNameFieldTakesLettersOnlyAndEachFieldItsLimit) {
    struct Case {
        const char* name;
        UINT field;
        std::string typed;
        std::string kept;
        Keys messages;
    };
    // The length limits are tried on both sides where the table has a pair: 30 characters stay and
    // the 31st empties the full name, 12 stay and the 13th empties the password. A digit in the
    // user name is taken out without a message, so "ab3c" ends as "abc".
    const Case cases[] = {
        {"a digit disappears at once", CNewUserDlg::IDC_USER_NAME, "ab3c", "abc", {}},
        {"letters stay as typed", CNewUserDlg::IDC_USER_NAME, "AbCd", "AbCd", {}},
        {"a ninth letter empties the field",
         CNewUserDlg::IDC_USER_NAME,
         "abcdefghi",
         "",
         {"Only 8 Characters Allowed"}},
        {"a full name of 30 stays",
         CNewUserDlg::IDC_FULL_NAME,
         std::string(30, 'x'),
         std::string(30, 'x'),
         {}},
        {"a 31st character empties the full name",
         CNewUserDlg::IDC_FULL_NAME,
         std::string(31, 'x'),
         "",
         {"Only 30 Characters Allowed"}},
        {"a password of 12 stays", CNewUserDlg::IDC_PASSWORD, "abcdefgh1234", "abcdefgh1234", {}},
        {"a 13th character empties the password",
         CNewUserDlg::IDC_PASSWORD,
         "abcdefgh12345",
         "",
         {"Only 12 Characters Allowed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts local;
        std::string kept;
        // Starts as true, the value the check below rejects, so the test also fails if the handler
        // did not run.
        bool securityEnabled = true;
        local.AnswerModal([&](CDialog& dialog) {
            // Typed key by key, so the limit strikes at the character that passes it. For
            // "abcdefghi" the field holds eight letters until the "i" arrives, then it is emptied,
            // and as nothing follows it stays empty.
            Type(dialog, c.field, c.typed);
            kept = dialog.GetDlgItemText(static_cast<int>(c.field));
            securityEnabled = dialog.GetDlgItem(CUserRecordDlg::IDC_SECURITY)->IsWindowEnabled();
            dialog.EndDialog(IDCANCEL);
        });
        CNewUserDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(local.Texts(), c.messages);
        // One beep goes with each message; a digit dropped from the user name makes neither.
        EXPECT_EQ(local.Beeps().size(), c.messages.size());
        // One field alone never opens the rights.
        EXPECT_FALSE(securityEnabled);
    }
}

// The user file holds code page 1252 text: a character beyond it is refused as it is typed or
// pasted, with a message that names it, and never reaches the record as '?'; a character of
// 1252 is taken as typed.
TEST_F(UsersDlg, ACharacterTheUserFileCannotHoldIsRefusedByNameAndTheCodePagesAreKept) {
    const std::string omega = Refusal("\xCE\xA9", "03A9");
    struct Case {
        const char* name;
        UINT field;
        // Typed first, then `pasted` is put in at the cursor; either may be empty. Both are
        // Unicode, while `kept` holds code page bytes: the é goes in as the UTF-8 bytes C3 A9 and
        // is expected back as the single byte E9.
        QString typed;
        QString pasted;
        std::string kept;
        Keys messages;
    };
    // Typing and pasting are refused differently. Typed one at a time, the omega is dropped and
    // "mega" stays; pasted, "Zoë Ω" goes as a whole although its first letters would fit, and the
    // "Ann " typed before it remains. U+1F600 takes two 16-bit units in a QString, yet it must
    // give one message with its full number.
    const Case cases[] = {
        {"an omega typed is refused, the rest kept",
         CNewUserDlg::IDC_FULL_NAME,
         QString::fromUtf8("\xCE\xA9mega"),
         {},
         "mega",
         {omega}},
        {"accented letters stay as typed",
         CNewUserDlg::IDC_FULL_NAME,
         QString::fromUtf8("Jos\xC3\xA9 M\xC3\xBCller"),
         {},
         "Jos\xE9 M\xFCller",
         {}},
        {"a paste holding an omega is taken back whole",
         CNewUserDlg::IDC_FULL_NAME,
         "Ann ",
         QString::fromUtf8("Zo\xC3\xAB \xCE\xA9"),
         "Ann ",
         {omega}},
        {"a character beyond 16 bits is named whole",
         CNewUserDlg::IDC_FULL_NAME,
         {},
         QString::fromUtf8("\xF0\x9F\x98\x80"),
         "",
         {Refusal("\xF0\x9F\x98\x80", "1F600")}},
        {"the user name refuses it before its letters check",
         CNewUserDlg::IDC_USER_NAME,
         QString::fromUtf8("ab\xCE\xA9"),
         {},
         "ab",
         {omega}},
        {"a password's refused character is not shown",
         CNewUserDlg::IDC_PASSWORD,
         QString::fromUtf8("pa\xCE\xA9"),
         {},
         "pa",
         {"A character typed cannot be stored: only Western European (Windows-1252) characters "
          "can."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts local;
        std::string kept;
        local.AnswerModal([&](CDialog& dialog) {
            TypeText(dialog, c.field, c.typed);
            if (!c.pasted.isEmpty()) {
                auto* line = qobject_cast<QLineEdit*>(
                    mor::afx::WindowWidget(dialog.GetDlgItem(static_cast<int>(c.field))));
                ASSERT_NE(line, nullptr);
                // insert() brings the whole text in as one change, as a paste does, so the field's
                // check sees it all at once and not letter by letter.
                line->insert(c.pasted);
                mor::afx::test::Pump();
            }
            kept = dialog.GetDlgItemText(static_cast<int>(c.field));
            dialog.EndDialog(IDCANCEL);
        });
        CNewUserDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(local.Texts(), c.messages);
    }

    // Through to the file: the omega is refused, the accented name stored and read back whole.
    prompts.AnswerMessageBox(IDYES);
    RunUnlocked([&](CDialog& users) {
        // The answer for the new user's dialog is queued while the users dialog is already up, and
        // before the click that opens it. The click does not return until the inner dialog has
        // closed, so queuing it afterwards would be too late.
        prompts.AnswerModal([&](CDialog& dialog) {
            Type(dialog, CNewUserDlg::IDC_USER_NAME, "jose");
            // The refused omega leaves the full name empty, so the name typed next must be stored
            // as "José" with nothing before it.
            TypeText(dialog, CNewUserDlg::IDC_FULL_NAME, QString::fromUtf8("\xCE\xA9"));
            TypeText(dialog, CNewUserDlg::IDC_FULL_NAME, QString::fromUtf8("Jos\xC3\xA9"));
            Type(dialog, CNewUserDlg::IDC_PASSWORD, "night4");
            EnterAt(dialog, IDOK);
        });
        Click(users, CUsersDlg::IDC_NEW);
    });
    EXPECT_EQ(prompts.Texts(), (Keys{omega, "New User Data Will Be Saved"}));
    auto reread = Reload();
    EXPECT_NE(reread->m_Users.Get("Jos\xE9"), nullptr);
    // Goes through every record of the file, since a lossy conversion would show up as a name with
    // a question mark, whichever record held it.
    for (const auto& [fullName, user] : reread->m_Users) {
        EXPECT_EQ(fullName.find('?'), std::string::npos) << fullName;
    }
}

// Every character of code page 1252, also those Latin-1 lacks, is kept as typed in the user's
// full name and read back as its byte; a character beyond 1252 is refused by name.
TEST_F(UsersDlg, TheFullNameKeepsEveryCharacterOfTheCodePageAsItsByte) {
    for (const mor::afx::test::CodePageText& text : mor::afx::test::CodePageTexts()) {
        SCOPED_TRACE(text.name);
        ScriptedPrompts local;
        std::string read;
        local.AnswerModal([&](CDialog& dialog) {
            QWidget* edit = mor::afx::WindowWidget(dialog.GetDlgItem(CNewUserDlg::IDC_FULL_NAME));
            ASSERT_NE(edit, nullptr);
            mor::afx::test::Enter(edit, text);
            read = dialog.GetDlgItemText(CNewUserDlg::IDC_FULL_NAME);
            dialog.EndDialog(IDCANCEL);
        });
        CNewUserDlg dialog(services);
        dialog.DoModal();
        // An entry without bytes is one the code page cannot hold: the field must then stay empty
        // and the refusal must name the character. The null pointer is replaced by "" because a
        // string cannot be compared with null.
        EXPECT_EQ(read, text.bytes ? text.bytes : "");
        EXPECT_EQ(local.Texts(),
                  text.bytes ? Keys{} : Keys{mor::afx::test::CodePageRefusal(text.named)});
    }
}

// A user from the field whose full name holds the euro sign, the right quote, an e acute and
// the unassigned bytes 81 and 9D: the list and the edit show those characters, and an edit of
// the password writes the name's bytes to the user file as they were.
TEST_F(UsersDlg, AFullNameFromTheFieldShowsItsCharactersAndKeepsItsBytesThroughAnEdit) {
    // The literal is split before the last "e" because a hexadecimal escape takes in all hex
    // digits that follow: "\xE9e" would be read as one escape and not as the byte E9 and a letter.
    const std::string fieldName = "\x80\x92\xE9\x81\x9D Ren\xE9"
                                  "e";
    // The two unassigned bytes are expected as the control characters of the same number, U+0081
    // and U+009D, written here as their UTF-8 pairs C2 81 and C2 9D.
    const QString shownName = QString::fromUtf8("€’é\xC2\x81\xC2\x9D Renée");
    AddUser("rene", fieldName, "");
    // The user file stores a string as a length byte followed by its text. This name has 11 bytes,
    // so the search starts with the byte 0B, and a longer name that merely begins with the same
    // text would not match.
    const std::string lengthAndName = std::string(1, char(fieldName.size())) + fieldName;

    QString listed;
    QString edited;
    prompts.AnswerMessageBox(IDYES);
    RunUnlocked([&](CDialog& users) {
        auto* list = qobject_cast<QListWidget*>(
            mor::afx::WindowWidget(users.GetDlgItem(CUsersDlg::IDC_USERS)));
        ASSERT_NE(list, nullptr);
        const int row = RowOf(users, fieldName);
        ASSERT_GE(row, 0);
        // Taken from the Qt item and not through GetText, because the point is the characters on
        // the screen; GetText gives the code page bytes.
        listed = list->item(row)->text();
        prompts.AnswerModal([&](CDialog& dialog) {
            auto* fullName = qobject_cast<QLineEdit*>(
                mor::afx::WindowWidget(dialog.GetDlgItem(CEditUserDlg::IDC_FULL_NAME)));
            ASSERT_NE(fullName, nullptr);
            edited = fullName->text();
            Type(dialog, CEditUserDlg::IDC_PASSWORD, "dawn5");
            EnterAt(dialog, IDOK);
        });
        Select(users, CUsersDlg::IDC_USERS, {row});
        Click(users, CUsersDlg::IDC_EDIT);
    });
    // Looks for the name inside the row's text, as the row also holds the login name and the
    // password column.
    EXPECT_TRUE(listed.contains(shownName)) << listed.toStdString();
    EXPECT_EQ(edited, shownName);
    // Filed under its name and holding it, both byte for byte.
    const std::string bytes = FileBytes();
    const size_t first = bytes.find(lengthAndName);
    ASSERT_NE(first, std::string::npos);
    // The second search starts one byte after the first hit, so it must find another copy: one is
    // the key the record is filed under, the other the name within the record.
    EXPECT_NE(bytes.find(lengthAndName, first + 1), std::string::npos);
    auto reread = Reload();
    const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get(fieldName));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->m_String2, fieldName);
    EXPECT_TRUE(saved->CheckPassword("dawn5"));
}

TEST_F(UsersDlg, ANewUserIsRefusedATakenNameStoredHashedAndLogsIn) {
    admin->m_Rights.SetAt("Program Button", "17");
    // Refused: Oper's full name, then Oper's user name; then stored.
    prompts.AnswerMessageBox(IDYES);
    // Takes two readings of the rights list, one with the user name and full name filled and one
    // after the password is typed too; the list is enabled only at the second.
    std::vector<bool> rightsEnabled;
    Keys rowsAfter;
    RunUnlocked([&](CDialog& users) {
        prompts.AnswerModal([&](CDialog& dialog) {
            Type(dialog, CNewUserDlg::IDC_USER_NAME, "tina");
            Type(dialog, CNewUserDlg::IDC_FULL_NAME, "Duty Operator");
            rightsEnabled.push_back(dialog.GetDlgItem(CNewUserDlg::IDC_MAPS)->IsWindowEnabled());
            Type(dialog, CNewUserDlg::IDC_PASSWORD, "night4");
            rightsEnabled.push_back(dialog.GetDlgItem(CNewUserDlg::IDC_MAPS)->IsWindowEnabled());
            // Enter in a field only moves on.
            EnterAt(dialog, CNewUserDlg::IDC_USER_NAME);
            EXPECT_EQ(CWnd::GetFocus(), dialog.GetDlgItem(CNewUserDlg::IDC_FULL_NAME));
            EnterAt(dialog, IDOK);
            // SetDlgItemText replaces the whole text, where typing would add to what is already
            // there. The full name is now free but the user name is taken, so the second refusal
            // can only come from the user name.
            dialog.SetDlgItemText(CNewUserDlg::IDC_FULL_NAME, "Tina Night");
            dialog.SetDlgItemText(CNewUserDlg::IDC_USER_NAME, "oper");
            EnterAt(dialog, IDOK);
            // A refusal must leave the dialog open with its fields, so that the administrator can
            // correct the entry and press OK again.
            EXPECT_FALSE(dialog.IsModalEnded());
            dialog.SetDlgItemText(CNewUserDlg::IDC_USER_NAME, "tina");
            EnterAt(dialog, IDOK);
        });
        Click(users, CUsersDlg::IDC_NEW);
        rowsAfter = Rows(users, CUsersDlg::IDC_USERS);
    });
    EXPECT_EQ(rightsEnabled, (std::vector<bool>{false, true}));
    EXPECT_EQ(prompts.Texts(),
              (Keys{"User With Such Full Name Is Already Setup",
                    "User With Such User Name Is Already Setup", "New User Data Will Be Saved"}));
    // The new row comes last. Its password column shows four asterisks for a password of six
    // characters, so the length is not given away.
    EXPECT_EQ(rowsAfter.back(), "tina\tTina Night\t****");

    // No clear text anywhere: the file, the activity, the events.
    EXPECT_EQ(FileBytes().find("night4"), std::string::npos);
    for (const std::string& text : ActivityTexts()) {
        EXPECT_EQ(text.find("night4"), std::string::npos) << text;
    }
    for (const std::string& text : services.Events()) {
        EXPECT_EQ(text.find("night4"), std::string::npos) << text;
    }
    EXPECT_EQ(ActivityTexts().back(), "New User\tTina Night");

    // Read back, the new user logs in through the login box.
    auto reread = Reload();
    const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get("Tina Night"));
    ASSERT_NE(saved, nullptr);
    // Both levels of a new user start at 1. The record has no rights, although the administrator
    // who made it was given "Program Button" above.
    EXPECT_EQ(saved->m_Word1, 1);
    EXPECT_EQ(saved->m_Word2, 1);
    EXPECT_TRUE(saved->m_Rights.IsEmpty());
    FakeConsoleServices login;
    // The login runs on the document read from the file, so it succeeds only if the saved hash
    // matches the password. That document has to stay alive until the box is done, as the services
    // merely point to it.
    login.document = reread.get();
    ScriptedPrompts boxes;
    boxes.AnswerModal([](CDialog& box) {
        // The box asks for the name and then the password in the same field, with an Enter after
        // each, so the order of the two entries matters.
        for (const char* entry : {"tina", "night4"}) {
            box.SetDlgItemText(CNamePasswordDlg::IDC_ENTRY, entry);
            box.SendMessage(WM_COMMAND, IDOK);
        }
    });
    CNamePasswordDlg box(login);
    EXPECT_EQ(box.DoModal(), IDOK);
    // Compares pointers: the box must hand out the record of the document itself and not another
    // one with equal content.
    EXPECT_EQ(box.m_pUser, saved);
}

TEST_F(UsersDlg, EditingKeepsTheHashUnlessAPasswordIsTypedAndMovesARenamedUser) {
    ASSERT_TRUE(oper->SetPassword("watch"));
    // Copied before the first edit, so that later cases compare with the text as it was and not
    // with a record the edit may have changed.
    const std::string hash = oper->m_String3;
    oper->m_Rights.SetAt("Activity Log", "Activity Log");
    struct Case {
        const char* name;
        std::string fullName;
        std::string password;
    };
    // The cases build on one another in a single document: the second renames the user, and the
    // third finds him under the new name. Their order cannot be changed without changing the
    // names.
    const Case cases[] = {
        {"nothing typed keeps the stored password", "Duty Operator", ""},
        {"a changed full name moves the record", "Night Operator", ""},
        {"a typed password replaces it", "Night Operator", "dawn"},
    };
    std::string key = "Duty Operator";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value the field cannot be expected to show, so an empty result proves that the handler
        // ran and read an empty password field.
        std::string shownPassword = "?";
        Keys privileges;
        prompts.AnswerMessageBox(IDYES);
        RunUnlocked([&](CDialog& users) {
            prompts.AnswerModal([&](CDialog& dialog) {
                shownPassword = dialog.GetDlgItemText(CEditUserDlg::IDC_PASSWORD);
                privileges = Rows(dialog, CUserRecordDlg::IDC_PRIVILEGES);
                dialog.SetDlgItemText(CEditUserDlg::IDC_FULL_NAME, c.fullName);
                // For the first two cases the password is empty, no key is sent and the field
                // stays blank, which is how the dialog knows to keep the stored password.
                Type(dialog, CEditUserDlg::IDC_PASSWORD, c.password);
                EnterAt(dialog, IDOK);
            });
            Select(users, CUsersDlg::IDC_USERS, {RowOf(users, key)});
            Click(users, CUsersDlg::IDC_EDIT);
            // With two users the administrator is at row 0, and the edited user returns at row 1
            // under the name of this case.
            EXPECT_EQ(RowOf(users, c.fullName), 1) << "the row is made again at the end";
        });
        key = c.fullName;
        EXPECT_EQ(shownPassword, "");
        EXPECT_EQ(privileges, Keys{"Activity Log"});
        auto reread = Reload();
        // Still two records: after the rename the old name must not stay in the file beside the
        // new one.
        EXPECT_EQ(reread->m_Users.GetCount(), 2);
        const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get(c.fullName));
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->m_String2, c.fullName);
        EXPECT_EQ(KeysOf(saved->m_Rights), Keys{"Activity Log"});
        if (c.password.empty()) {
            // The stored text must be the very same hash, also in the case where the record moved
            // to another name.
            EXPECT_EQ(saved->m_String3, hash);
        } else {
            EXPECT_TRUE(saved->CheckPassword(c.password));
            EXPECT_FALSE(saved->CheckPassword("watch"));
            EXPECT_EQ(FileBytes().find(c.password), std::string::npos);
        }
        EXPECT_EQ(ActivityTexts().back(), "User Changed\t" + c.fullName);
    }
}

TEST_F(UsersDlg, OnlyTheLoggedInUsersOwnRowIsRefusedAmongUsersOfOneLoginName) {
    // An older user file holding "bob" twice; Bobby is logged in.
    AddUser("bob", "Bob", "one");
    // Both records share the login name "bob" and differ in full name. A check that compared login
    // names would refuse both rows; the test wants just Bobby's row refused.
    CUserSetup* bobby = AddUser("bob", "Bobby", "two");
    ASSERT_TRUE(bobby->SetPassword("secret"));
    bobby->m_Rights.SetAt("Users", "Users");
    services.currentUser = bobby;
    struct Case {
        const char* name;
        std::string fullName;
        bool refused;
    };
    const Case cases[] = {
        {"the other bob may be selected", "Bob", false},
        {"the user logged in may not", "Bobby", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts local;
        bool selected = false;
        bool editEnabled = false;
        local.AnswerModal([&](CDialog& dialog) {
            dialog.SetDlgItemText(CUsersDlg::IDC_PASSWORD, "secret");
            EnterAt(dialog, CUsersDlg::IDC_PASSWORD);
            const int row = RowOf(dialog, c.fullName);
            Select(dialog, CUsersDlg::IDC_USERS, {row});
            // GetSel gives a positive value for a selected row. A refused row must be unselected
            // again by the time the notification has been handled, and with nothing selected Edit
            // is disabled.
            selected = dialog.GetDlgItem<CListBox>(CUsersDlg::IDC_USERS)->GetSel(row) > 0;
            editEnabled = dialog.GetDlgItem(CUsersDlg::IDC_EDIT)->IsWindowEnabled();
            dialog.EndDialog(IDCANCEL);
        });
        CUsersDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(selected, !c.refused);
        EXPECT_EQ(editEnabled, !c.refused);
        EXPECT_EQ(local.Texts(), c.refused ? Keys{"Current User Cannot Be Selected"} : Keys{});
    }
}

TEST_F(UsersDlg, DeletingNeedsYesAndIsRecorded) {
    AddUser("una", "Una Low", "x");
    // The answers are used up in the order they were queued: No for the first click on Delete, Yes
    // for the second.
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerMessageBox(IDYES);
    RunUnlocked([&](CDialog& dialog) {
        Select(dialog, CUsersDlg::IDC_USERS,
               {RowOf(dialog, "Duty Operator"), RowOf(dialog, "Una Low")});
        Click(dialog, CUsersDlg::IDC_DELETE);
        // No keeps all three rows. It must also keep the selection, because the second click
        // deletes both users without selecting them again.
        EXPECT_EQ(Rows(dialog, CUsersDlg::IDC_USERS).size(), 3u);
        Click(dialog, CUsersDlg::IDC_DELETE);
        EXPECT_EQ(Rows(dialog, CUsersDlg::IDC_USERS), Keys{"adm\tSite Admin\t****"});
        EXPECT_FALSE(dialog.GetDlgItem(CUsersDlg::IDC_DELETE)->IsWindowEnabled());
    });
    auto reread = Reload();
    EXPECT_EQ(reread->m_Users.GetCount(), 1);
    const Keys activity = ActivityTexts();
    // Both entries are searched for anywhere in the log, so the test does not depend on which of
    // the two users is deleted first.
    EXPECT_NE(std::find(activity.begin(), activity.end(), "User Deleted\tUna Low"), activity.end());
    EXPECT_NE(std::find(activity.begin(), activity.end(), "User Deleted\tDuty Operator"),
              activity.end());
}

TEST_F(UsersDlg, WrongSelectionsAreRefusedWithTheirMessages) {
    AddUser("una", "Una Low", "x");
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        UINT button;
        std::string message;
    };
    const Case cases[] = {
        {"edit wants one row",
         {"Duty Operator", "Una Low"},
         CUsersDlg::IDC_EDIT,
         "Please, Select Single User"},
        {"copy wants one row",
         {"Duty Operator", "Una Low"},
         CUsersDlg::IDC_COPY,
         "To Copy Privileges Select A Single User"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts local;
        local.AnswerModal([&](CDialog& dialog) {
            dialog.SetDlgItemText(CUsersDlg::IDC_PASSWORD, "secret");
            EnterAt(dialog, CUsersDlg::IDC_PASSWORD);
            std::vector<int> rows;
            for (const std::string& name : c.rows) {
                rows.push_back(RowOf(dialog, name));
            }
            Select(dialog, CUsersDlg::IDC_USERS, rows);
            Click(dialog, c.button);
            dialog.EndDialog(IDCANCEL);
        });
        CUsersDlg dialog(services);
        dialog.DoModal();
        EXPECT_EQ(local.Texts(), Keys{c.message});
        // The users dialog is the only one that opened, so the refusal came before any edit or
        // copy dialog was shown.
        EXPECT_EQ(local.Dialogs(), std::vector<UINT>{CUsersDlg::IDD});
    }
}

// The security level dialog for one or several users of the users dialog.
TEST_F(UsersDlg, SecurityLevelsGiveEveryUserSelectedExactlyTheRowsSet) {
    AddUser("una", "Una Low", "x");
    // Both users start with the same right, camera, map and level, none of which the dialog may
    // carry over. Whatever a case does not set has to be gone afterwards, and m_Word1 has to fall
    // from 4 to 1.
    for (CUserSetup* user : {oper, dynamic_cast<CUserSetup*>(doc.m_Users.Get("Una Low"))}) {
        user->m_Rights.SetAt("Edit Map", "Edit Map");
        user->m_Cameras.SetAt("2", "2");
        user->m_Maps.SetAt("Yard", "Yard");
        user->m_Word1 = 4;
    }
    // 25 maps beside cameras and monitors below the 19 privileges.
    for (int n = 3; n <= 25; ++n) {
        AddMap(mor::Format("Map %02u", unsigned(n)));
    }
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, std::vector<int>>> yesRows; // list, rows set to Yes
        bool programButton;
        Keys rights;
        Keys cameras;
        Keys monitors;
        Keys maps;
    };
    // Row numbers and keys differ by list: camera row 3 is camera "3", as cameras count from 0,
    // but monitor row 0 is monitor "1". The cases run on one document, so the second also shows
    // that the rights saved by the first are cleared when none are set to Yes.
    const Case cases[] = {
        {"rows set to Yes, all others No",
         {{Dlg::IDC_PRIVILEGES, {0, 17}}, {Dlg::IDC_CAMERAS, {3}}, {Dlg::IDC_MONITORS, {0}}},
         false,
         {"Activity Log", "View Button"},
         {"3"},
         {"1"},
         {}},
        {"the 25th map is read back", {{Dlg::IDC_MAPS, {24}}}, false, {}, {}, {}, {"Yard"}},
        {"Program Button gives every camera, map and monitor",
         {},
         true,
         {"Program Button"},
         {"0", "1", "2", "3"},
         {"1", "2", "3"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys startRows;
        bool checkedAtStart = true;
        Keys privilegeRows;
        prompts.AnswerMessageBox(IDYES);
        RunUnlocked([&](CDialog& users) {
            prompts.AnswerModal([&](CDialog& dialog) {
                startRows = Rows(dialog, Dlg::IDC_MAPS);
                privilegeRows = Rows(dialog, Dlg::IDC_PRIVILEGES);
                checkedAtStart = dialog.IsDlgButtonChecked(Dlg::IDC_PROGRAM_BUTTON) != 0;
                EXPECT_EQ(dialog.GetDlgItemText(Dlg::IDC_CAPTION), "2 Users Are Selected");
                for (const auto& [list, rows] : c.yesRows) {
                    auto* box = dialog.GetDlgItem<CListBox>(static_cast<int>(list));
                    for (int row : rows) {
                        // Selecting rows changes no answer yet; the Yes button of the same list
                        // then applies to the rows selected.
                        box->SetSel(row, TRUE);
                    }
                    const UINT yes = list == Dlg::IDC_PRIVILEGES ? Dlg::IDC_PRIVILEGES_YES
                                     : list == Dlg::IDC_CAMERAS  ? Dlg::IDC_CAMERAS_YES
                                     : list == Dlg::IDC_MONITORS ? Dlg::IDC_MONITORS_YES
                                                                 : Dlg::IDC_MAPS_YES;
                    Click(dialog, yes);
                }
                if (c.programButton) {
                    Click(dialog, Dlg::IDC_PROGRAM_BUTTON);
                    // A No of the camera list is refused while it is checked.
                    dialog.GetDlgItem<CListBox>(Dlg::IDC_CAMERAS)->SetSel(0, TRUE);
                    // Row 0 is selected and No pressed, yet the third case still expects camera
                    // "0" among the saved rights.
                    Click(dialog, Dlg::IDC_CAMERAS_NO);
                }
                dialog.SendMessage(WM_COMMAND, IDOK);
            });
            Select(users, CUsersDlg::IDC_USERS,
                   {RowOf(users, "Duty Operator"), RowOf(users, "Una Low")});
            Click(users, CUsersDlg::IDC_SECURITY);
        });
        // Several users start from No everywhere.
        ASSERT_EQ(startRows.size(), 25u);
        for (const std::string& row : startRows) {
            // Compares from the last tab on, which is the answer column whatever name stands
            // before it.
            EXPECT_EQ(row.substr(row.rfind('\t')), "\tNo") << row;
        }
        if (c.maps == Keys{"Yard"}) {
            EXPECT_EQ(startRows[24], "Yard\tNo");
        }
        EXPECT_FALSE(checkedAtStart);
        // The list has 18 rows, numbered 0 to 17, because "Program Button" is not among them but
        // has a check box of its own.
        ASSERT_EQ(privilegeRows.size(), 18u);
        EXPECT_EQ(privilegeRows[17], "View Button\tNo");
        auto reread = Reload();
        for (const char* key : {"Duty Operator", "Una Low"}) {
            SCOPED_TRACE(key);
            const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get(key));
            ASSERT_NE(saved, nullptr);
            EXPECT_EQ(saved->m_Word1, 1);
            EXPECT_EQ(KeysOf(saved->m_Rights), c.rights);
            EXPECT_EQ(KeysOf(saved->m_Cameras), c.cameras);
            EXPECT_EQ(KeysOf(saved->m_Monitors), c.monitors);
            // With "Program Button" the maps are checked by number alone: all 25 must be there, as
            // many as the site has.
            if (c.programButton) {
                EXPECT_EQ(saved->m_Maps.GetCount(), 25);
            } else {
                EXPECT_EQ(KeysOf(saved->m_Maps), c.maps);
            }
        }
        EXPECT_EQ(prompts.Texts().back(), "Security Level Will Be Saved");
    }
}

TEST_F(UsersDlg, OneUsersSecurityLevelStartsFromTheRecord) {
    // The record counts levels from 1 and the dialog from 0, so 3 and 2 here are expected as 2 and
    // 1 in the dialog's members below.
    oper->m_Word1 = 3;
    oper->m_Word2 = 2;
    oper->m_Rights.SetAt("Program Button", "17");
    oper->m_Rights.SetAt("Macro", "Macro");
    oper->m_Cameras.SetAt("1", "1");
    oper->m_Maps.SetAt("Yard", "Yard");
    // Monitor plans are no site maps, whatever else their names hold.
    AddMap("monitormap 2");
    AddMap("old monitormap");
    // Opened directly, without the users dialog around it. The key that names the user and the
    // caption must be set before DoModal, and the outcome is read from the dialog's members
    // afterwards.
    CSecurityLevelDlg dialog(services, SecurityOpener::EditUser);
    dialog.m_strUserKey = "Duty Operator";
    dialog.m_strCaption = "Editing User: oper";
    Keys cameras;
    Keys maps;
    Keys privileges;
    bool checked = false;
    prompts.AnswerModal([&](CDialog& shown) {
        cameras = Rows(shown, Dlg::IDC_CAMERAS);
        maps = Rows(shown, Dlg::IDC_MAPS);
        privileges = Rows(shown, Dlg::IDC_PRIVILEGES);
        checked = shown.IsDlgButtonChecked(Dlg::IDC_PROGRAM_BUTTON) != 0;
        // The user dialogs ask nothing here: their own OK saves.
        shown.SendMessage(WM_COMMAND, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(prompts.Texts().empty());
    // The middle column is for the camera's title and stays empty here, as this site has no
    // cameras placed on its maps; the rows come from the number of cameras alone.
    EXPECT_EQ(cameras, (Keys{"0\t\tNo", "1\t\tYes", "2\t\tNo", "3\t\tNo"}));
    EXPECT_EQ(maps, (Keys{"Lobby\tNo", "Yard\tYes"}));
    EXPECT_EQ(privileges[6], "Macro\tYes");
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialog.m_nSecurityLevel, 2);
    EXPECT_EQ(dialog.m_nShuntLevel, 1);
    EXPECT_EQ(KeysOf(dialog.m_PrivilegeRights), (Keys{"Macro", "Program Button"}));
    std::string value;
    EXPECT_TRUE(dialog.m_PrivilegeRights.Lookup("Macro", value));
    // The record was given "Macro" with the value "Macro", but the dialog returns "6", its row in
    // the list above. What marks a right as held is the key; the value may change when a user is
    // edited.
    EXPECT_EQ(value, "6");
}

// Long lists scroll, and still every row shows its answer whole beside the scroll bar, with no
// sideways scroll bar: the longest names and titles the console keeps, on a site of many
// cameras, monitors and maps.
TEST_F(UsersDlg, EveryRowOfTheSecurityLevelsShowsItsAnswer) {
    services.cameras = 40;
    services.monitors = 30;
    // Each camera site is filed under its number, 0 to 39, which gives every row of the camera
    // list a title to show.
    for (uint16_t n = 0; n < 40; ++n) {
        // A title of 13 characters, the most a camera keeps.
        doc.m_Cameras.SetAt(n, new CFixedCmraSite(CPoint(10, 10), "Fixed Camera", 1, n, "Lobby",
                                                  "Gate", "LOADING BAY W", 0, 0,
                                                  CFixedCmraSite::kTypeTag));
    }
    for (int n = 0; n < 30; ++n) {
        // A map name of 16 characters, the most a map keeps.
        AddMap(mor::Format("Warehouse West%02d", n));
    }
    CSecurityLevelDlg dialog(services, SecurityOpener::EditUser);
    dialog.m_strUserKey = "Duty Operator";
    // The checks are inside the handler, so without this flag the test would pass if the dialog
    // had not opened at all.
    bool shown = false;
    prompts.AnswerModal([&](CDialog& security) {
        shown = true;
        mor::afx::test::Pump();
        for (UINT id : {Dlg::IDC_PRIVILEGES, Dlg::IDC_CAMERAS, Dlg::IDC_MONITORS, Dlg::IDC_MAPS}) {
            SCOPED_TRACE(id);
            const CWnd* list = security.GetDlgItem(static_cast<int>(id));
            ASSERT_NE(list, nullptr);
            // The helper returns a text about rows whose end is cut off, and empty text means none
            // are; a failure therefore prints what is hidden.
            EXPECT_EQ(mor::afx::test::HiddenRowEnds(*list), "");
        }
        EXPECT_TRUE(security.SaveScreenshot(
            (std::filesystem::path(MOR_TEST_OUTPUT_DIR) / "security-long-lists.png").string()));
        security.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(shown);
}

// Kept beside the test program for people to look at.
TEST_F(UsersDlg, ScreenshotsOfTheUnlockedListAndTheSecurityLevels) {
    const std::filesystem::path out(MOR_TEST_OUTPUT_DIR);
    RunUnlocked([&](CDialog& users) {
        mor::afx::test::Pump();
        // Pictures are saved to the temporary folder first and copied out once both dialogs have
        // closed. A missing picture stops the loop below before its copy, so an older one is not
        // replaced by nothing.
        EXPECT_TRUE(users.SaveScreenshot((folder / "users.png").string()));
        prompts.AnswerModal([&](CDialog& dialog) {
            mor::afx::test::Pump();
            EXPECT_TRUE(dialog.SaveScreenshot((folder / "security.png").string()));
            dialog.EndDialog(IDCANCEL);
        });
        Select(users, CUsersDlg::IDC_USERS, {RowOf(users, "Duty Operator")});
        Click(users, CUsersDlg::IDC_SECURITY);
    });
    for (const char* name : {"users.png", "security.png"}) {
        ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
        EXPECT_GT(std::filesystem::file_size(folder / name), 0u);
        // Without overwriting, copy_file would fail from the second run on, when the pictures of
        // the run before are already there.
        std::filesystem::copy_file(folder / name, out / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

} // namespace

namespace {

// An administrator without "Program Button" sees only his maps; the users' rights still cover
// the whole site.
TEST_F(UsersDlg, RightsHiddenFromTheAdministratorSurviveAnEdit) {
    admin->m_Maps.SetAt("Lobby", "Lobby");
    oper->m_Maps.SetAt("Yard", "Yard");
    oper->m_Maps.SetAt("Gone", "Gone"); // a map deleted long ago
    doc.m_strDataFile = (folder / "kor.2nd").string();
    doc.m_str3rdFile = (folder / "kor.3rd").string();
    doc.m_nSaveMode = CLocatorDoc::SaveAll;
    // The whole site is written out first, with both maps, so that the login below has files to
    // read and finds Yard in them.
    ASSERT_TRUE(doc.OnSaveDocument(doc.m_strDataFile));
    doc.m_strUserName = "adm";
    // The current user is set before the files are opened, because the maps loaded depend on his
    // rights. The administrator holds Lobby alone, so Yard is left out of m_Plans.
    doc.m_pCurrentUser = doc.FindUser("adm");
    ASSERT_TRUE(doc.OpenUserDataFiles(true));
    ASSERT_EQ(doc.m_Plans.Get("Yard"), nullptr) << "the login hides the map";
    // The login has set the document's current user anew, and the dialogs must run as that record
    // and not as the one from SetUp.
    services.currentUser = doc.m_pCurrentUser;

    Keys mapRows;
    Keys securityMapRows;
    prompts.AnswerMessageBox(IDYES);
    RunUnlocked([&](CDialog& users) {
        prompts.AnswerModal([&](CDialog& dialog) {
            mapRows = Rows(dialog, CUserRecordDlg::IDC_MAPS);
            // Dialogs are three deep here: users, edit, security. Each answer is queued inside the
            // handler of the dialog above it, before the click that opens the next.
            prompts.AnswerModal([&](CDialog& security) {
                securityMapRows = Rows(security, Dlg::IDC_MAPS);
                // Cancelled, so the security dialog serves only to be looked at and the edit
                // dialog goes on with the rights it already had.
                security.EndDialog(IDCANCEL);
            });
            Click(dialog, CUserRecordDlg::IDC_SECURITY);
            EnterAt(dialog, IDOK);
        });
        Select(users, CUsersDlg::IDC_USERS, {RowOf(users, "Duty Operator")});
        Click(users, CUsersDlg::IDC_EDIT);
    });
    EXPECT_EQ(mapRows, Keys{"Yard"});
    // Yard is listed with its Yes although the administrator's own document does not hold that
    // map, so the list must come from the whole site and not from m_Plans.
    EXPECT_EQ(securityMapRows, (Keys{"Lobby\tNo", "Yard\tYes"}));
    auto reread = Reload();
    const auto* saved = dynamic_cast<const CUserSetup*>(reread->m_Users.Get("Duty Operator"));
    ASSERT_NE(saved, nullptr);
    // Yard survives an edit by somebody who cannot see it, while "Gone", which names no map of the
    // site, is dropped from the record when it is saved.
    EXPECT_EQ(KeysOf(saved->m_Maps), Keys{"Yard"});
}

} // namespace
