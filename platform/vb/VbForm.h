#pragma once
// A form of the kit: a top-level window with its timers and controls. Load makes the window,
// Unload destroys it and tells the owner through onUnload, so a control that holds the form
// can forget it.

#include "platform/vb/VbContainer.h"

#include <functional>
#include <string>

namespace mor::vb {

class VbForm : public VbContainer {
public:
    explicit VbForm(std::string caption = "");
    ~VbForm() override;

    // Makes the window (hidden) when it does not exist yet.
    bool Load(CWnd* owner = nullptr);
    void Show();
    void Hide();
    void Unload();
    bool Loaded() const { return m_hWnd != nullptr; }

    std::function<void()> onLoad;
    std::function<void()> onUnload;

protected:
    void PostNcDestroy() override;

private:
    std::string m_caption;
    bool m_unloading = false;
};

} // namespace mor::vb
