#pragma once
// The base of a control written against this layer (the user-control framework): it serves the
// dispatch interface from a member table, keeps the sinks and the site, and gives the control
// RaiseEvent, PropertyChanged and its ambients. A control derives, builds its tables in its
// constructor (SetInterface) and overrides the lifecycle handlers it needs.
//
// After Terminate the control has no site and no sinks: a late call of its own code raises
// nothing and reaches no container.

#include "platform/com/ConnectionPoints.h"
#include "platform/com/Control.h"
#include "platform/com/ControlSite.h"
#include "platform/com/DispatchObject.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace mor::com {

class ControlObject : public IControl {
public:
    void* QueryInterface(const IID& iid) override;
    DispResult<DISPID> GetIDOfName(std::string_view name) override;
    DispStatus Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                      Variant* result) override;

    void SetClientSite(IControlSite* site) override { m_site = site; }
    std::uint32_t Advise(std::shared_ptr<IEventSink> sink) override;
    bool Unadvise(std::uint32_t cookie) override;
    std::uint32_t AdvisePropertyNotify(std::shared_ptr<IPropertyNotifySink> sink) override;
    bool UnadvisePropertyNotify(std::uint32_t cookie) override;

    // No window unless the control overrides these.
    bool CreateControlWindow(CWnd* site, const ControlRect& rect) override;
    void SetObjectRect(const ControlRect& rect) override;
    CWnd* GetControlWindow() override { return nullptr; }

    // The handlers do nothing unless overridden; Terminate also drops the site and sinks, so an
    // override calls ControlObject::Terminate() last.
    void Initialize() override {}
    void InitProperties() override {}
    void ReadProperties(const PropertyBag&) override {}
    void WriteProperties(PropertyBag&) override {}
    void Terminate() override;
    void AmbientChanged(DISPID) override {}

    const std::vector<MemberInfo>& Members() const override { return m_table.members(); }
    const std::vector<EventInfo>& Events() const override { return m_points.events(); }

protected:
    void SetInterface(std::vector<MemberInfo> members, std::vector<EventInfo> events);

    // Raises an event to every connected sink in order, before returning; `args` are the
    // control's values, changed by reference by the sinks.
    void RaiseEvent(DISPID id, std::span<Variant> args);
    void RaiseEvent(std::string_view name, std::span<Variant> args);
    // Tells the container a persisted property changed (by its bag name; the member of that name
    // gives the dispatch id).
    void PropertyChanged(std::string_view name);

    IControlSite* Site() const { return m_site; }
    // Ambients: run mode (True without a site), the font (a default font without one), any id.
    bool AmbientUserMode() const;
    std::shared_ptr<IFontDisp> AmbientFont() const;
    Variant Ambient(DISPID id) const;

private:
    DispatchTable m_table;
    ConnectionPoints m_points;
    IControlSite* m_site = nullptr;
};

} // namespace mor::com
