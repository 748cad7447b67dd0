#pragma once
// A window of the control library that belongs to one control (a listener, a log, a search
// window). The control owns it and closes it when the control ends; the window reaches its
// control only through a link that dies with the control, so a late event of the window (a
// timer, a posted message) reaches nothing.

#include "platform/vb/VbForm.h"

#include <functional>
#include <memory>
#include <string>

namespace mor::readerctl {

class ControlContext;

// What a member window holds of its control; cleared when the control terminates.
struct ControlLink {
    ControlContext* control = nullptr;
};

class MemberWindow : public vb::VbForm {
public:
    MemberWindow(std::string name, std::weak_ptr<ControlLink> link);

    const std::string& Name() const { return m_name; }
    // Runs `call` with the control while it lives; false when it is gone.
    bool CallControl(const std::function<void(ControlContext&)>& call) const;

private:
    std::string m_name;
    std::weak_ptr<ControlLink> m_link;
};

} // namespace mor::readerctl
