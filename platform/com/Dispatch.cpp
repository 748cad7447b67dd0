/*
 * Wraps Invoke in simpler calls for gets, puts and methods. The overloads by name look the id up
 * and pass it to the overload by id, so a failed lookup returns its error and nothing is invoked.
 */
#include "platform/com/Dispatch.h"

namespace mor::com {

DispResult<Variant> IDispatch::GetProperty(DISPID id) {
    Variant result;
    // The argument list is empty, so a property that needs an index has to be read through Invoke
    // or CallMethod.
    DispStatus status = Invoke(id, DISPATCH_PROPERTYGET, {}, &result);
    if (!status) {
        return status.error();
    }
    return result;
}

DispStatus IDispatch::PutProperty(DISPID id, Variant value) {
    // The span covers the local parameter, which lives until Invoke returns; a callee must not
    // keep it.
    return Invoke(id, DISPATCH_PROPERTYPUT, std::span<Variant>(&value, 1), nullptr);
}

DispStatus IDispatch::PutPropertyRef(DISPID id, Variant value) {
    return Invoke(id, DISPATCH_PROPERTYPUTREF, std::span<Variant>(&value, 1), nullptr);
}

DispResult<Variant> IDispatch::CallMethod(DISPID id, std::span<Variant> args) {
    Variant result;
    DispStatus status = Invoke(id, DISPATCH_METHOD, args, &result);
    if (!status) {
        return status.error();
    }
    return result;
}

DispResult<Variant> IDispatch::GetProperty(std::string_view name) {
    DispResult<DISPID> id = GetIDOfName(name);
    if (!id) {
        return id.error();
    }
    return GetProperty(id.value());
}

DispStatus IDispatch::PutProperty(std::string_view name, Variant value) {
    DispResult<DISPID> id = GetIDOfName(name);
    if (!id) {
        return id.error();
    }
    return PutProperty(id.value(), std::move(value));
}

DispResult<Variant> IDispatch::CallMethod(std::string_view name, std::span<Variant> args) {
    DispResult<DISPID> id = GetIDOfName(name);
    if (!id) {
        return id.error();
    }
    return CallMethod(id.value(), args);
}

} // namespace mor::com
