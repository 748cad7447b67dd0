#include "platform/vb/VbForm.h"

#include "platform/vb/VbScheduler.h"

namespace mor::vb {

VbForm::VbForm(std::string caption) : m_caption(std::move(caption)) {}

VbForm::~VbForm() {
    *m_alive = false;
    onUnload = nullptr;
    if (m_hWnd) {
        DestroyWindow();
    }
}

bool VbForm::Load(CWnd* owner) {
    if (m_hWnd) {
        return true;
    }
    if (!CreateEx(0, nullptr, m_caption.c_str(), WS_OVERLAPPEDWINDOW, CRect(0, 0, 320, 240), owner,
                  0)) {
        return false;
    }
    if (onLoad) {
        onLoad();
    }
    return true;
}

void VbForm::Show() {
    if (Load()) {
        ShowWindow(SW_SHOW);
    }
}

bool VbForm::ShowModal(CWnd* owner) {
    if (!Load(owner)) {
        return false;
    }
    ShowWindow(SW_SHOW);
    const std::shared_ptr<bool> alive = m_alive;
    return CurrentScheduler().WaitPumping([this, alive] { return !*alive || !Loaded(); },
                                          kNoDeadline);
}

void VbForm::Hide() {
    if (m_hWnd) {
        ShowWindow(SW_HIDE);
    }
}

void VbForm::Unload() {
    if (m_hWnd && !m_unloading) {
        m_unloading = true;
        DestroyWindow();
        m_unloading = false;
    }
}

void VbForm::PostNcDestroy() {
    if (onUnload) {
        onUnload();
    }
}

} // namespace mor::vb
