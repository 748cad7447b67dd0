#pragma once
// The wizard's second page (template 1755): one row per multiplexer function, the text its
// menu shows typed into the row's label.

#include "platform/afx/PropertyPage.h"

#include <cstdint>
#include <optional>
#include <string>

class CUnivMuxSheet;

class CUnivMuxMenuPage : public CPropertyPage {
public:
    static constexpr UINT IDD = 1755;
    enum : UINT { IDC_MENU_LIST = 1128 };

    static const DialogTemplate& Template();

    explicit CUnivMuxMenuPage(CUnivMuxSheet& sheet);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

    // A row per function, in id order: the entry's text, the function's name; the id as data.
    void FillMenuList();
    // The multiplexer's entry for the function takes the text, or a new entry is made for it.
    void UpdateMenuItem(int row, const std::string& text, UINT functionId);
    // The code a new entry of the function carries: the two characters after "(" in its name,
    // read as a decimal number up to the first that is not a digit; none when the name has no
    // "(" with two characters after it.
    static std::optional<uint16_t> FunctionCode(const std::string& name);

    bool m_bTouched = false;

private:
    void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);

    CUnivMuxSheet& m_sheet;
};
