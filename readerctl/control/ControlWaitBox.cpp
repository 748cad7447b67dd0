/*
 * Shows, places and closes the library's wait form on behalf of one control. Show loads the form,
 * or only changes its label when it is up, then places it and either returns at once or stays
 * inside a modal loop until the form closes. The disk view and the container's window are asked
 * for anew at each use, so no window pointer is kept between calls.
 */
#include "readerctl/control/ControlWaitBox.h"

#include "platform/afx/Wnd.h"
#include "platform/vb/VbFormTemplate.h"
#include "readerctl/core/frmInfo.h"

namespace mor::readerctl {

namespace {

constexpr int kBesideDiskViewTwips = 1000;
constexpr int kBesideContainerTwips = 2000;

} // namespace

ControlWaitBox::ControlWaitBox(std::function<CWnd*()> diskView, std::function<CWnd*()> container)
    : m_diskView(std::move(diskView)), m_container(std::move(container)) {}

ControlWaitBox::~ControlWaitBox() {
    *m_alive = false;
    Unload();
}

void ControlWaitBox::Show(const std::string& text, WaitBoxMode mode) {
    frmInfo& box = readerctl::WaitBox();
    if (box.Loaded()) {
        // Up already: only its text changes.
        if (CWnd* label = box.Control("lblWait")) {
            label->SetWindowText(text);
        }
    } else {
        box.SetTextInfo(text);
        if (!box.Load(Owner())) {
            return;
        }
    }
    Place();
    if (mode != WaitBoxMode::Modal) {
        box.Show();
        return;
    }
    // A call that arrives from inside the running modal loop has already changed the text and the
    // place, so it stops here and starts no second loop.
    if (m_modal) {
        return;
    }
    m_modal = true;
    // This copy outlives the object: if the control is destroyed during ShowModal, the destructor
    // has put false here and m_modal is no longer touched.
    const std::shared_ptr<bool> alive = m_alive;
    (void)box.ShowModal(Owner());
    if (*alive) {
        m_modal = false;
    }
}

void ControlWaitBox::Unload() {
    frmInfo& box = readerctl::WaitBox();
    if (box.Loaded()) {
        box.Unload();
    }
}

CWnd* ControlWaitBox::Owner() const {
    CWnd* container = m_container ? m_container() : nullptr;
    return container != nullptr && container->GetSafeHwnd() ? container : nullptr;
}

void ControlWaitBox::Place() {
    CWnd* near = m_diskView ? m_diskView() : nullptr;
    int offsetTwips = kBesideDiskViewTwips;
    if (near == nullptr || !near->GetSafeHwnd() || !near->IsWindowVisible()) {
        near = m_container ? m_container() : nullptr;
        offsetTwips = kBesideContainerTwips;
    }
    if (near == nullptr || !near->GetSafeHwnd()) {
        return;
    }
    CRect r;
    near->GetWindowRect(&r);
    const int offset = vb::TwipsToPixels(offsetTwips);
    readerctl::WaitBox().SetWindowPos(nullptr, r.left + offset, r.top + offset, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace mor::readerctl
