#pragma once
// What the site setup dialogs (fixed camera, dome, receiver, alarm contact, auxiliary site)
// share: the console's services and the document they edit, their lists and boxes read and set
// by id, and the choice of a number in their number list.

#include "platform/afx/Dialog.h"

#include <initializer_list>
#include <optional>

class CLocatorDoc;
class ConsoleServices;

class CSiteSetupDlg : public CDialog {
protected:
    CSiteSetupDlg(const DialogTemplate& dialogTemplate, ConsoleServices& services, CWnd* pParent);

    int Selected(UINT id) const;
    void Select(UINT id, int position);
    bool Checked(UINT id) const;
    void SetChecked(UINT id, bool checked);
    void Enable(std::initializer_list<UINT> ids, bool enable);
    // A choice in the number list `list`, which showed `previous`: the number chosen, or
    // nothing when none is or the same one again (the focus then moves to `focusOnSame`, to the
    // next control when that is 0).
    std::optional<int> NewChoice(UINT list, int previous, UINT focusOnSame = 0);

    ConsoleServices& m_services;
    CLocatorDoc* m_pDoc = nullptr; // taken from the services when the dialog opens
};
