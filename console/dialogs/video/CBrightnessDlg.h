#pragma once
// The brightness of the live video (template 1351): one scroll bar from 0 to the profile's
// "BrightnessRange" (at most 63, what the set-up record keeps), starting from the record's
// brightness. Every scroll stores the position (the opener saves the non-iconic file) and
// applies it to the video at once; "&Default" sets 58 and closes.
//
// The opener gives what the build does with a position: the card builds and the DirectShow
// builds store and apply it; the master's scroll bar only moves.

#include "platform/afx/Dialog.h"

#include <functional>

class CScrollBar;

class CBrightnessDlg : public CDialog {
public:
    static constexpr UINT IDD = 1351;
    enum : UINT { IDC_BRIGHTNESS = 1604, IDC_DEFAULT = IDCANCEL };
    static constexpr int kDefaultBrightness = 58;
    static constexpr int kMaxBrightness = 63;

    static const DialogTemplate& Template();

    // Where a new position goes; an empty function does nothing.
    struct Actions {
        std::function<void(int position)> store;
        std::function<void(int position)> apply;
    };

    // The position after one scroll message of `code` (thumb at `thumb`) from `position`.
    static int NextPosition(int position, UINT code, UINT thumb, int range);

    CBrightnessDlg(int range, int position, Actions actions, CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // "&Default".
    void OnCancel() override;

    int Position() const { return m_nPosition; }

private:
    void Take(int position);

    int m_nRange;
    int m_nPosition;
    Actions m_actions;
};
