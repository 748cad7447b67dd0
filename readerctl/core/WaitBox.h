#pragma once
// The library's wait box as the control's subsystems use it: a text shown while a long request
// runs, gone when it ends. The control shows the box itself (readerctl/control).

#include <cstdint>
#include <string>

namespace mor::readerctl {

// Modeless while the engine builds a disk map; modal (the container takes no input) while a
// disk request waits for its unit.
enum class WaitBoxMode : uint8_t { None = 0, Modeless, Modal };

class WaitBox {
public:
    virtual ~WaitBox() = default;
    // A modal show returns once the box is unloaded (the reply, the time-out or the link's end).
    virtual void Show(const std::string& text, WaitBoxMode mode) = 0;
    virtual void Unload() = 0;
};

} // namespace mor::readerctl
