#pragma once
// Tool bars: a row of buttons (images from a bitmap strip of the resource table) and
// separators, which may hold controls; a press sends the button's command to the frame.
// TBBS_WRAPPED ends a row. A change of buttons or sizes lays the buttons out again and, when
// the size the bar asks for (CalcFixedLayout, which a derived bar may override) changes, has the
// frame place its bars again.

#include "platform/afx/ControlBar.h"

#include <memory>
#include <string>
#include <vector>

class CToolBar : public CControlBar {
public:
    CToolBar();
    ~CToolBar() override;

    using CWnd::Create; // the window's own creation stays callable
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    using CWnd::CreateEx; // the window's own creation stays callable
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    // The images: a strip of equal images, image i at x = i * image width.
    BOOL LoadBitmap(UINT nIDResource);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(CSize sizeButton, CSize sizeImage);
    void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
    void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    BOOL SetButtonText(int nIndex, const std::string& text);
    std::string GetButtonText(int nIndex) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, CRect* lpRect) const;
    int CommandToIndex(UINT nIDFind) const;
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    // Borders around the buttons (left, top, right, bottom).
    void SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom);
    // Presses a button as a click would (its command goes to the frame).
    void PressButton(int nIndex);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    // A button pressed and let go outside it (dragged off the bar) at `screen`: nothing by
    // default, as on the platform; a bar whose buttons are dragged onto a window says here
    // what that does.
    virtual void OnButtonDropped(int nIndex, CPoint screen) {}

protected:
    // Places the buttons (rows end at TBBS_WRAPPED) and has the frame place the bar again when
    // its size changed. Changes of one button's look (text, image, state) only redraw that
    // button: a bar of many buttons set up one by one is laid out a few times, not once per
    // button.
    void Layout();
    void ShowButton(size_t index);
    void PlaceInFrame();
    // The size every button gets: the set size, grown (as the platform's tool bars grow) so that
    // the buttons' texts fit under their images.
    CSize ButtonSize() const;

    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        int width = 0; // separators
        std::string text;
    };
    std::vector<Button> m_buttons;
    std::vector<CRect> m_rects;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    CRect m_borders{1, 1, 1, 1};
    UINT m_nBitmap = 0;
    struct Widgets;
    std::unique_ptr<Widgets> m_widgets;
};
