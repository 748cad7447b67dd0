#pragma once
// The description (site title) and monitor title edits of the camera and dome dialogs: the
// description may be at most 210 pixels wide, the title at most 13 characters, and while the
// sync box is checked the title follows the description through TitleFilter. Enter in the
// description steps to the title, there to OK.

#include "platform/afx/AfxTypes.h"

#include <string>

class CDialog;

class SiteTitleEdits {
public:
    static constexpr int kMaxDescription = 128;
    static constexpr int kMaxDescriptionWidth = 210; // pixels

    SiteTitleEdits(CDialog& dialog, UINT description, UINT title, UINT sync);

    // Once the controls exist.
    void Init();
    // Shows texts without treating them as typed.
    void Show(const std::string& description, const std::string& title);
    void OnUpdateDescription();
    void OnUpdateTitle();
    // Enter in one of the edits: the focus steps on and true is returned.
    bool StepOnEnter();

    std::string Description() const;
    std::string Title() const;

private:
    CDialog& m_dialog;
    UINT m_description;
    UINT m_title;
    UINT m_sync;
    std::string m_accepted;  // the last description accepted
    bool m_updating = false; // the dialog itself is setting a text
};
