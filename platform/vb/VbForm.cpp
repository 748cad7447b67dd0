#include "platform/vb/VbForm.h"

namespace mor::vb {

VbForm::VbForm(std::string caption) : m_caption(std::move(caption)) {}

VbForm::~VbForm() {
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
