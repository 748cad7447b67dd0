#pragma once
// A site's users folder under a drive root of a temporary folder ("c:\site\users", with the
// stills under "c:\site\capture"), a document whose users a test adds, and a fake of the
// application that shows it.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CUserSetup.h"
#include "platform/afx/Button.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/ListBox.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The lines list `id` of a dialog shows.
inline std::vector<std::string> ListLines(CDialog& dialog, UINT id) {
    std::vector<std::string> lines;
    auto* list = dialog.GetDlgItem<CListBox>(id);
    for (int i = 0; list && i < list->GetCount(); ++i) {
        lines.push_back(list->GetText(i));
    }
    return lines;
}

// Selects `line` of list `id` (none when empty) as a person would: the list tells the dialog.
inline void SelectLine(CDialog& dialog, UINT id, const std::string& line) {
    auto* list = dialog.GetDlgItem<CListBox>(id);
    ASSERT_NE(list, nullptr);
    list->SetCurSel(line.empty() ? -1 : list->FindStringExact(-1, line));
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), 0);
}

inline void ClickButton(CDialog& dialog, UINT id) {
    auto* button = dialog.GetDlgItem<CButton>(id);
    ASSERT_NE(button, nullptr);
    button->Click();
}

class UsersTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ::setenv("MOR_DRIVE_ROOT", (folder / "drives").c_str(), 1);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strUserLogFolder = "c:\\site\\users";
        services.document = &doc;
    }
    void TearDown() override { ::unsetenv("MOR_DRIVE_ROOT"); }

    CUserSetup* AddUser(const std::string& login, const std::string& fullName) {
        auto* user = new CUserSetup(CPoint(0, 0), login, 1, 1, fullName, "pw", "", 0, 0,
                                    CUserSetup::kTypeTag);
        doc.m_Users.SetAt(fullName, user);
        return user;
    }

    // The native path of "c:\site\<relative>" (relative with '/').
    std::filesystem::path Native(const std::string& relative) const {
        return folder / "drives" / "c" / "site" / relative;
    }

    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = Native(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    mor::afx::ScriptedPrompts prompts;
};
