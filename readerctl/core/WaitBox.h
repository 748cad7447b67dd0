#pragma once
// The library's wait box as the control's subsystems use it: a text shown while a long request
// runs, gone when it ends. Until the form itself is part of the control this one shows nothing.

#include <string>

namespace mor::readerctl {

class WaitBox {
public:
    virtual ~WaitBox() = default;
    virtual void Show(const std::string& text) { (void)text; }
    virtual void Unload() {}
};

} // namespace mor::readerctl
