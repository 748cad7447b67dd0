/*
 * Joins a control's member table, its connection points and its site into the IControl interface.
 * Calls coming in go through InvokeFromContainer to the table, and events going out go through
 * RaiseToContainer to the sinks, so a derived control deals only in its own text. SetInterface
 * fills the table and the events first; Terminate drops the sinks and the site at the end.
 */
#include "platform/com/ControlObject.h"

#include "platform/com/ContainerEdge.h"

namespace mor::com {

void* ControlObject::QueryInterface(const IID& iid) {
    if (iid == IID_IControl) {
        return static_cast<IControl*>(this);
    }
    if (iid == IID_IDispatch) {
        return static_cast<IDispatch*>(this);
    }
    return iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
}

DispResult<DISPID> ControlObject::GetIDOfName(std::string_view name) {
    return m_table.GetIDOfName(name);
}

DispStatus ControlObject::Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                                 Variant* result) {
    // `kind` is used twice: here it picks the error number for refused text, and in the table it
    // picks how the member is called.
    return InvokeFromContainer(kind, args, result,
                               [&](std::span<Variant> controlArgs, Variant* controlResult) {
                                   return m_table.Invoke(id, kind, controlArgs, controlResult);
                               });
}

std::uint32_t ControlObject::Advise(std::shared_ptr<IEventSink> sink) {
    return m_points.Advise(std::move(sink));
}

bool ControlObject::Unadvise(std::uint32_t cookie) {
    return m_points.Unadvise(cookie);
}

std::uint32_t ControlObject::AdvisePropertyNotify(std::shared_ptr<IPropertyNotifySink> sink) {
    return m_points.AdvisePropertyNotify(std::move(sink));
}

bool ControlObject::UnadvisePropertyNotify(std::uint32_t cookie) {
    return m_points.UnadvisePropertyNotify(cookie);
}

bool ControlObject::CreateControlWindow(CWnd*, const ControlRect&) {
    return true;
}

void ControlObject::SetObjectRect(const ControlRect&) {}

void ControlObject::Terminate() {
    m_points.DisconnectAll();
    m_site = nullptr;
}

// Replaces the connection points whole, along with any sinks already connected, so it has to run
// before the first Advise.
void ControlObject::SetInterface(std::vector<MemberInfo> members, std::vector<EventInfo> events) {
    m_table = DispatchTable(std::move(members));
    m_points = ConnectionPoints(std::move(events));
}

void ControlObject::RaiseEvent(DISPID id, std::span<Variant> args) {
    RaiseToContainer(args,
                     [&](std::span<Variant> containerArgs) { m_points.Raise(id, containerArgs); });
}

void ControlObject::RaiseEvent(std::string_view name, std::span<Variant> args) {
    RaiseToContainer(
        args, [&](std::span<Variant> containerArgs) { m_points.Raise(name, containerArgs); });
}

void ControlObject::PropertyChanged(std::string_view name) {
    const MemberInfo* member = m_table.Find(name);
    // A name the table lacks is still announced, with DISPID_UNKNOWN, so the sinks hear of bag
    // entries that are no member.
    m_points.NotifyChanged(member ? member->id : DISPID_UNKNOWN, name);
}

Variant ControlObject::Ambient(DISPID id) const {
    return m_site ? m_site->GetAmbientProperty(id) : Variant();
}

// Design mode needs an ambient that converts to False. No site, an Empty ambient and a value that
// does not convert all count as run mode.
bool ControlObject::AmbientUserMode() const {
    const Variant mode = Ambient(DISPID_AMBIENT_USERMODE);
    if (mode.IsEmpty()) {
        return true;
    }
    return mode.ToBoolean().ok() ? mode.ToBoolean().value() : true;
}

std::shared_ptr<IFontDisp> ControlObject::AmbientFont() const {
    // Without a site Ambient gives Empty, so that case and a site offering no font both end at the
    // default font.
    std::shared_ptr<IFontDisp> font = FontOf(Ambient(DISPID_AMBIENT_FONT));
    return font ? font : CreateStdFont();
}

} // namespace mor::com
