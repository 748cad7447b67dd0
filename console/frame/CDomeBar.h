#pragma once
// The dialog bar docked at the right of the main frame (template 134). Its upper part is a pad
// on which the operator drags to pan, tilt, zoom and focus the live dome, with the pad's own
// dead zone and speeds and a rubber band for HelixDomes; below it sit Auto, Tour, Video and
// Focus and eight buttons that run the auxiliary functions (command letters or macros) of the
// dome or auxiliary site current on the map.
//
// A start always has its one stop: a pad drag stops however it ends (button up, another button
// joining, the capture taken, the bar hidden), and so does a momentary auxiliary function
// (released on its button or off it, the button disabled or hidden).
//
// CDomeBar.cpp: the template, the buttons and the auxiliary functions; CDomeBar_Pad.cpp: the
// pad and the painting.

#include "console/devices/DomeSteering.h"
#include "console/devices/SerialCommand.h"
#include "console/frame/CAuxButton.h"
#include "console/frame/CTourBarButton.h"
#include "platform/afx/DialogBar.h"
#include "platform/afx/GdiObjects.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CBaseCameraSite;
class CCmdUI;
class CDC;

class CDomeBar : public CDialogBar {
public:
    static constexpr UINT kTemplateId = 134;
    static constexpr UINT kPadBitmap = 137;
    static constexpr int kAuxButtons = 8;

    enum : UINT {
        IDC_AUTO = 32968,
        IDC_TOUR = 32969,
        IDC_VIDEO = 32970,
        IDC_FOCUS = 32971,
        IDC_FIRST_AUX = 32972,
        IDC_LAST_AUX = 32979,
    };

    static const DialogTemplate& Template();

    CDomeBar();
    ~CDomeBar() override;

    // Each button 62 x 35 pixels, in pairs at x 14 and 76.
    void LayoutButtons();
    // Takes over the Tour and auxiliary buttons once the bar is made.
    BOOL SubclassButtons();

    // The auxiliary function under `index` of the current button set.
    void RunAuxFunction(int index);
    // The press of an auxiliary button ended, however: a momentary function's stop goes.
    void EndAuxPress();
    // The Tour button's right click: a HelixDome's next tour.
    void StepTour();

    // The pad, then the two bands under it (and, in slave builds, the master link's state).
    void DoPaint(CDC* pDC);
    // Slave builds: the state of the link to the master shown under the buttons.
    void ShowMasterLink(bool up);

    // A pad drag or a momentary function runs and its stop is still to go.
    bool OutputOn() const { return m_bOutputOn != 0 || m_steering.moving(); }

    CTourBarButton m_btnTour;
    std::array<CAuxButton, kAuxButtons> m_btnAux;
    // The stop of the momentary function running.
    mor::devices::SerialCommand m_strStopCommand = mor::devices::StopTemplate;
    CBitmap m_bmpPad;
    // The HelixDome tour the Tour button starts, 0 to 3 ("Tour 1" to "Tour 4").
    int m_nTourIndex = 0;
    // A momentary auxiliary function was started and its stop not yet sent.
    int m_bOutputOn = 0;
    CPoint m_ptRubberEnd;
    CPoint m_ptReference;
    // The live camera's dome at the last press.
    mor::devices::SteeringDome m_nDomeKind = mor::devices::SteeringDome::None;
    int m_bReleased = 1;
    CRect m_rcPad{3, 5, 151, 218};
    // The link to the master as shown: -1 in builds without one, 0 down, 1 up.
    int m_nMasterLink = -1;

protected:
    void OnPaint() override;
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnMButtonDown(UINT nFlags, CPoint point) override;
    void OnMButtonUp(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonUp(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnDestroy() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Whether the buttons work now: a user logged in, no preset panel, no stored still.
    static bool ButtonsEnabled();

private:
    void OnAuto();
    void OnTour();
    void OnVideo();
    void OnFocus();
    void OnAuxClicked(UINT id);
    void OnUpdateButtons(CCmdUI* pCmdUI);
    // The live camera when it is a dome (type tag 9) and no report shows, else null.
    CBaseCameraSite* LiveDome() const;
    void FocusMapFrame();
    void Queue(const mor::devices::SerialCommand& command);
    void Queue(const std::vector<mor::devices::SerialCommand>& commands);
    // The live camera's dome command with `letter`, when its address can be sent.
    std::optional<mor::devices::SerialCommand> DomeCommand(char letter) const;

    // The pad (CDomeBar_Pad.cpp).
    void StartDrag(mor::devices::SteeringButton button, UINT nFlags, UINT alone, CPoint centre,
                   const CRect& clip);
    void EndDrag();
    LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    void DrawRubberBand(CPoint pointer);

    mor::devices::DomeSteering m_steering{mor::devices::DomePadZone()};
    // Where the pointer is held during a drag (the pad, or the whole bar).
    CRect m_rcClip;
    bool m_bBandDrawn = false;
};
