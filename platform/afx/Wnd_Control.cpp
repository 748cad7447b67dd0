// CWnd as the container of a control made by class identifier: creation, late-bound calls by
// dispatch id, saving its state, and the parent's hooks for events, notices and ambients.

#include "platform/afx/Wnd.h"

#include "platform/afx/ControlContainer.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/afx/qt/ControlSite.h"
#include "platform/afx/qt/Controls.h"
#include "platform/base/Check.h"
#include "platform/base/Format.h"
#include "platform/com/Control.h"
#include "platform/win/Warning.h"

#include <cstdarg>
#include <cstring>
#include <vector>

using mor::com::Variant;

namespace {

// One argument of a VTS_ list: the value passed, and where a by-reference one goes back.
struct NativeArg {
    // The VTS_ byte as given, by-reference bit included; StoreNative needs that bit to choose how
    // a boolean is stored.
    BYTE code = 0;
    // Null for an argument passed by value; InvokeHelperV copies a value back only where this is
    // set.
    void* target = nullptr;
};

// Reads the one variable argument that `code` announces and turns it into a Variant. The list is
// taken by reference so that the next call goes on after it; the codes must therefore match what
// was passed, in order. False, for a null by-reference pointer or an unknown code, ends the whole
// call.
bool TakeArgument(BYTE code, va_list& args, Variant& value, NativeArg& native) {
    native.code = code;
    switch (code) {
    // Small types widen when passed through `...`: a short or byte arrives as int, a float as
    // double, so they are read that way and then narrowed.
    case VT_I2:
        value = Variant::Integer(static_cast<std::int16_t>(va_arg(args, int)));
        return true;
    case VT_I4:
        value = Variant::Long(static_cast<std::int32_t>(va_arg(args, long)));
        return true;
    case VT_R4:
        value = Variant::Single(static_cast<float>(va_arg(args, double)));
        return true;
    case VT_R8:
        value = Variant::Double(va_arg(args, double));
        return true;
    case VT_BSTR: {
        const char* text = va_arg(args, const char*);
        value = Variant::String(text ? text : "");
        return true;
    }
    case VT_BOOL:
        value = Variant::Boolean(va_arg(args, BOOL) != 0);
        return true;
    case VT_UI1:
        value = Variant::Byte(static_cast<std::uint8_t>(va_arg(args, int)));
        return true;
    case VT_VARIANT: {
        const auto* given = va_arg(args, const Variant*);
        value = given ? given->Deref() : Variant();
        return true;
    }
    case VT_DISPATCH: {
        // An object comes as a pointer to the caller's shared_ptr; a null pointer gives an empty
        // object reference.
        const auto* given = va_arg(args, const std::shared_ptr<mor::com::IDispatch>*);
        value = Variant::Object(given ? *given : nullptr);
        return true;
    }
    default:
        break;
    }
    // The by-reference codes carry a pointer to the caller's variable. Its current value goes in,
    // so the control can read it as well as change it.
    native.target = va_arg(args, void*);
    if (native.target == nullptr) {
        return false;
    }
    switch (code) {
    case VT_MFCBYREF | VT_I2:
        value = Variant::Integer(*static_cast<short*>(native.target));
        return true;
    case VT_MFCBYREF | VT_I4:
        value = Variant::Long(static_cast<std::int32_t>(*static_cast<long*>(native.target)));
        return true;
    case VT_MFCBYREF | VT_R4:
        value = Variant::Single(*static_cast<float*>(native.target));
        return true;
    case VT_MFCBYREF | VT_R8:
        value = Variant::Double(*static_cast<double*>(native.target));
        return true;
    case VT_MFCBYREF | VT_BSTR:
        value = Variant::String(*static_cast<std::string*>(native.target));
        return true;
    case VT_MFCBYREF | VT_DISPATCH:
        value = Variant::Object(*static_cast<std::shared_ptr<mor::com::IDispatch>*>(native.target));
        return true;
    case VT_MFCBYREF | VT_BOOL:
        // A by-reference boolean is a short, unlike the BOOL passed by value.
        value = Variant::Boolean(*static_cast<short*>(native.target) != 0);
        return true;
    case VT_MFCBYREF | VT_UI1:
        value = Variant::Byte(*static_cast<BYTE*>(native.target));
        return true;
    case VT_MFCBYREF | VT_VARIANT:
        value = static_cast<Variant*>(native.target)->Deref();
        return true;
    default:
        return false;
    }
}

// Stores `value` as the native type `code` (a result type, or a by-reference code) at `target`.
mor::com::DispStatus StoreNative(BYTE code, const Variant& value, void* target) {
    // Without the by-reference bit the code is a plain variant type. The value is converted before
    // anything is written, so a failed conversion leaves the target as it was.
    const auto type = static_cast<mor::com::VarType>(code & ~VT_MFCBYREF);
    mor::com::DispResult<Variant> typed = value.ChangeType(type);
    if (!typed) {
        return typed.error();
    }
    const Variant& v = typed.value();
    const bool byRef = (code & VT_MFCBYREF) != 0;
    switch (type) {
    case VT_I2:
        *static_cast<short*>(target) = v.iVal();
        break;
    case VT_I4:
        *static_cast<long*>(target) = v.lVal();
        break;
    case VT_R4:
        *static_cast<float*>(target) = v.fltVal();
        break;
    case VT_R8:
        *static_cast<double*>(target) = v.dblVal();
        break;
    case VT_BSTR:
        *static_cast<std::string*>(target) = v.bstrVal();
        break;
    case VT_BOOL:
        // A by-reference boolean is a short holding -1 for true, a result is a BOOL holding TRUE.
        // The write must match the width of the caller's variable.
        if (byRef) {
            *static_cast<short*>(target) = v.boolVal() ? -1 : 0;
        } else {
            *static_cast<BOOL*>(target) = v.boolVal() ? TRUE : FALSE;
        }
        break;
    case VT_UI1:
        *static_cast<BYTE*>(target) = v.bVal();
        break;
    case VT_VARIANT:
        *static_cast<Variant*>(target) = v;
        break;
    case VT_DISPATCH:
        *static_cast<std::shared_ptr<mor::com::IDispatch>*>(target) = v.pdispVal();
        break;
    default:
        return mor::com::MakeDispError(mor::com::kErrTypeMismatch);
    }
    return {};
}

// Runs one late-bound call in order: find the control, read the arguments, invoke, copy
// by-reference values back, store the result. The first step that fails is reported and ends the
// call with FALSE. A failure after the invoke does not undo it, and values already copied back
// stay changed.
BOOL InvokeHelperV(const CWnd* wnd, long dispid, WORD flags, WORD vtRet, void* pvRet,
                   const BYTE* params, va_list& list) {
    const UINT id = static_cast<UINT>(wnd->GetDlgCtrlID());
    auto fail = [&](const mor::com::DispError& error) {
        mor::win::ReportWarning(mor::Format(
            "Call of member 0x%08lX of control %u failed: error %ld: %s",
            static_cast<unsigned long>(dispid), id, error.number, error.description.c_str()));
        return FALSE;
    };
    mor::afx::ControlSite* site = mor::afx::ControlSite::Of(wnd);
    if (site == nullptr || !site->control()) {
        return fail(mor::com::MakeDispError(mor::com::kErrObjectNotSet));
    }
    // The list has one byte for each argument and ends with 0, so its length is the argument
    // count; a null list means none.
    const std::size_t count = params ? std::strlen(reinterpret_cast<const char*>(params)) : 0;
    // Reserved up front: the by-reference arguments point into `values`.
    std::vector<Variant> values(count);
    std::vector<Variant> args(count);
    std::vector<NativeArg> natives(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!TakeArgument(params[i], list, values[i], natives[i])) {
            return fail(mor::com::MakeDispError(mor::com::kErrInvalidCall));
        }
        // A by-reference argument gives the control a reference into `values`, so what the control
        // writes is there for the copy back after the call.
        args[i] = natives[i].target ? Variant::Ref(values[i]) : values[i];
    }
    Variant result;
    // Keeps the control alive through calls that end its site.
    const std::shared_ptr<mor::com::IControl> control = site->control();
    // Without pvRet the control is told that no result is wanted.
    mor::com::DispStatus status = control->Invoke(static_cast<mor::com::DISPID>(dispid), flags,
                                                  args, pvRet ? &result : nullptr);
    if (!status) {
        return fail(status.error());
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (natives[i].target) {
            mor::com::DispStatus back = StoreNative(natives[i].code, values[i], natives[i].target);
            if (!back) {
                return fail(back.error());
            }
        }
    }
    // VT_EMPTY marks a call without a result, as SetProperty makes it; pvRet is then left alone.
    if (pvRet != nullptr && vtRet != VT_EMPTY) {
        mor::com::DispStatus stored = StoreNative(static_cast<BYTE>(vtRet), result, pvRet);
        if (!stored) {
            return fail(stored.error());
        }
    }
    return TRUE;
}

} // namespace

BOOL CWnd::CreateControl(const std::string& classId, const char* windowName, DWORD style,
                         const CRect& rect, CWnd* pParent, UINT nID) {
    return CreateControl(classId, windowName, style, rect, pParent, nID, nullptr);
}

BOOL CWnd::CreateControl(const std::string& classId, const char* windowName, DWORD style,
                         const CRect& rect, CWnd* pParent, UINT nID,
                         const mor::com::PropertyBag* pPersist) {
    // Without a control host the console runs without the control.
    DialogControl control = ActiveX(nID, classId, {}, style);
    control.text = windowName ? windowName : "";
    // CreateOwnedControl is not passed the saved state or this size struct; they are published
    // through SetPendingControl for the time of the call. `pending` lives on this stack frame, so
    // the pointer must be cleared before returning.
    const mor::afx::PendingControl pending{pPersist, QSize(rect.Width(), rect.Height())};
    mor::afx::SetPendingControl(&pending);
    const BOOL made = mor::afx::CreateOwnedControl(this, control, rect, pParent);
    mor::afx::SetPendingControl(nullptr);
    return made;
}

BOOL CWnd::InvokeHelper(long dwDispID, WORD wFlags, WORD vtRet, void* pvRet,
                        const BYTE* pbParamInfo, ...) {
    va_list list;
    va_start(list, pbParamInfo);
    const BOOL done = InvokeHelperV(this, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, list);
    va_end(list);
    return done;
}

BOOL CWnd::GetProperty(long dwDispID, WORD vtProp, void* pvProp) const {
    // Not read: with a null parameter list the argument count is 0.
    va_list none{};
    return InvokeHelperV(this, dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr, none);
}

BOOL CWnd::SetProperty(long dwDispID, unsigned vtProp, ...) {
    // A one-entry type list with its closing 0: for VT_I4, which is 3, it is {3, 0}, and
    // InvokeHelperV counts one argument.
    const BYTE params[2] = {static_cast<BYTE>(vtProp), 0};
    // An object is assigned by reference, other types by value.
    const WORD flags = vtProp == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    va_list list;
    va_start(list, vtProp);
    const BOOL done = InvokeHelperV(this, dwDispID, flags, VT_EMPTY, nullptr, params, list);
    va_end(list);
    return done;
}

// The caller shares ownership, so the control object can outlive its window while the pointer is
// held.
std::shared_ptr<mor::com::IUnknown> CWnd::GetControlUnknown() const {
    mor::afx::ControlSite* site = mor::afx::ControlSite::Of(this);
    return site ? site->control() : nullptr;
}

// With no site or no control the bag is left untouched.
BOOL CWnd::SaveControlState(mor::com::PropertyBag& bag) const {
    mor::afx::ControlSite* site = mor::afx::ControlSite::Of(this);
    if (site == nullptr || !site->control()) {
        return FALSE;
    }
    site->control()->WriteProperties(bag);
    return TRUE;
}

void CWnd::OnControlEvent(UINT, const mor::com::EventCall&) {}

void CWnd::OnControlPropertyChanged(UINT, long, const std::string&) {}

// Returning FALSE selects the framework's default, so pvar stays unset here.
BOOL CWnd::OnAmbientProperty(UINT, long, mor::com::Variant*) {
    return FALSE;
}
