/*
 * Replaces a combo line by deleting and reinserting it, then selects the old index again; a bad
 * index or unchanged text changes nothing.
 */
#include "console/dialogs/common/ComboEntries.h"

#include "platform/afx/ComboBox.h"

void ReplaceEntry(CComboBox& combo, int index, const std::string& text) {
    if (index < 0 || index >= combo.GetCount() || combo.GetLBText(index) == text) {
        return;
    }
    const int selected = combo.GetCurSel();
    combo.DeleteString(static_cast<UINT>(index));
    combo.InsertString(index, text);
    combo.SetCurSel(selected);
}
