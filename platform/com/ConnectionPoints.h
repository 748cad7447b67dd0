#pragma once
// The sinks connected to one object, kept in the order they were connected. Raising an event
// calls every event sink in that order before returning; a sink may disconnect itself (or
// another) while an event is delivered, and one that is gone is not called.

#include "platform/com/EventSink.h"
#include "platform/com/MemberTable.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace mor::com {

class ConnectionPoints {
public:
    ConnectionPoints() = default;
    explicit ConnectionPoints(std::vector<EventInfo> events);

    const std::vector<EventInfo>& events() const { return m_events; }
    const EventInfo* FindEvent(DISPID id) const;
    const EventInfo* FindEvent(std::string_view name) const;

    // A cookie (never 0) that disconnects the sink again.
    std::uint32_t Advise(std::shared_ptr<IEventSink> sink);
    bool Unadvise(std::uint32_t cookie);
    std::uint32_t AdvisePropertyNotify(std::shared_ptr<IPropertyNotifySink> sink);
    bool UnadvisePropertyNotify(std::uint32_t cookie);
    std::size_t SinkCount() const { return m_sinks.size(); }
    // Drops every sink of both kinds (the object is going away).
    void DisconnectAll();

    // Raises event `id` with the raiser's values: each sink gets them by reference, and after the
    // last sink `args` holds what the sinks left there (coerced to the declared types). An
    // unknown id, or a wrong argument count, is a bug of the raiser: reported, nothing raised.
    void Raise(DISPID id, std::span<Variant> args);
    void Raise(std::string_view name, std::span<Variant> args);
    void NotifyChanged(DISPID id, std::string_view name);

private:
    template <class Sink>
    struct Connection {
        std::uint32_t cookie = 0;
        std::shared_ptr<Sink> sink;
    };
    std::vector<EventInfo> m_events;
    std::vector<Connection<IEventSink>> m_sinks;
    std::vector<Connection<IPropertyNotifySink>> m_notifySinks;
    std::uint32_t m_nextCookie = 1;
};

} // namespace mor::com
