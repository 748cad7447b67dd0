#pragma once
// The strip of large buttons along the top of the screen, above the main frame: Maps, Events,
// Monitor, Logout/Login, Capture, View, Program, Pending and Help, a logo, and a hidden list
// of failed interface modules. A modeless dialog (template 133) owned by the main frame,
// placed by the application at (0, 0), 800 pixels wide and "Topbarheight" high.
//
// Each button gives the focus back to the map window first. The buttons' work is in
// CTopBar_Buttons.cpp; the windows they open are reached through the main frame's
// ConsoleDialogs.

#include "platform/afx/DC.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/GdiObjects.h"

#include <atomic>

class CComboBox;
class CButton;

class CTopBar : public CDialog {
public:
    static constexpr UINT kTemplateId = 133;
    static constexpr UINT kLogoBitmap = 1321;

    // The controls of template 133.
    enum : UINT {
        IDC_CAPTURE = 1000,
        IDC_VIEW = 1001,
        IDC_PROGRAM = 1002,
        IDC_PENDING = 1003,
        IDC_HELP = 1004,
        IDC_EVENTS = 1005,
        IDC_MONITOR = 1006,
        IDC_MAPS = 1007,
        IDC_LOGIN = 1008,
        IDC_MODULES = 1024,
    };

    static const DialogTemplate& Template();

    // Creates the bar at once, owned by the main frame.
    explicit CTopBar(CWnd* pParent);
    ~CTopBar() override;

    // Redraws the red frame around the Pending button.
    void RepaintFlash();

    BOOL OnInitDialog() override;
    // The bar is never ended: Enter and Escape (and closing it) leave it up, or an operator
    // would lose Login, Maps and Pending until the console restarts.
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

    CComboBox* m_wndModules = nullptr;
    CDC m_dcLogo;
    CBitmap m_bmpLogo;
    CRect m_rcLogo{645, 16, 790, 59};
    CRect m_rcGrip{485, 15, 554, 59};
    int m_nButtonWidth = 60;
    int m_bFlash = 0;
    // Read by the blink thread too.
    std::atomic<int> m_bModuleDown{0};
    CPoint m_ptDrag;
    int m_bDragging = 0;

    // The alarm initialisation: the module reports ("Mod " lines) leave the module list; an
    // emptied list is hidden and no module counts as down.
    void ClearModuleReports();
    // The still the blink thread's countdown asks for after an alarm called its camera: the
    // Capture button's work, whoever may press the button.
    void CaptureForAlarm() { OnCapture(); }

    // Pops up the main menu's pop-up of that name, `right` pixels right of the frame's origin.
    void PopUpMainMenu(const char* name, int right);

private:
    void OnButton(UINT id);
    // CTopBar_Buttons.cpp
    void OnMaps();
    void OnEvents();
    void OnMonitor();
    void OnCapture();
    void OnProgram();
    void OnPending();
    void OnHelp();
    // Clears the Pending button's red frame.
    void StopFlash();
    CRect ButtonRect(UINT id) const;

    bool m_bLogoReady = false;
};
