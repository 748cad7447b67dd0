#pragma once
// A new user (template 2526): user name, full name and password, then the levels and rights
// through the security level dialog (enabled once the three fields are filled). OK checks the
// fields, refuses a full or user name another user holds, asks, stores the password as a
// hash, files the record under its full name and saves the user file.

#include "console/dialogs/users/CUserRecordDlg.h"

class CNewUserDlg : public CUserRecordDlg {
public:
    static constexpr UINT IDD = 2526;
    enum : UINT {
        IDC_USER_NAME = 332,
        IDC_FULL_NAME = 333,
        IDC_PASSWORD = 334,
        IDC_SHUNT_TEXT = 1513,
        IDC_RIGHTS_LABEL = 1125,
        IDC_PRIVILEGES_LABEL = 1127,
        IDC_CAMERAS_LABEL = 1128,
        IDC_MONITORS_LABEL = 1129,
        IDC_MAPS_LABEL = 1130,
    };

    static const DialogTemplate& Template();

    explicit CNewUserDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

protected:
    SecurityOpener Opener() const override { return SecurityOpener::NewUser; }
    std::string SecurityCaption() const override;
    std::string SecurityUserKey() const override { return {}; }
    bool FieldsComplete() const override;
    void EnableRights(bool enable) override;
    bool Save() override;
};
