#pragma once
// A new map (template 2521): its description (name, at most 16 characters), its picture from
// the graphics folder, the overview mark and the remote mark. OK checks the description and
// closes; the New Map command then creates the map (CreateMap). Button 279 creates it at once
// and keeps the dialog open. A map made either way keeps both marks; another map marked as
// the overview map loses its mark only when the new map is made.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <string>
#include <vector>

class ConsoleServices;
class CPlan;

class CNewMapDlg : public CDialog {
public:
    static constexpr UINT IDD = 2521;
    enum : UINT {
        IDC_DESCRIPTION = 2505,
        IDC_PICTURE = 1519,
        IDC_CHOOSE_PICTURE = 1571,
        IDC_OVERVIEW = 1568,
        IDC_REMOTE = 1020,
        IDC_CREATE = 279,
    };
    static constexpr UINT kCommand = 33011;
    static constexpr const char* kRight = "New Map";
    // The remote mark of m_Word4.
    static constexpr uint16_t kRemoteMark = 2;

    static const DialogTemplate& Template();

    explicit CNewMapDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnChoosePicture();
    void OnCreateMap();

    // Makes the map the dialog describes and saves the site-map file; false when nothing
    // was made (the name is taken by now, or the file could not be written).
    bool CreateMap();

    std::string m_strDescription;
    int m_bOverview = 0;
    std::string m_strPicture;
    int m_bRemote = 0;

private:
    // The description's checks and the overview question; the maps to demote when it passed.
    bool CheckDescription();

    ConsoleServices& m_services;
    CFont m_Font;
    std::vector<CPlan*> m_Demoted;
};

// The New Map command: the dialog for a user holding "New Map", then the map made on OK.
int RunNewMapDialog(ConsoleServices& services, CWnd* parent);
