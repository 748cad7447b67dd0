#pragma once
// A form of the kit: a top-level window with its timers and controls. Load makes the window,
// Unload destroys it and tells the owner through onUnload, so a control that holds the form
// can forget it.

#include "platform/vb/VbContainer.h"

#include <functional>
#include <memory>
#include <string>

namespace mor::vb {

class VbForm : public VbContainer {
public:
    explicit VbForm(std::string caption = "");
    ~VbForm() override;

    // Makes the window (hidden) when it does not exist yet.
    bool Load(CWnd* owner = nullptr);
    void Show();
    // Shows the form modally: a pumping wait (on the scheduler in force) that ends when the
    // form unloads, whoever unloads it (its own code, a timer, its owner going). True when it
    // unloaded; false when the wait could not end (nothing left to run under virtual time).
    bool ShowModal(CWnd* owner = nullptr);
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
    // Tells a modal wait that the form object itself is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mor::vb
