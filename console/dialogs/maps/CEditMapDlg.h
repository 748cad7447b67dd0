#pragma once
// The maps that exist (template 2519): rename one, give it another picture, set or move the
// overview mark, delete one that holds no icons. A save (SaveMap) checks everything first and
// asks its questions, and changes the document only then; a rename reaches every place that
// names the map (its icons, links to it, the users' rights) and saves the user file too. A
// save the file refuses puts everything back. The remote mark is shown, never changed here.

#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <string>

class ConsoleServices;
class CLocatorDoc;
class CPlan;

class CEditMapDlg : public CDialog {
public:
    static constexpr UINT IDD = 2519;
    enum : UINT {
        IDC_MAPS = 326,
        IDC_DESCRIPTION = 2538,
        IDC_PICTURE = 1519,
        IDC_PICTURE_LABEL = 1573,
        IDC_CHOOSE_PICTURE = 1572,
        IDC_OVERVIEW = 1568,
        IDC_REMOTE = 1020,
        IDC_SAVE = 1023,
        IDC_RENAME = 1024,
        IDC_DELETE = 2539,
        IDC_FRAME = 2536,
    };
    static constexpr UINT kCommand = 33002;
    static constexpr const char* kRight = "Edit Map";

    static const DialogTemplate& Template();

    explicit CEditMapDlg(ConsoleServices& services, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSelendokMap();
    void OnChoosePicture();
    void OnSaveMap();
    void OnRename();
    void OnOverview();
    void OnRemote();
    void OnDeleteMap();

protected:
    void OnDestroy() override;

public:
    // Stores the shown map's changes under `name`; true when they were saved.
    bool SaveMap(std::string name);

    int m_bChanged = 0;
    int m_bRenaming = 0;
    int m_bRefused = 0;
    std::string m_strMap;
    std::string m_strDescription;
    std::string m_strPicture;
    int m_bOverview = 0;
    int m_bRemote = 0;

private:
    void EnableEditControls(bool enable);
    bool CheckDescription();
    void MarkChanged();
    CLocatorDoc* Doc() const;
    // A picture chosen for the current map shows on the map at once; the map keeps it only
    // when it is saved, and gets its stored picture back when the change is dropped.
    void ShowPictureOnCurrentMap(const std::string& picture);
    void DropPicturePreview();

    ConsoleServices& m_services;
    CFont m_Font;
    CPlan* m_pPreviewMap = nullptr;
    std::string m_strStoredPicture; // the previewed map's picture as saved
};

// The Edit Map command: the dialog for a user holding "Edit Map".
int RunEditMapDialog(ConsoleServices& services, CWnd* parent);
