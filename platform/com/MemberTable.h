#pragma once
// A dispatch interface as data: each member with its dispatch id, name, kind, type, parameters
// and the code that serves it; each event with its id, name and parameters. A control fills
// these tables in its constructor, in the order of its interface, and DispatchTable serves
// calls from them.
//
// Before a handler runs, each argument has been coerced to its parameter's declared type
// (errors 13 and 6 as Basic raises them) into a copy the handler may change; when the caller
// passed the argument by reference, the copy is written back to the caller's variable after the
// handler returns, so a handler's change reaches the caller.

#include "platform/com/Dispatch.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace mor::com {

struct ParamInfo {
    std::string name;
    VarType type = VT_VARIANT;
    // A left-out optional argument arrives as Variant::Missing(); a required one gives error 449.
    bool optional = false;
};

enum class MemberKind { None = 0, Property, Method };

// args: the coerced arguments (for a property: its index arguments, none for most).
using GetHandler = std::function<DispResult<Variant>(std::span<Variant> args)>;
// value: the new value, coerced to the property's type (for a put by reference: as passed).
using PutHandler = std::function<DispStatus(std::span<Variant> args, const Variant& value)>;
using MethodHandler = std::function<DispResult<Variant>(std::span<Variant> args)>;

struct MemberInfo {
    DISPID id = DISPID_UNKNOWN;
    std::string name;
    MemberKind kind = MemberKind::None;
    // The property's type, or the method's result type (VT_EMPTY for none).
    VarType type = VT_EMPTY;
    std::vector<ParamInfo> params = {};
    GetHandler get = {};
    // A property without put (or putRef) refuses puts with error 383.
    PutHandler put = {};
    PutHandler putRef = {};
    MethodHandler method = {};
};

// Builders that keep one member on one line of a table.
MemberInfo Property(DISPID id, std::string name, VarType type, std::function<Variant()> get,
                    std::function<DispStatus(const Variant& value)> put = {});
// A property assigned with Set (an object such as a font): get, and put by reference; a plain
// put is accepted too, as Basic's containers do for fonts.
MemberInfo ObjectProperty(DISPID id, std::string name, std::function<Variant()> get,
                          std::function<DispStatus(const Variant& value)> putRef);
MemberInfo Method(DISPID id, std::string name, VarType result, std::vector<ParamInfo> params,
                  MethodHandler method);

struct EventInfo {
    DISPID id = DISPID_UNKNOWN;
    std::string name;
    std::vector<ParamInfo> params = {};
};

// Serves GetIDOfName and Invoke from a member table.
class DispatchTable {
public:
    DispatchTable() = default;
    explicit DispatchTable(std::vector<MemberInfo> members);

    const std::vector<MemberInfo>& members() const { return m_members; }
    const MemberInfo* Find(DISPID id) const;
    const MemberInfo* Find(std::string_view name) const;

    DispResult<DISPID> GetIDOfName(std::string_view name) const;
    // Errors: 438 unknown id or a kind the member lacks; 450 wrong argument count; 449 a
    // required argument missing; 13 and 6 from coercions; 383 a put of a property without one;
    // 394 a get of a property without one; otherwise what the handler returns.
    DispStatus Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                      Variant* result) const;

private:
    std::vector<MemberInfo> m_members;
};

} // namespace mor::com
