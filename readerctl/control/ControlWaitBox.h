#pragma once
// The wait box the control shows (the library's frmInfo): modeless while the engine builds a
// disk map, modal while a disk request waits for its unit, so the container sends nothing more
// meanwhile. Placed 1000 twips right of and below the disk view when it is visible, else 2000
// twips right of and below the container's window.

#include "readerctl/core/WaitBox.h"

#include <functional>
#include <memory>

class CWnd;

namespace mor::readerctl {

class ControlWaitBox final : public WaitBox {
public:
    // The visible disk view (or null) and the container's window the box is placed by.
    ControlWaitBox(std::function<CWnd*()> diskView, std::function<CWnd*()> container);
    ~ControlWaitBox() override;

    void Show(const std::string& text, WaitBoxMode mode) override;
    void Unload() override;

private:
    // The container's window while it has one.
    CWnd* Owner() const;
    void Place();

    std::function<CWnd*()> m_diskView;
    std::function<CWnd*()> m_container;
    // A modal show is running: a second show only changes the text.
    bool m_modal = false;
    // The control may go while its modal box waits.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mor::readerctl
