#pragma once
// A push button that shows a bitmap of the resource table: up, down (pressed), focused and
// disabled pictures. AutoLoad takes over a dialog's button and loads the bitmaps named after
// its window text with "U", "D", "F" and "X" appended. SetPressed holds the button shown
// pressed (its down picture) until it is released again.

#include "platform/afx/Button.h"

#include <string>

class CBitmapButton : public CButton {
public:
    // Up, down (pressed), focused and disabled pictures; only the first is required.
    BOOL LoadBitmaps(UINT nIDUp, UINT nIDDown = 0, UINT nIDFocus = 0, UINT nIDDisabled = 0);
    // The same by resource names.
    BOOL LoadBitmaps(const std::string& up, const std::string& down = {},
                     const std::string& focus = {}, const std::string& disabled = {});
    // Takes over button nID of pParent and loads the bitmaps named after its text; FALSE when
    // there is no such button or no up picture.
    BOOL AutoLoad(UINT nID, CWnd* pParent);
    void SizeToContent();

    void SetPressed(BOOL pressed);
    BOOL IsPressed() const { return m_bPressed; }
    // The name the bitmaps were loaded by (empty for numbered ones).
    const std::string& BitmapName() const { return m_strName; }

private:
    void ShowState();

    UINT m_nUp = 0;
    UINT m_nDown = 0;
    UINT m_nFocus = 0;
    UINT m_nDisabled = 0;
    BOOL m_bPressed = FALSE;
    std::string m_strName;
};
