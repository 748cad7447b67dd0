#pragma once
// The container's side of a control made in the test's process: the events read back as typed
// rows, the property notices, and an optional answer the container gives to an event (a value
// written back through its by-reference arguments).

#include "readerctl/EventRecorder.h"

#include "platform/com/DispatchObject.h"
#include "readerctl/control/VidmoraEventTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mor::readerctl::test {

class ContainerSink : public EventRecorder,
                      public com::IEventSink,
                      public com::IPropertyNotifySink {
public:
    void* QueryInterface(const com::IID& iid) override {
        if (iid == com::IID_IEventSink) {
            return static_cast<com::IEventSink*>(this);
        }
        if (iid == com::IID_IPropertyNotifySink) {
            return static_cast<com::IPropertyNotifySink*>(this);
        }
        return nullptr;
    }
    void OnEvent(const com::EventCall& call) override {
        EXPECT_TRUE(DeliverVidmoraEvent(call, *this)) << call.name;
        if (answer) {
            answer(call);
        }
    }
    void OnChanged(com::DISPID id, std::string_view name) override {
        notices.emplace_back(id, std::string(name));
    }
    bool Noticed(std::string_view name) const {
        return std::any_of(notices.begin(), notices.end(),
                           [&](const auto& notice) { return notice.second == name; });
    }

    std::function<void(const com::EventCall&)> answer;
    std::vector<std::pair<com::DISPID, std::string>> notices;
};

} // namespace mor::readerctl::test
