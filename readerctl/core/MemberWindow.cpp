/*
 * Reaches the control through a weak link, so a call made after the control ended returns false
 * and runs nothing.
 */
#include "readerctl/core/MemberWindow.h"

namespace mor::readerctl {

MemberWindow::MemberWindow(std::string name, std::weak_ptr<ControlLink> link)
    : vb::VbForm(name), m_name(std::move(name)), m_link(std::move(link)) {}

bool MemberWindow::CallControl(const std::function<void(ControlContext&)>& call) const {
    // The lock keeps the link alive during the call, not the control.
    std::shared_ptr<ControlLink> link = m_link.lock();
    if (!link || link->control == nullptr) {
        return false;
    }
    call(*link->control);
    return true;
}

} // namespace mor::readerctl
