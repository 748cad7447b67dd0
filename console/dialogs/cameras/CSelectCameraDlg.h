#pragma once
// A one-click picker (template 175): a camera (its number and title), a number from 1 to 16, or
// a monitor letter "A" to "H". A click on a row chooses it and ends the dialog.

#include "platform/afx/Dialog.h"

class CLocatorDoc;

class CSelectCameraDlg : public CDialog {
public:
    static constexpr UINT IDD = 175;
    enum : UINT { IDC_LABEL = 1026, IDC_LIST = 1016 };
    enum ListKind { kCameras = 0, kNumbers = 1, kMonitors = 2 };

    static const DialogTemplate& Template();

    // `doc` and `cameras` (the console's camera count) are only read for the camera list.
    CSelectCameraDlg(CLocatorDoc* doc, int cameras, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;

    int m_nListKind = kCameras;
    // The chosen row's index after IDOK.
    int m_nSelection = -1;
    // The chosen row's text after IDOK.
    std::string m_strSelected;

private:
    void OnSelchangeList();

    CLocatorDoc* m_pDoc;
    int m_nCameras;
};
