/*
 * Runs the entry window through which an address book entry is added or changed. The caller hands
 * over the store and the lists with InitializeFormVariables and sets EditMode before loading,
 * since the load handler and cmdOK_Click both read it. OnCommand routes button clicks to the
 * handlers, and cmdOK_Click checks the texts first and writes nothing until they pass. It then
 * updates the store and the parallel lists together, so that one index keeps meaning the same
 * entry in them.
 */
#include "readerctl/unitlink/frmAddEdit.h"

#include "platform/afx/Button.h"
#include "platform/afx/Edit.h"
#include "platform/afx/ListBox.h"
#include "platform/base/Format.h"
#include "platform/vb/VbPrompts.h"
#include "readerctl/unitlink/clsRegistryDataEntry.h"
#include "readerctl/unitlink/frmListEditSelect.h"

namespace mor::readerctl {

// The handlers find these controls by name, so a rename here must be repeated there. The two
// optCom buttons share a name and are told apart by index, which is also the type value: 0
// Ethernet, 1 POTS.
const vb::VbFormTemplate frmAddEdit::kTemplate{
    .name = "frmAddEdit",
    .caption = "Add New Address",
    .width = 4200,
    .height = 2880,
    .border = vb::VbBorderStyle::FixedDialog,
    .controlBox = true,
    .minButton = false,
    .maxButton = false,
    .startUp = vb::VbStartUpPosition::CenterOwner,
    .controls =
        {
            vb::VbControlLine{.kind = vb::VbControlKind::Frame,
                              .name = "Frame1",
                              .rect = {120, 60, 2700, 660},
                              .caption = "Description"},
            vb::VbTextBoxLine("Text1", {240, 300, 2460, 315}),
            vb::VbControlLine{.kind = vb::VbControlKind::Frame,
                              .name = "Frame2",
                              .rect = {120, 780, 2700, 660},
                              .caption = "IP Address:"},
            vb::VbTextBoxLine("Text2", {240, 1020, 2460, 315}),
            vb::VbControlLine{.kind = vb::VbControlKind::Frame,
                              .name = "Frame3",
                              .rect = {120, 1500, 2700, 660},
                              .caption = "Password"},
            vb::VbTextBoxLine("Text3", {240, 1740, 1200, 315}),
            vb::VbControlLine{.kind = vb::VbControlKind::OptionButton,
                              .name = "optCom",
                              .index = 0,
                              .rect = {3000, 180, 1080, 255},
                              .caption = "Ethernet"},
            vb::VbControlLine{.kind = vb::VbControlKind::OptionButton,
                              .name = "optCom",
                              .index = 1,
                              .rect = {3000, 480, 1080, 255},
                              .caption = "POTS"},
            vb::VbControlLine{.kind = vb::VbControlKind::CommandButton,
                              .name = "cmdOK",
                              .rect = {1200, 2340, 1200, 375},
                              .caption = "OK"},
            vb::VbControlLine{.kind = vb::VbControlKind::CommandButton,
                              .name = "cmdCancel",
                              .rect = {2520, 2340, 1200, 375},
                              .caption = "Cancel"},
        },
    .defaultButton = "cmdOK",
    .cancelButton = "cmdCancel"};

frmAddEdit::frmAddEdit() : vb::VbForm(kTemplate) {
    onLoad = [this] {
        SetWindowText(EditMode == -1 ? "Edit Address" : "Add New Address");
        for (const char* name : {"Text1", "Text2"}) {
            if (auto* edit = static_cast<CEdit*>(Control(name))) {
                edit->LimitText(kMostTextChars);
            }
        }
        if (auto* password = static_cast<CEdit*>(Control("Text3"))) {
            password->LimitText(kMostPasswordChars);
            password->SetPasswordChar('*');
        }
    };
}

void frmAddEdit::InitializeFormVariables(clsRegistryDataEntry& store, AddressBookLists& lists) {
    // Only pointers are kept, so the caller's store and lists must live as long as OK can still be
    // pressed.
    m_store = &store;
    m_lists = &lists;
}

bool frmAddEdit::PasswordAccepted(const std::string& password) {
    if (password.empty()) {
        return true;
    }
    // An empty password has already passed above; "123" and "9876" pass as well, "12" is too short
    // and "1203" fails on its 0.
    if (password.size() != 3 && password.size() != 4) {
        return false;
    }
    for (char c : password) {
        if (c < '1' || c > '9') {
            return false;
        }
    }
    return true;
}

void frmAddEdit::SetTexts(const std::string& description, const std::string& address,
                          const std::string& password) {
    const std::pair<const char*, const std::string*> texts[] = {
        {"Text1", &description}, {"Text2", &address}, {"Text3", &password}};
    for (const auto& [name, text] : texts) {
        if (CWnd* edit = Control(name)) {
            edit->SetWindowText(*text);
        }
    }
}

std::string frmAddEdit::Text(const char* name) const {
    CWnd* edit = Control(name);
    return edit ? edit->GetWindowText() : std::string();
}

void frmAddEdit::SelectType(int type) {
    for (int index : {0, 1}) {
        if (auto* option = static_cast<CButton*>(Control("optCom", index))) {
            option->SetCheck(index == type ? 1 : 0);
        }
    }
    // SetCheck is not a click, so the caption of Frame2 is brought in line with the type here.
    optCom_Click(type);
}

int frmAddEdit::SelectedType() const {
    auto* ethernet = static_cast<CButton*>(Control("optCom", 0));
    // Ethernet must be found and checked to give 0; otherwise, also when the button is missing,
    // the answer is 1.
    return ethernet != nullptr && ethernet->GetCheck() == 1 ? 0 : 1;
}

std::string frmAddEdit::AddressCaption() const {
    CWnd* frame = Control("Frame2");
    return frame ? frame->GetWindowText() : std::string();
}

void frmAddEdit::optCom_Click(int index) {
    if (CWnd* frame = Control("Frame2")) {
        frame->SetWindowText(index == 1 ? "Phone number:" : "IP Address:");
    }
}

void frmAddEdit::cmdOK_Click() {
    const std::string password = TrimSpaces(Text("Text3"));
    // The test sees the untrimmed text, so a blank in it refuses the password; one that passes has
    // nothing to trim and is stored as typed.
    if (!PasswordAccepted(Text("Text3"))) {
        vb::MsgBox("Only numeric characters 1 through 9 are allowed as password characters.",
                   vb::vbOKOnly | vb::vbExclamation, "Message");
        // Both refusals return without unloading, which leaves the window open with the texts as
        // typed.
        return;
    }
    const std::string description = TrimSpaces(Text("Text1"));
    const std::string address = TrimSpaces(Text("Text2"));
    // A double quote would end the text early in an exported list file.
    if (std::string refused = clsRegistryDataEntry::RefusedTextMessage(description, address);
        !refused.empty()) {
        vb::MsgBox(refused, vb::vbOKOnly | vb::vbExclamation, "Message");
        return;
    }
    if (m_store == nullptr || m_lists == nullptr || m_lists->List1 == nullptr) {
        Unload();
        return;
    }
    const uint8_t type = SelectedType() == 0 ? 0 : 1;
    CListBox& list1 = *m_lists->List1;
    const std::string line = frmListEditSelect::ListLine(description, address);
    if (EditMode == -1) {
        const int index = list1.GetCurSel();
        clsEthernet* entry = m_store->EthernetData(int16_t(index));
        // GetCurSel gives a negative index when no line is selected. The size of List2 stands for
        // List3 and List4 as well, so the three must keep equal lengths.
        if (index >= 0 && entry != nullptr && size_t(index) < m_lists->List2.size()) {
            m_lists->List2[size_t(index)] = description;
            m_lists->List3[size_t(index)] = address;
            m_lists->List4[size_t(index)] = password;
            // A list box has no call to change a line's text, so the line is deleted and put back
            // at the same index. Deleting it drops the selection, which is then set again.
            list1.DeleteString(UINT(index));
            list1.InsertString(index, line);
            list1.SetCurSel(index);
            entry->ComType = type;
            entry->Descript = description;
            entry->DataStr = address;
            entry->Password = password;
        }
    } else if (m_store->AddData(type, description, address, password)) {
        // Reached only when AddData returned true, so otherwise the lists stay as they were. The
        // vectors grow at the end, which matches List1 only while its new line lands last too,
        // that is, while the list box is unsorted.
        m_lists->List2.push_back(description);
        m_lists->List3.push_back(address);
        m_lists->List4.push_back(password);
        list1.SetCurSel(list1.AddString(line));
    }
    Unload();
}

void frmAddEdit::cmdCancel_Click() {
    Unload();
}

BOOL frmAddEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
    // BN_CLICKED is 0, the same high word a menu command has, so the id match below decides
    // whether the click belongs to this window's buttons.
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        auto is = [&](const char* name, int index = -1) {
            CWnd* control = Control(name, index);
            return control != nullptr && UINT(control->GetDlgCtrlID()) == id;
        };
        if (is("cmdOK")) {
            cmdOK_Click();
            return TRUE;
        }
        if (is("cmdCancel")) {
            cmdCancel_Click();
            return TRUE;
        }
        for (int index : {0, 1}) {
            if (is("optCom", index)) {
                optCom_Click(index);
                return TRUE;
            }
        }
    }
    return vb::VbForm::OnCommand(wParam, lParam);
}

} // namespace mor::readerctl
