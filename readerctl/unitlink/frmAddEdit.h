#pragma once
// The entry window of the address book: a description, an address or telephone number and a
// password of 3 or 4 digits 1-9, for a new entry or the one selected in the list window. What
// OK accepts goes into the book and the list window's lists at once.

#include "platform/vb/VbForm.h"

#include <cstdint>
#include <string>
#include <vector>

class CListBox;

namespace mor::readerctl {

class clsRegistryDataEntry;

// The list window's lists: the visible lines and, parallel to them, the descriptions, the
// addresses and the plain passwords.
struct AddressBookLists {
    CListBox* List1 = nullptr;
    std::vector<std::string> List2;
    std::vector<std::string> List3;
    std::vector<std::string> List4;
};

class frmAddEdit : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kMostTextChars = 25;
    static constexpr int kMostPasswordChars = 4;

    frmAddEdit();

    void InitializeFormVariables(clsRegistryDataEntry& store, AddressBookLists& lists);
    // -1 edits the selected entry, 0 adds one; set before the window loads.
    int16_t EditMode = 0;

    // A password the units take: empty, or 3 or 4 digits from 1 to 9.
    static bool PasswordAccepted(const std::string& password);

    // The three texts and the type, as the operator sets them.
    void SetTexts(const std::string& description, const std::string& address,
                  const std::string& password);
    std::string Text(const char* name) const;
    // 0 "Ethernet", 1 "POTS".
    void SelectType(int type);
    int SelectedType() const;
    std::string AddressCaption() const;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void optCom_Click(int index);

    clsRegistryDataEntry* m_store = nullptr;
    AddressBookLists* m_lists = nullptr;
};

} // namespace mor::readerctl
