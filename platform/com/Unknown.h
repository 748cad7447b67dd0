#pragma once
// The root of every automation object: it answers which of our interfaces it has, by interface
// identifier. Objects live in std::shared_ptr; an interface pointer shares its object's life.
// Asking by identifier rather than by dynamic_cast also works across a library loaded by name.

#include "platform/com/ComIds.h"

#include <memory>

namespace mor::com {

class IUnknown {
public:
    static constexpr const IID& kIid = IID_IUnknown;
    virtual ~IUnknown() = default;
    // The object seen as the interface `iid`, or null when it has none.
    virtual void* QueryInterface(const IID& iid) = 0;
};

// The object `object` as interface I (one with a static kIid), sharing its life; null when the
// object lacks it.
template <class I, class From>
std::shared_ptr<I> QueryInterface(const std::shared_ptr<From>& object) {
    if (!object) {
        return nullptr;
    }
    void* raw = object->QueryInterface(I::kIid);
    if (raw == nullptr) {
        return nullptr;
    }
    return std::shared_ptr<I>(object, static_cast<I*>(raw));
}

} // namespace mor::com
