#pragma once
// What the new-user (2526) and edit-user (2528) dialogs share: the three fields and their
// checks as the administrator types, the four read-only rights lists, the security level
// dialog behind button 345, Enter that walks the fields, and the checks before a save.
//
// Passwords: the field is what the administrator types now, never the stored password; a new
// password is stored only as a hash (CUserSetup::SetPassword), and the limit of 12 characters
// is on what is typed.

#include "console/dialogs/users/CSecurityLevelDlg.h"
#include "console/site/CGrantMap.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ConsoleServices;
class CLocatorDoc;
class CUserSetup;

class CUserRecordDlg : public CDialog {
public:
    // Ids the two templates share.
    enum : UINT {
        IDC_SECURITY_TEXT = 1510,
        IDC_PRIVILEGES = 344,
        IDC_CAMERAS = 2500,
        IDC_MONITORS = 341,
        IDC_MAPS = 2504,
        IDC_SECURITY = 345,
    };
    static constexpr size_t kMaxUserName = 8;
    static constexpr size_t kMaxFullName = 30;
    static constexpr size_t kMaxPassword = 12;

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The record as the dialog will store it.
    std::string m_strUserName;
    std::string m_strFullName;
    uint16_t m_wSecurityLevel = 1;
    uint16_t m_wShuntLevel = 1;
    CGrantMap m_Rights;
    CGrantMap m_Cameras;
    CGrantMap m_Monitors;
    CGrantMap m_Maps;

    // The ids that differ between the templates.
    struct FieldIds {
        UINT userName;
        UINT fullName;
        UINT password;
        UINT shuntText;
    };

protected:
    CUserRecordDlg(const DialogTemplate& dialogTemplate, const FieldIds& ids,
                   ConsoleServices& services, CWnd* pParent);

    // The controls of both templates, one per line; `labels` are the ids of the rights
    // area's five labels (the edit template leaves them unnumbered).
    static std::vector<DialogControl> RecordControls(const FieldIds& ids,
                                                     const std::array<UINT, 5>& labels);

    // The opener of the security level dialog and the record it starts from (empty: none).
    virtual SecurityOpener Opener() const = 0;
    virtual std::string SecurityCaption() const = 0;
    virtual std::string SecurityUserKey() const = 0;
    // Whether the fields are filled enough for the rights controls to work.
    virtual bool FieldsComplete() const = 0;
    // Turns the rights controls on or off as the fields allow.
    virtual void EnableRights(bool enable) = 0;
    // Checks, asks and stores; true once the record is saved.
    virtual bool Save() = 0;

    // The typed texts.
    std::string Field(UINT id) const { return GetDlgItemText(static_cast<int>(id)); }
    std::string TypedPassword() const { return Field(m_ids.password); }
    // The empty-field messages, each with the focus put into its field; `passwordRequired`
    // for a new user (an edited one keeps the stored password when the field is empty).
    bool CheckFieldsFilled(bool passwordRequired);
    // Refuses a full or user name that another record than `ownKey` holds.
    bool CheckNamesFree(const CLocatorDoc& doc, const std::string& ownKey);
    // Puts the dialog's strings, levels and rights into `user` (the password apart).
    void StoreInto(CUserSetup& user) const;
    bool SaveUserFile(CLocatorDoc& doc) const;
    // The four lists from the rights held, and the level texts.
    void ShowRights();
    void ShowLevels(const char* securityLabel);

    ConsoleServices& m_services;
    FieldIds m_ids;

private:
    void OnUpdateUserName();
    void OnUpdateFullName();
    void OnUpdatePassword();
    void OnSecurityLevel();
    void OnSelchangeRights(UINT id);
    // The message, beep and emptied field of a text longer than `limit`; true when it was.
    bool RefuseLongText(UINT id, size_t limit, const char* message);
    // Where Enter goes from the focused field; false when the focus is not in a field.
    bool MoveOnFromField();

    CFont m_Font;
};

// Copies every grant of `from` into `to`, in place of what `to` held; each value is its key.
void CopyGrants(const CGrantMap& from, CGrantMap& to);
