#pragma once
// A user's record changed (template 2528). The opener sets the record's key (its full name)
// and the user name of the users list's row. The password field starts empty: left empty, the
// stored password stays; typed, it replaces it (as a hash). A changed full name moves the
// record to its new key. The rights lists show the whole site's rights the user holds, so a
// save never drops a right to a map that a restricted login hides from the administrator.

#include "console/dialogs/users/CUserRecordDlg.h"

class CEditUserDlg : public CUserRecordDlg {
public:
    static constexpr UINT IDD = 2528;
    enum : UINT {
        IDC_USER_NAME = 337,
        IDC_FULL_NAME = 338,
        IDC_PASSWORD = 339,
        IDC_SHUNT_TEXT = 1511,
    };

    static const DialogTemplate& Template();

    explicit CEditUserDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    // Set by the opener: the record's key and the row of the users list it came from.
    std::string m_strKey;
    int m_nRow = -1;

protected:
    SecurityOpener Opener() const override { return SecurityOpener::EditUser; }
    std::string SecurityCaption() const override;
    std::string SecurityUserKey() const override { return m_strKey; }
    bool FieldsComplete() const override;
    void EnableRights(bool enable) override;
    bool Save() override;
};
