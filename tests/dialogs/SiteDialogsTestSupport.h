#pragma once
// A site for the site setup dialogs: a new document whose .2nd file lies in a temp folder, the
// application faked, and the operator played by ScriptedPrompts. Reload reads the saved file
// into a second document, as the next start would.

#include "afx/AfxTestSupport.h"
#include "support/FakeConsoleServices.h"
#include "win/ScopedTempDir.h"

#include "console/document/CLocatorDoc.h"
#include "console/site/CPlan.h"
#include "platform/afx/ComboBox.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SiteDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mor::afx::test::EnsureQtApp();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_strDataFile = (folder / "kor.2nd").string();
        services.document = &doc;
    }

    // The map "Ground Floor", whose sites the document shows.
    CPlan* AddGroundFloor() {
        auto* ground = new CPlan(CPoint(0, 0), "ground.bmp", 0, 0);
        ground->m_String2 = "Ground Floor";
        doc.m_Plans.SetAt("Ground Floor", ground);
        doc.m_pCurrentList = &ground->m_SiteList;
        return ground;
    }

    std::unique_ptr<CLocatorDoc> Reload() {
        auto copy = std::make_unique<CLocatorDoc>();
        EXPECT_TRUE(copy->OnNewDocument());
        copy->m_strDataFile = doc.m_strDataFile;
        EXPECT_TRUE(copy->ReadIconicFile(copy->m_strDataFile));
        return copy;
    }

    // A person's choice in a combo box: the selection, then its notifications.
    static void Choose(CDialog& dialog, UINT id, int position) {
        dialog.GetDlgItem<CComboBox>(id)->SetCurSel(position);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), 0);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELENDOK), 0);
    }
    static void Click(CDialog& dialog, UINT id) {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    static void SetCheck(CDialog& dialog, UINT id, bool checked) {
        dialog.CheckDlgButton(static_cast<int>(id), checked ? BST_CHECKED : BST_UNCHECKED);
        Click(dialog, id);
    }
    static std::vector<std::string> Entries(CDialog& dialog, UINT id) {
        std::vector<std::string> entries;
        auto* combo = dialog.GetDlgItem<CComboBox>(id);
        for (int i = 0; i < combo->GetCount(); ++i) {
            entries.push_back(combo->GetLBText(i));
        }
        return entries;
    }
    static std::string Shown(CDialog& dialog, UINT id) {
        auto* combo = dialog.GetDlgItem<CComboBox>(id);
        const int selected = combo->GetCurSel();
        return selected < 0 ? std::string() : combo->GetLBText(selected);
    }

    ScopedTempDir folder;
    CLocatorDoc doc;
    FakeConsoleServices services;
    mor::afx::ScriptedPrompts prompts;
};
