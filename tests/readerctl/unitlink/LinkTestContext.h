#pragma once
// A control for the unit link's tests: its three timers on a window of its own, and a wait box
// that says what it shows.

#include "readerctl/FakeControlContext.h"

#include "platform/vb/VbForm.h"
#include "platform/vb/VbTimer.h"

#include <string>
#include <string_view>

namespace mor::readerctl::test {

class LinkTestContext : public FakeControlContext {
public:
    struct ShownWaitBox : WaitBox {
        void Show(const std::string& text) override { shown = text; }
        void Unload() override { shown.clear(); }
        std::string shown;
    };
    WaitBox& Wait() override { return box; }
    ShownWaitBox box;
    mor::vb::VbTimer* Timer(std::string_view name) override {
        if (name == "tmrTimeout") {
            return &tmrTimeout;
        }
        if (name == "tmrMenuBlockUpload") {
            return &tmrMenuBlockUpload;
        }
        if (name == "tmrUpdate") {
            return &tmrUpdate;
        }
        return nullptr;
    }
    mor::vb::VbForm host{"control"};
    mor::vb::VbTimer tmrTimeout{host, 10000};
    mor::vb::VbTimer tmrMenuBlockUpload{host, 100};
    mor::vb::VbTimer tmrUpdate{host, 5};
};

} // namespace mor::readerctl::test
