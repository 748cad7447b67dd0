#pragma once
// What a user may do (template 2527): the security (acknowledge) and shunt levels, and four
// lists answered Yes or No row by row: privileges, cameras, monitors and maps. It works on its
// own copies: it fills the lists from one user's record (or No everywhere) and on OK turns
// them into four rights maps and two level indexes, which the opener writes into the records.
//
// The lists show the whole site (every map, also those a restricted login hides from the
// administrator), so that granting never drops a right the administrator cannot see.

#include "console/site/CGrantMap.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <string>
#include <vector>

class ConsoleServices;
class CListBox;
class CUserSetup;

// Who opened the dialog: the users dialog asks before it hands the rights over, the user
// dialogs store them only when their own OK saves.
enum class SecurityOpener { None = 0, UsersDialog, NewUser, EditUser };

class CSecurityLevelDlg : public CDialog {
public:
    static constexpr UINT IDD = 2527;
    enum : UINT {
        IDC_CAPTION = 342,
        IDC_SECURITY_LEVEL = 1133,
        IDC_SHUNT_LEVEL = 1139,
        IDC_PRIVILEGES = 340,
        IDC_CAMERAS = 2502,
        IDC_MONITORS = 341,
        IDC_MAPS = 2501,
        IDC_PRIVILEGES_YES = 2534,
        IDC_PRIVILEGES_NO = 2513,
        IDC_CAMERAS_YES = 2532,
        IDC_CAMERAS_NO = 2511,
        IDC_MONITORS_YES = 346,
        IDC_MONITORS_NO = 343,
        IDC_MAPS_YES = 2530,
        IDC_MAPS_NO = 2509,
        IDC_ALL_PRIVILEGES = 1134,
        IDC_ALL_CAMERAS = 1135,
        IDC_ALL_MONITORS = 1137,
        IDC_ALL_MAPS = 1136,
        IDC_PROGRAM_BUTTON = 1598,
    };
    // The entries of the two level combos: levels 1 to kLevels.
    static constexpr int kLevels = 9;
    // The supervisor's privilege: check box 1598, never a row of the privilege list.
    static constexpr int kProgramButton = 17;
    // The largest site the lists offer.
    static constexpr int kMaxCameras = 512;
    static constexpr int kMaxMonitors = 64;

    static const DialogTemplate& Template();

    CSecurityLevelDlg(ConsoleServices& services, SecurityOpener opener, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The rows read back: the privilege, camera, monitor and map keys marked Yes.
    CGrantMap m_PrivilegeRights; // value: the privilege's index ("17" for "Program Button")
    CGrantMap m_CameraRights;    // 0-based numbers; value = key
    CGrantMap m_MonitorRights;   // 1-based numbers; value = key
    CGrantMap m_MapRights;       // map names; value = key
    // Set by the opener: the full name of the one user to show (empty: No everywhere), the
    // number of users the dialog is for, and the text of control 342.
    std::string m_strUserKey;
    int m_nSelectedUsers = 1;
    std::string m_strCaption;
    // The levels chosen, as combo indexes (level - 1); -1 when none is chosen.
    int m_nSecurityLevel = -1;
    int m_nShuntLevel = -1;

private:
    // A list with its Yes and No buttons and its select-all box.
    struct RowList {
        UINT list;
        UINT yes;
        UINT no;
        UINT all;
        // Whether "Program Button" keeps its rows at Yes (cameras, monitors, maps).
        bool supervised;
    };
    static const std::vector<RowList>& RowLists();

    void FillLists(const CUserSetup* user);
    void OnSetRows(UINT button);
    void OnSelectAll(UINT box);
    void OnProgramButton();
    CListBox* RowsOf(UINT id) const;
    static void SetRow(CListBox& list, int row, bool yes);
    static bool RowIsYes(const std::string& row);
    // Puts the key of every Yes row into `rights` and takes out every No row's.
    void ReadRows(UINT list, const std::vector<std::string>& keys, CGrantMap& rights,
                  bool indexValue) const;

    ConsoleServices& m_services;
    SecurityOpener m_opener;
    CFont m_Font;
    int m_nCameras = 0;
    int m_nMonitors = 0;
    // The key of each row, in list order.
    std::vector<std::string> m_PrivilegeKeys;
    std::vector<std::string> m_CameraKeys;
    std::vector<std::string> m_MonitorKeys;
    std::vector<std::string> m_MapKeys;
};
