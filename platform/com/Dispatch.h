#pragma once
// Late-bound calls: a member is found by name (case ignored) or called by its dispatch id, as a
// property get, put, put by reference (Set) or a method. Arguments come in their natural order
// (first argument first); a property put takes the new value as its last argument. An argument
// made with Variant::Ref is passed by reference: the callee's change reaches the caller.

#include "platform/com/DispError.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace mor::com {

using DISPID = std::int32_t;
inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;

// The kinds of call, with automation's values so that they combine as flags.
enum InvokeKind : std::uint16_t {
    DISPATCH_METHOD = 0x1,
    DISPATCH_PROPERTYGET = 0x2,
    DISPATCH_PROPERTYPUT = 0x4,
    DISPATCH_PROPERTYPUTREF = 0x8,
};

class IDispatch : public IUnknown {
public:
    static constexpr const IID& kIid = IID_IDispatch;

    // The dispatch id of a member name, case ignored; error 438 for an unknown name.
    virtual DispResult<DISPID> GetIDOfName(std::string_view name) = 0;
    // Calls member `id` as `kind` (a get may also be asked as DISPATCH_METHOD |
    // DISPATCH_PROPERTYGET, as Basic does). `result` may be null when the caller wants none.
    virtual DispStatus Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                              Variant* result) = 0;

    // Conveniences over Invoke.
    DispResult<Variant> GetProperty(DISPID id);
    DispStatus PutProperty(DISPID id, Variant value);
    DispStatus PutPropertyRef(DISPID id, Variant value);
    DispResult<Variant> CallMethod(DISPID id, std::span<Variant> args);
    // By name: the id is looked up first.
    DispResult<Variant> GetProperty(std::string_view name);
    DispStatus PutProperty(std::string_view name, Variant value);
    DispResult<Variant> CallMethod(std::string_view name, std::span<Variant> args);
};

} // namespace mor::com
