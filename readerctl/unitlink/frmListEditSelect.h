#pragma once
// The address book's list window: one line per entry (description and address in columns of a
// monospaced font), Connect and Cancel; with "Edit List" checked also Add, Edit, Remove, Copy and
// the File menu (open and save list files). Edits change the book at once; Connect saves it.

#include "platform/afx/GdiObjects.h"
#include "platform/afx/ListBox.h"
#include "platform/vb/VbForm.h"
#include "platform/vb/VbMenu.h"
#include "readerctl/unitlink/frmAddEdit.h"

#include <memory>
#include <string>

namespace mor::readerctl {

class clsRegistryDataEntry;
class clsEthernet;

class frmListEditSelect : public vb::VbForm {
public:
    static const vb::VbFormTemplate kTemplate;
    static constexpr int kMostLines = 500;
    static constexpr int kDescriptionColumn = 26;
    static constexpr int kAddressColumn = 16;

    frmListEditSelect();
    ~frmListEditSelect() override;

    // A list line: the description in a column of 26 characters, the address in one of 16. A
    // longer description is cut to leave a blank before the address; a longer address is cut.
    static std::string ListLine(const std::string& description, const std::string& address);

    void InitializeFormVariables(clsRegistryDataEntry& store);
    // The folder the file dialog starts in.
    std::string StartFolder;

    CListBox& List1() { return m_list1; }
    const AddressBookLists& Lists() const { return m_lists; }
    std::vector<std::string> Lines() const;
    bool EditModeShown() const;
    // The entry window while it is shown.
    frmAddEdit* EntryWindow() { return m_entry.get(); }
    vb::VbMenuItem& FileMenu() { return m_mnuFile; }

    // What the operator's clicks run.
    void chkEdit_Click();
    void SetEditList(bool checked);
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdCopy_Click();
    void cmdRemove_Click();
    void cmdDone_Click();
    void cmdCancel_Click();
    void mnuFile_Click();
    void mnuOpen_Click();
    void mnuSave_Click();
    void mnuExit_Click();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ApplyEditState();
    void FillLists();
    void ShowEntryWindow(int16_t editMode, const clsEthernet* entry);
    std::string ListFilter() const;
    // The list file the operator picks to open or to save; "" when none.
    std::string AskListFile(bool open);

    clsRegistryDataEntry* m_store = nullptr;
    CListBox m_list1;
    CFont m_courier;
    AddressBookLists m_lists;
    std::unique_ptr<frmAddEdit> m_entry;
    vb::VbMenuItem m_mnuFile;
    // Exit leaves the book's return values as they are; the close box is Cancel.
    bool m_editShown = false;
};

} // namespace mor::readerctl
