#pragma once
// A hosted control as its container drives it. The container, in this order: creates the
// object (ClassRegistry), gives it its site (ambients) and connects its sinks, has it make its
// window inside the site window, calls Initialize, then InitProperties (a new instance) or
// ReadProperties (saved state); WriteProperties whenever it saves; Terminate before letting it
// go. Members and events are reached through IDispatch and the tables below.

#include "platform/com/Dispatch.h"
#include "platform/com/EventSink.h"
#include "platform/com/MemberTable.h"
#include "platform/com/PropertyBag.h"

#include <cstdint>
#include <memory>
#include <vector>

class CWnd;

namespace mor::com {

class IControlSite;

// A rectangle in the site window's client area, in pixels.
struct ControlRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class IControl : public IDispatch {
public:
    static constexpr const IID& kIid = IID_IControl;

    // The site stays valid until SetClientSite(nullptr) or Terminate.
    virtual void SetClientSite(IControlSite* site) = 0;
    virtual std::uint32_t Advise(std::shared_ptr<IEventSink> sink) = 0;
    virtual bool Unadvise(std::uint32_t cookie) = 0;
    virtual std::uint32_t AdvisePropertyNotify(std::shared_ptr<IPropertyNotifySink> sink) = 0;
    virtual bool UnadvisePropertyNotify(std::uint32_t cookie) = 0;

    // Makes the control's window a child of `site` covering `rect`; false when it cannot (the
    // container then gives up the control). A control without a window returns true.
    virtual bool CreateControlWindow(CWnd* site, const ControlRect& rect) = 0;
    // The container moved or sized the site.
    virtual void SetObjectRect(const ControlRect& rect) = 0;
    // The control's window, null when it has none.
    virtual CWnd* GetControlWindow() = 0;

    virtual void Initialize() = 0;
    virtual void InitProperties() = 0;
    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;
    virtual void Terminate() = 0;
    // The container changed ambient `id` (DISPID_UNKNOWN: several).
    virtual void AmbientChanged(DISPID id) = 0;

    // The interface as data: members in the interface's order, and the events.
    virtual const std::vector<MemberInfo>& Members() const = 0;
    virtual const std::vector<EventInfo>& Events() const = 0;
};

} // namespace mor::com
