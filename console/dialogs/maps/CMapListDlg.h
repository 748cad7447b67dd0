#pragma once
// The narrow list the Maps button opens (template 163): the maps of the document by name (after
// a restricted login, only the user's), the overview map and the map shown before the current
// one. A click on a name chooses it at once; the dialog only returns the choice, the Maps
// command switches maps.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;

class CMapListDlg : public CDialog {
public:
    static constexpr UINT IDD = 163;
    enum : UINT {
        IDC_OVERVIEW = 1568,
        IDC_PREVIOUS = 133,
        IDC_MAPS = 1024,
    };
    enum Choice : int { Overview = 0, Previous = 1, Picked = 2 };

    static const DialogTemplate& Template();

    explicit CMapListDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSelectMap();
    void OnPrevious();
    void OnOverview();

    int m_nChoice = Picked;
    std::string m_strOverviewMap;
    std::string m_strSelectedMap;
    std::string m_strPreviousMap; // set by the opener; empty: no "Previous"
    // Set by the opener: the screen line the list stands below (the bottom of a bar it must not
    // cover); 0 keeps the template's place.
    int m_nTopBelow = 0;

private:
    ConsoleServices& m_services;
};
