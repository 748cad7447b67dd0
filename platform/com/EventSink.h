#pragma once
// What a container gives a control to hear from it: an event sink, which receives the control's
// events (by id, with the event's name and its arguments by reference: a sink's change to an
// argument reaches the raiser), and a property-notify sink, told when a persisted property
// changed so that the container knows the instance is modified.

#include "platform/com/Dispatch.h"

#include <span>
#include <string_view>

namespace mor::com {

struct EventCall {
    DISPID id = DISPID_UNKNOWN;
    std::string_view name;
    // References to the raiser's values, coerced to the declared types on writing.
    std::span<Variant> args;
};

class IEventSink : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IEventSink;
    void* QueryInterface(const IID& iid) override {
        return iid == IID_IEventSink || iid == IID_IUnknown ? this : nullptr;
    }
    // Runs on the raiser's thread, before the raiser goes on.
    virtual void OnEvent(const EventCall& call) = 0;
};

class IPropertyNotifySink : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IPropertyNotifySink;
    void* QueryInterface(const IID& iid) override {
        return iid == IID_IPropertyNotifySink || iid == IID_IUnknown ? this : nullptr;
    }
    // `name` is the property's (and its bag entry's) name; `id` its dispatch id, or
    // DISPID_UNKNOWN for a bag name that is no property of the interface.
    virtual void OnChanged(DISPID id, std::string_view name) = 0;
};

} // namespace mor::com
