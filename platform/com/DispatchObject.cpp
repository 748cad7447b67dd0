/*
 * Serves an automation object straight from its member table, which a derived class sets before
 * the first call.
 */
#include "platform/com/DispatchObject.h"

namespace mor::com {

void* DispatchObject::QueryInterface(const IID& iid) {
    if (iid == IID_IDispatch) {
        return static_cast<IDispatch*>(this);
    }
    return iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
}

DispResult<DISPID> DispatchObject::GetIDOfName(std::string_view name) {
    return m_table.GetIDOfName(name);
}

DispStatus DispatchObject::Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                                  Variant* result) {
    // Arguments and result pass as they stand, without the text conversion that ControlObject puts
    // around its table.
    return m_table.Invoke(id, kind, args, result);
}

} // namespace mor::com
