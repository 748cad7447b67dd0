#pragma once
// The map a map-link icon leads to (template 1283): every map of the document but the monitor
// map; an edited link opens on the map it leads to. OK needs a map chosen: a link to nothing
// would lead nowhere.

#include "platform/afx/Dialog.h"

#include <string>

class ConsoleServices;
class CSite;

class CMapLinkDlg : public CDialog {
public:
    static constexpr UINT IDD = 1283;
    enum : UINT { IDC_MAPS = 1567 };

    static const DialogTemplate& Template();

    explicit CMapLinkDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    void OnSelchangeMaps();

    const CSite* m_pLinkSite = nullptr; // the link edited; null for a new icon
    std::string m_strMapName;

private:
    ConsoleServices& m_services;
};
