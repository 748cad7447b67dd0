/*
 * Converts the values that cross between a container and a control: text changes encoding,
 * everything else passes unchanged. For a call, InvokeFromContainer has a ContainerCall take the
 * arguments, serves the control from those copies, writes by-reference changes back, and only then
 * converts the error or the result. RaiseToContainer runs the opposite way, sending converted
 * values out to the sinks and bringing their changes back into the control's own values.
 */
#include "platform/com/ContainerEdge.h"

#include "platform/base/Cp1252.h"
#include "platform/win/Warning.h"

#include <algorithm>

namespace mor::com {

// The reference is followed first, so the answer is a plain value even for a by-reference
// argument; TakeArguments relies on this to hold a copy of its own.
DispResult<Variant> ValueFromContainer(const Variant& value, long refusal) {
    const Variant& plain = value.Deref();
    if (plain.ValueType() != VT_BSTR) {
        return plain;
    }
    Result<std::string> text = Utf8ToCp1252(plain.bstrVal());
    if (!text) {
        return DispError{refusal, text.error().message};
    }
    return Variant::String(std::move(text).value());
}

Variant ValueToContainer(const Variant& value) {
    const Variant& plain = value.Deref();
    if (plain.ValueType() != VT_BSTR) {
        return plain;
    }
    return Variant::String(Cp1252ToUtf8(plain.bstrVal()));
}

DispError ErrorToContainer(DispError error) {
    error.description = Cp1252ToUtf8(error.description);
    error.source = Cp1252ToUtf8(error.source);
    return error;
}

DispStatus ContainerCall::TakeArguments(std::uint16_t kind, std::span<Variant> args) {
    // A put or a Set gives 380 for a refusal in any of its arguments, not just the new value; a
    // get or a method gives 5. Kind 0x4 gives 380, kind 0x3 gives 5.
    const long refusal = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0
                             ? kErrInvalidPropertyValue
                             : kErrInvalidCall;
    // Sized once: the control's references point into it.
    m_held.assign(args.size(), Variant());
    m_inner.clear();
    m_inner.reserve(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        DispResult<Variant> value = ValueFromContainer(args[i], refusal);
        if (!value) {
            return value.error();
        }
        // A by-value argument leaves its m_held slot Empty, which keeps index i the same in m_held
        // and args for WriteBack.
        if (!args[i].IsRef()) {
            m_inner.push_back(std::move(value).value());
            continue;
        }
        m_held[i] = std::move(value).value();
        // Only the by-reference flag is stripped: VT_BYREF | VT_BSTR refers to the held copy as
        // VT_BSTR, so the control sees the type the caller's variable has.
        m_inner.push_back(Variant::Ref(m_held[i], static_cast<VarType>(args[i].vt() & ~VT_BYREF)));
    }
    return {};
}

DispStatus ContainerCall::WriteBack(std::span<Variant> args) {
    for (std::size_t i = 0; i < args.size() && i < m_held.size(); ++i) {
        if (!args[i].IsRef()) {
            continue;
        }
        // The first failed assignment ends the loop; variables before it already have their new
        // values.
        if (DispStatus status = args[i].Assign(ValueToContainer(m_held[i])); !status) {
            return status;
        }
    }
    return {};
}

namespace {

// A reference counts whatever it holds now, since the control may leave text in it. Calls with
// neither text nor references skip the copying.
bool CarriesText(std::span<Variant> args) {
    return std::any_of(args.begin(), args.end(), [](const Variant& arg) {
        return arg.IsRef() || arg.ValueType() == VT_BSTR;
    });
}

} // namespace

DispStatus InvokeFromContainer(
    std::uint16_t kind, std::span<Variant> args, Variant* result,
    const std::function<DispStatus(std::span<Variant> args, Variant* result)>& serve) {
    DispStatus status;
    DispStatus written;
    if (!CarriesText(args)) {
        status = serve(args, result);
    } else {
        ContainerCall call;
        if (DispStatus taken = call.TakeArguments(kind, args); !taken) {
            return taken;
        }
        status = serve(call.ControlArguments(), result);
        // Runs even when the control failed, so changes made before the error still reach the
        // caller. A failure here waits in `written`, because the control's own error comes first.
        written = call.WriteBack(args);
    }
    if (!status) {
        return ErrorToContainer(status.error());
    }
    if (result != nullptr) {
        *result = ValueToContainer(*result);
    }
    return written;
}

void RaiseToContainer(std::span<Variant> args,
                      const std::function<void(std::span<Variant> args)>& raise) {
    // Text converts; any other value the control holds itself moves across and back, so a
    // picture's or a block's bytes are not copied twice an event.
    auto movesAsItIs = [](const Variant& value) {
        return !value.IsRef() && value.ValueType() != VT_BSTR;
    };
    std::vector<Variant> outer;
    outer.reserve(args.size());
    for (Variant& arg : args) {
        // Text goes out as a converted copy, so args[i] keeps the control's string meanwhile; a
        // moved value is away until the loop below returns it.
        outer.push_back(movesAsItIs(arg) ? std::move(arg) : ValueToContainer(arg));
    }
    raise(outer);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].IsRef() && movesAsItIs(outer[i])) {
            args[i] = std::move(outer[i]);
            continue;
        }
        DispResult<Variant> back = ValueFromContainer(outer[i], kErrInvalidCall);
        if (!back) {
            win::ReportWarning("An event's argument written by the container is not taken: " +
                               back.error().description);
            continue;
        }
        if (args[i].IsRef()) {
            (void)args[i].Assign(std::move(back).value());
        } else {
            args[i] = std::move(back).value();
        }
    }
}

} // namespace mor::com
