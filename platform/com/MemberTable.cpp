/*
 * Serves automation calls from a list of member records instead of hand-written switch code. The
 * builders wrap plain getters and setters into the uniform handler signatures, and a handler left
 * empty marks an operation the member does not support. Invoke finds the record by id, coerces the
 * arguments into private copies, runs the handler, and then converts its result to the declared
 * type. For methods it also carries changed copies back to by-reference arguments.
 */
#include "platform/com/MemberTable.h"

#include "platform/base/Check.h"
#include "platform/base/Format.h"

namespace mor::com {

MemberInfo Property(DISPID id, std::string name, VarType type, std::function<Variant()> get,
                    std::function<DispStatus(const Variant& value)> put) {
    MemberInfo member{id, std::move(name), MemberKind::Property, type};
    // An empty function must not be wrapped: the wrapper would itself test as present, and Invoke
    // would call into nothing instead of reporting that the property has no getter or setter.
    if (get) {
        member.get = [get = std::move(get)](std::span<Variant>) -> DispResult<Variant> {
            return get();
        };
    }
    if (put) {
        member.put = [put = std::move(put)](std::span<Variant>, const Variant& value) {
            return put(value);
        };
    }
    return member;
}

MemberInfo ObjectProperty(DISPID id, std::string name, std::function<Variant()> get,
                          std::function<DispStatus(const Variant& value)> putRef) {
    MemberInfo member = Property(id, std::move(name), VT_DISPATCH, std::move(get), putRef);
    // One setter serves both kinds of put, so assignment with or without Set ends in the same
    // code.
    member.putRef = member.put;
    return member;
}

MemberInfo Method(DISPID id, std::string name, VarType result, std::vector<ParamInfo> params,
                  MethodHandler method) {
    MemberInfo member{id, std::move(name), MemberKind::Method, result, std::move(params)};
    member.method = std::move(method);
    return member;
}

DispatchTable::DispatchTable(std::vector<MemberInfo> members) : m_members(std::move(members)) {}

// Searches in table order, so the first of two members with the same id wins. The pointer refers
// into the table's own vector and is valid no longer than that.
const MemberInfo* DispatchTable::Find(DISPID id) const {
    for (const MemberInfo& member : m_members) {
        if (member.id == id) {
            return &member;
        }
    }
    return nullptr;
}

const MemberInfo* DispatchTable::Find(std::string_view name) const {
    for (const MemberInfo& member : m_members) {
        if (EqualsNoCase(member.name, name)) {
            return &member;
        }
    }
    return nullptr;
}

DispResult<DISPID> DispatchTable::GetIDOfName(std::string_view name) const {
    const MemberInfo* member = Find(name);
    if (member == nullptr) {
        return MakeDispError(kErrNoSuchMember);
    }
    return member->id;
}

namespace {

// Copies of the arguments in their declared types, ready for a handler.
DispResult<std::vector<Variant>> CoerceArguments(const std::vector<ParamInfo>& params,
                                                 std::span<Variant> args) {
    // On success there is exactly one copy per declared parameter, so a handler may index up to
    // its parameter count without checking. With three parameters, the last two optional, and one
    // argument passed, it gets the converted argument and two Missing values.
    if (args.size() > params.size()) {
        return MakeDispError(kErrWrongArgumentCount);
    }
    std::vector<Variant> copies;
    copies.reserve(params.size());
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i >= args.size() || args[i].IsMissing()) {
            if (!params[i].optional) {
                return MakeDispError(kErrArgumentNotOptional);
            }
            copies.push_back(Variant::Missing());
            continue;
        }
        DispResult<Variant> coerced = args[i].ChangeType(params[i].type);
        if (!coerced) {
            return coerced.error();
        }
        copies.push_back(std::move(coerced).value());
    }
    return copies;
}

// A handler's changes go back to the arguments the caller passed by reference.
DispStatus WriteBack(std::span<Variant> args, const std::vector<Variant>& copies) {
    for (std::size_t i = 0; i < args.size() && i < copies.size(); ++i) {
        // An argument left out has nothing to receive, and one passed by value has no caller's
        // variable behind it. The first assignment that fails ends the loop, with earlier ones
        // already made.
        if (args[i].IsRef() && !copies[i].IsMissing()) {
            DispStatus status = args[i].Assign(copies[i]);
            if (!status) {
                return status;
            }
        }
    }
    return {};
}

DispStatus StoreResult(const MemberInfo& member, DispResult<Variant> value, Variant* result) {
    if (!value) {
        return value.error();
    }
    // A caller that wants no result still gets the handler's error, which is why the error test
    // comes first.
    if (result == nullptr) {
        return {};
    }
    // With no fixed type declared, the handler's value goes out unconverted.
    if (member.type == VT_EMPTY || member.type == VT_VARIANT) {
        *result = std::move(value).value();
        return {};
    }
    DispResult<Variant> typed = value.value().ChangeType(member.type);
    MOR_CHECK(typed.ok(), return typed.error());
    *result = std::move(typed).value();
    return {};
}

} // namespace

DispStatus DispatchTable::Invoke(DISPID id, std::uint16_t kind, std::span<Variant> args,
                                 Variant* result) const {
    const MemberInfo* member = Find(id);
    if (member == nullptr) {
        return MakeDispError(kErrNoSuchMember);
    }
    // Puts are tested first, so a kind that carries a put bit is handled as a put even if a get
    // bit is set too.
    if (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (member->kind != MemberKind::Property) {
            return MakeDispError(kErrNoSuchMember);
        }
        const bool byRef = (kind & DISPATCH_PROPERTYPUTREF) != 0;
        // A put by reference falls back to the plain put handler when the property has no separate
        // one.
        const PutHandler& put = byRef && member->putRef ? member->putRef : member->put;
        if (!put) {
            return MakeDispError(kErrSetNotSupportedReadOnly);
        }
        if (args.empty()) {
            return MakeDispError(kErrWrongArgumentCount);
        }
        // The new value is the last argument and whatever precedes it is an index: for arguments
        // (2, "x"), 2 is the index and "x" the value. The empty test above keeps size() - 1 from
        // wrapping around.
        const std::span<Variant> index = args.first(args.size() - 1);
        DispResult<std::vector<Variant>> copies = CoerceArguments(member->params, index);
        if (!copies) {
            return copies.error();
        }
        DispResult<Variant> value = args.back().ChangeType(member->type);
        if (!value) {
            return value.error();
        }
        return put(copies.value(), value.value());
    }
    // Basic cannot tell a property read from a function call by its syntax and may send both bits,
    // so a get or a method call is accepted for either kind of member.
    const bool asGet = (kind & DISPATCH_PROPERTYGET) != 0;
    const bool asMethod = (kind & DISPATCH_METHOD) != 0;
    if (member->kind == MemberKind::Property && (asGet || asMethod)) {
        if (!member->get) {
            return MakeDispError(kErrGetNotSupported);
        }
        DispResult<std::vector<Variant>> copies = CoerceArguments(member->params, args);
        if (!copies) {
            return copies.error();
        }
        return StoreResult(*member, member->get(copies.value()), result);
    }
    if (member->kind == MemberKind::Method && (asGet || asMethod) && member->method) {
        DispResult<std::vector<Variant>> copies = CoerceArguments(member->params, args);
        if (!copies) {
            return copies.error();
        }
        DispResult<Variant> value = member->method(copies.value());
        // Runs before the result is looked at, so changes to by-reference arguments reach the
        // caller even when the method failed.
        DispStatus back = WriteBack(args, copies.value());
        DispStatus stored = StoreResult(*member, std::move(value), result);
        // The handler's own error, or a failed result conversion, takes precedence over a failed
        // write-back.
        return stored ? back : stored;
    }
    return MakeDispError(kErrNoSuchMember);
}

} // namespace mor::com
