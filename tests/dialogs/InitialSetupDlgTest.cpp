// The initial setup played by an administrator: what a stored record shows, what OK stores
// (high bytes kept or reset), a first setup, Enter in a list, and the data files afterwards:
// the non-iconic file holds the record, the other two are byte for byte as they were.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/dialogs/setup/CInitialSetupDlg.h"
#include "console/document/CLocatorDoc.h"
#include "console/site/CInitSetup.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

using mor::afx::ScriptedPrompts;
using Dlg = CInitialSetupDlg;

namespace {

using Words = std::array<uint16_t, 8>;

// Opened in binary mode so that line ends are not translated and the comparison is byte for byte.
// A file that cannot be opened gives an empty string, which callers must tell apart from real
// content themselves.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A list without a selection gives "(none)", so it shows up as a plain mismatch in a comparison
// instead of asking the combo box for text at index -1.
std::string Chosen(const CDialog& dialog, UINT id) {
    const auto* combo = dialog.GetDlgItem<CComboBox>(static_cast<int>(id));
    const int index = combo->GetCurSel();
    return index < 0 ? "(none)" : combo->GetLBText(index);
}

// Enter reaches a dialog as IDOK whichever control has the focus, so the focus is set first. The
// dialog tells the cases apart by it: with OK focused it goes on to save, with a list focused it
// does nothing.
void EnterAt(CDialog& dialog, UINT id) {
    dialog.GetDlgItem(static_cast<int>(id))->SetFocus();
    dialog.SendMessage(WM_COMMAND, IDOK);
}

// A test puts a record in the document with AddRecord or goes without one, writes the files with
// SaveAll where it compares them later, plays the dialog with Run, and looks at the result through
// Reloaded, which reads the disk and not the document under test.
class InitialSetupDlg : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strUserFile = (folder / "kor.1st").string();
        doc.m_strDataFile = (folder / "kor.2nd").string();
        doc.m_str3rdFile = (folder / "kor.3rd").string();
        services.document = &doc;
    }

    // The two timeouts end up in m_Word1 and m_Word2 and the fixed 58 in m_Word3. The tests check
    // that 58 to see that a value the script does not touch survives a save.
    void AddRecord(const Words& words, uint16_t logout, uint16_t idCheck) {
        auto* record = new CInitSetup(CPoint(0, 0), "", logout, idCheck, "", "", "", 58, 0,
                                      CInitSetup::kTypeTag);
        record->m_Words = words;
        // The map holds plain pointers, so a record from an earlier case is freed before its entry
        // is overwritten. The first time there is none, and deleting null does nothing.
        delete doc.m_Keypads.Get(Dlg::kRecordKey);
        doc.m_Keypads.SetAt(Dlg::kRecordKey, record);
    }
    // The three files as a start-up would find them.
    void SaveAll() {
        // In this mode the one save call below writes the user file and the non-iconic file along
        // with the data file whose path it is given.
        doc.m_nSaveMode = CLocatorDoc::SaveAll;
        ASSERT_TRUE(doc.OnSaveDocument(doc.m_strDataFile));
        userBytes = Bytes(doc.m_strUserFile);
        iconicBytes = Bytes(doc.m_strDataFile);
        // Two empty strings would compare equal later and hide a file that was never written, so
        // both must have content now.
        ASSERT_FALSE(userBytes.empty());
        ASSERT_FALSE(iconicBytes.empty());
    }
    int Run(const std::function<void(CDialog&)>& script) {
        // The script is queued ahead of DoModal, which does not return until the dialog has ended.
        prompts.AnswerModal(script);
        CInitialSetupDlg dialog(services);
        return dialog.DoModal();
    }
    // Reads only the non-iconic file into a fresh document. The returned record belongs to
    // `reread`, so it is valid until the next call replaces that document. Null means there is no
    // record, or an object of another type under the key.
    const CInitSetup* Reloaded() {
        reread = std::make_unique<CLocatorDoc>();
        reread->m_str3rdFile = doc.m_str3rdFile;
        EXPECT_TRUE(reread->ReadNonIconicFile());
        return dynamic_cast<const CInitSetup*>(reread->m_Keypads.Get(Dlg::kRecordKey));
    }

    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    ScriptedPrompts prompts;
    // What SaveAll found in the user file and the data file, for comparison after the dialog has
    // stored its record.
    std::string userBytes;
    std::string iconicBytes;
    std::unique_ptr<CLocatorDoc> reread;
};

// Opens a stored record, presses OK without changing anything, and checks both what was shown and
// what came back from the file. Differences between the two word pairs of a case are thus the
// dialog's own corrections.
TEST_F(InitialSetupDlg, AStoredRecordShowsAndIsStoredBackByItsRules) {
    struct Case {
        const char* name;
        uint16_t word4;
        uint16_t word5;
        std::string port;
        bool baud9600;
        uint16_t storedWord4;
        uint16_t storedWord5;
    };
    // Both words are split into a high and a low byte. In 0x0C02 the low byte 2 picks the third
    // port, COM 3, and the high byte 12 is not below 10, so 0x0602 is stored. In 0xC001 the high
    // byte is 192, so it becomes 5 and 0x0501 is stored. The low byte of word 5 is the baud
    // choice: 1 checks 9600, 0 does not.
    const Case cases[] = {
        {"port byte 1 is COM 2", 0x0601, 0x0501, "COM 2", true, 0x0601, 0x0501},
        {"a port byte past the list shows COM 2", 0x0605, 0x0501, "COM 2", true, 0x0601, 0x0501},
        {"a high byte of word 5 below 192 is kept", 0x0600, 0x0601, "COM 1", true, 0x0600, 0x0601},
        {"a high byte of word 5 from 192 becomes 5", 0x0600, 0xC001, "COM 1", true, 0x0600, 0x0501},
        {"a high byte of word 4 from 10 becomes 6", 0x0C02, 0x0500, "COM 3", false, 0x0602, 0x0500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two words are 0, which must show as PAL and as the switcher's time.
        AddRecord({15, 99, 3, 200, c.word4, c.word5, 0, 0}, 2, 4);
        SaveAll();
        std::string port;
        // Filled inside the script and compared after Run, since the controls exist only while the
        // dialog is open.
        std::array<std::string, 6> lists;
        bool baud9600 = false;
        bool pal = false;
        bool switcherTime = false;
        prompts.AnswerMessageBox(IDYES);
        const int result = Run([&](CDialog& dialog) {
            port = Chosen(dialog, Dlg::IDC_PORT);
            lists = {Chosen(dialog, Dlg::IDC_MONITOR_ADDRESS),
                     Chosen(dialog, Dlg::IDC_SITE_ADDRESS),
                     Chosen(dialog, Dlg::IDC_KEYPADS),
                     Chosen(dialog, Dlg::IDC_ALARM_ADDRESS),
                     Chosen(dialog, Dlg::IDC_LOGOUT_TIMEOUT),
                     Chosen(dialog, Dlg::IDC_PASSWORD_TIMEOUT)};
            baud9600 = dialog.IsDlgButtonChecked(Dlg::IDC_BAUD_9600) != 0;
            pal = dialog.IsDlgButtonChecked(Dlg::IDC_PAL) != 0;
            switcherTime = dialog.IsDlgButtonChecked(Dlg::IDC_TIME_SWITCHER) != 0;
            EnterAt(dialog, IDOK);
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(port, c.port);
        // Monitor address and keypads are stored one lower than shown: 15 shows as 16 and 3 as 4.
        // Site and alarm address are stored as shown, 99 and 200. The timeouts are stored as list
        // positions: 2 shows as 30 and 4 as 120.
        EXPECT_EQ(lists, (std::array<std::string, 6>{"16", "99", "4", "200", "30", "120"}));
        EXPECT_EQ(baud9600, c.baud9600);
        EXPECT_TRUE(pal);
        EXPECT_TRUE(switcherTime);
        const CInitSetup* saved = Reloaded();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->m_Words, (Words{15, 99, 3, 200, c.storedWord4, c.storedWord5, 0, 0}));
        EXPECT_EQ(saved->m_Word1, 2);
        EXPECT_EQ(saved->m_Word2, 4);
        EXPECT_EQ(saved->m_Word3, 58);
        // Only the non-iconic file was written.
        EXPECT_EQ(Bytes(doc.m_strUserFile), userBytes);
        EXPECT_EQ(Bytes(doc.m_strDataFile), iconicBytes);
    }
    // The count runs over the whole loop: one setup applied for each of the five cases.
    EXPECT_EQ(services.setupsApplied, 5);
}

// Starts with no record in the document, so the dialog has to fill its lists from defaults and
// create the record on OK. On the way it tries Enter in a list, a change of port, a No and at last
// a Yes.
TEST_F(InitialSetupDlg, AFirstSetupShowsTheDefaultsAndCreatesTheRecord) {
    // Saved without a record, so that the non-iconic file exists and its bytes can show that No
    // wrote nothing.
    SaveAll();
    const std::string before3rd = Bytes(doc.m_str3rdFile);
    std::array<std::string, 7> lists;
    std::array<bool, 3> checks{};
    bool okEnabled = false;
    // The first OK is answered with No, the second with Yes.
    prompts.AnswerMessageBox(IDNO);
    prompts.AnswerMessageBox(IDYES);
    const int result = Run([&](CDialog& dialog) {
        lists = {Chosen(dialog, Dlg::IDC_SITE_ADDRESS),
                 Chosen(dialog, Dlg::IDC_MONITOR_ADDRESS),
                 Chosen(dialog, Dlg::IDC_KEYPADS),
                 Chosen(dialog, Dlg::IDC_ALARM_ADDRESS),
                 Chosen(dialog, Dlg::IDC_PORT),
                 Chosen(dialog, Dlg::IDC_LOGOUT_TIMEOUT),
                 Chosen(dialog, Dlg::IDC_PASSWORD_TIMEOUT)};
        checks = {dialog.IsDlgButtonChecked(Dlg::IDC_BAUD_9600) != 0,
                  dialog.IsDlgButtonChecked(Dlg::IDC_NTSC) != 0,
                  dialog.IsDlgButtonChecked(Dlg::IDC_TIME_COMPUTER) != 0};
        okEnabled = dialog.GetDlgItem(IDOK)->IsWindowEnabled();
        // Enter in a list saves nothing and asks nothing.
        EnterAt(dialog, Dlg::IDC_SITE_ADDRESS);
        EXPECT_TRUE(prompts.Texts().empty());
        // A choice of port is told to wait for the next start.
        dialog.GetDlgItem<CComboBox>(Dlg::IDC_PORT)->SetCurSel(2);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_PORT, CBN_SELCHANGE), 0);
        // No keeps the dialog open with nothing stored.
        EnterAt(dialog, IDOK);
        EXPECT_FALSE(dialog.IsModalEnded());
        EXPECT_EQ(doc.m_Keypads.Get(Dlg::kRecordKey), nullptr);
        EXPECT_EQ(Bytes(doc.m_str3rdFile), before3rd);
        EnterAt(dialog, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(lists,
              (std::array<std::string, 7>{"511", "64", "64", "511", "COM 1", "None", "None"}));
    EXPECT_EQ(checks, (std::array<bool, 3>{true, true, true}));
    EXPECT_TRUE(okEnabled);
    // The notice about the port comes first, at the moment of the choice; the question about
    // saving comes once for each OK. Enter in the list adds no text.
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"To Activate New Comm Port Korvane Must be Restarted",
                                        "Current Computer Settings Will Be Saved",
                                        "Current Computer Settings Will Be Saved"}));
    const CInitSetup* saved = Reloaded();
    ASSERT_NE(saved, nullptr);
    // The words start with the monitor address, while the list above starts with the site address.
    // Monitor address and keypads of 64 are stored as 63, the two addresses of 511 unchanged. The
    // last two words are 1 for NTSC and for the computer's time.
    EXPECT_EQ(saved->m_Words, (Words{63, 511, 63, 511, 0x0602, 0x0501, 1, 1}));
    EXPECT_EQ(saved->m_Word1, 0);
    EXPECT_EQ(saved->m_Word2, 0);
    EXPECT_EQ(saved->m_wExtra, 0);
    EXPECT_EQ(services.setupsApplied, 1);
    EXPECT_EQ(services.standardsSwitched, std::vector<int>{1}) << "the live video in NTSC";
    EXPECT_EQ(Bytes(doc.m_strUserFile), userBytes);
    EXPECT_EQ(Bytes(doc.m_strDataFile), iconicBytes);
}

} // namespace

namespace {

// A failed save has to leave no trace: the record in memory keeps its old words, the setup is not
// applied, the live video is not switched, and the dialog stays open.
TEST_F(InitialSetupDlg, ASaveTheFileRefusesLeavesTheRecordAsItWas) {
    AddRecord({15, 99, 3, 200, 0x0601, 0x0501, 1, 1}, 2, 4);
    // A non-iconic file that cannot be written: its folder is gone.
    doc.m_str3rdFile = (folder / "gone" / "kor.3rd").string();
    prompts.AnswerMessageBox(IDYES);
    bool open = false;
    Run([&](CDialog& dialog) {
        // Changes the site address and the video standard, so a record that had been only partly
        // put back would differ from the one expected below.
        dialog.GetDlgItem<CComboBox>(Dlg::IDC_SITE_ADDRESS)->SetCurSel(7);
        dialog.CheckDlgButton(Dlg::IDC_NTSC, BST_UNCHECKED);
        dialog.CheckDlgButton(Dlg::IDC_PAL, BST_CHECKED);
        EnterAt(dialog, IDOK);
        open = !dialog.IsModalEnded();
        // The dialog is still open after the failed save, and DoModal would not return unless the
        // script ended it.
        dialog.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(open);
    EXPECT_GE(prompts.Texts().size(), 2u) << "the question, then why the save failed";
    const auto* record = dynamic_cast<const CInitSetup*>(doc.m_Keypads.Get(Dlg::kRecordKey));
    ASSERT_NE(record, nullptr);
    // The 99 and the first of the two closing ones are the values the script changed on screen;
    // they must be the old ones here.
    EXPECT_EQ(record->m_Words, (Words{15, 99, 3, 200, 0x0601, 0x0501, 1, 1}));
    EXPECT_EQ(services.setupsApplied, 0);
    EXPECT_TRUE(services.standardsSwitched.empty());
}

// OK restarts the live video in the standard chosen.
TEST_F(InitialSetupDlg, OkRestartsTheLiveVideoInTheChosenStandard) {
    // The record starts in NTSC and the first case chooses PAL, so that case has a real change to
    // carry through.
    AddRecord({15, 99, 3, 200, 0x0601, 0x0501, 1, 1}, 2, 4);
    const std::pair<UINT, int> cases[] = {{Dlg::IDC_PAL, 0}, {Dlg::IDC_NTSC, 1}};
    for (const auto& [choice, ntsc] : cases) {
        SCOPED_TRACE(ntsc);
        // The fake collects the switches, so the list is emptied to see those of one case alone.
        services.standardsSwitched.clear();
        prompts.AnswerMessageBox(IDYES);
        Run([&](CDialog& dialog) {
            // CheckDlgButton changes only the button it names, so both are set, and exactly one of
            // the pair ends up checked.
            dialog.CheckDlgButton(Dlg::IDC_NTSC, choice == Dlg::IDC_NTSC);
            dialog.CheckDlgButton(Dlg::IDC_PAL, choice == Dlg::IDC_PAL);
            EnterAt(dialog, IDOK);
            // If OK did not end the dialog, this does, so the case fails on the missing switch
            // instead of waiting in DoModal.
            if (!dialog.IsModalEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
        });
        EXPECT_EQ(services.standardsSwitched, std::vector<int>{ntsc});
    }
}

} // namespace
