#pragma once
// Hosting controls made by class identifier. After AfxEnableControlContainer, a template entry
// ActiveX(id, "{class identifier}", ...) and CWnd::CreateControl make the control a child of
// its parent with its id and rectangle. Before the control's Initialize runs, the parent's
// ambients (OnAmbientProperty) and its sinks (OnControlEvent, OnControlPropertyChanged) are
// connected, so the events of creation reach the container. A class that cannot be made (not
// registered, its library missing or without the class) is logged and the control is left out.
//
// The type codes of InvokeHelper, GetProperty and SetProperty are automation's; a parameter
// list is a byte string of VTS_ codes, as in `static BYTE params[] = VTS_PI2 VTS_PI2;`.
//
// Arguments after the list, by code: VTS_I2 int, VTS_I4 long, VTS_R4 and VTS_R8 double,
// VTS_BSTR const char*, VTS_BOOL BOOL, VTS_UI1 int, VTS_VARIANT const mor::com::Variant*,
// VTS_DISPATCH const std::shared_ptr<mor::com::IDispatch>*; by reference (the callee's change
// reaches the variable): VTS_PI2 short*, VTS_PI4 long*, VTS_PR4 float*, VTS_PR8 double*,
// VTS_PBSTR std::string*, VTS_PBOOL short* (-1/0), VTS_PUI1 BYTE*, VTS_PVARIANT
// mor::com::Variant*. Results through pvRet: VT_I2 short*, VT_I4 long*, VT_R4 float*, VT_R8
// double*, VT_BSTR std::string*, VT_BOOL BOOL*, VT_UI1 BYTE*, VT_VARIANT mor::com::Variant*,
// VT_DISPATCH std::shared_ptr<mor::com::IDispatch>*.

#include "platform/afx/AfxTypes.h"
#include "platform/com/ControlSite.h"
#include "platform/com/Dispatch.h"
#include "platform/com/EventSink.h"
#include "platform/com/PropertyBag.h"
#include "platform/com/Variant.h"

void AfxEnableControlContainer();

using mor::com::DISPATCH_METHOD;
using mor::com::DISPATCH_PROPERTYGET;
using mor::com::DISPATCH_PROPERTYPUT;
using mor::com::DISPATCH_PROPERTYPUTREF;
using mor::com::DISPID;
using mor::com::VT_BOOL;
using mor::com::VT_BSTR;
using mor::com::VT_DISPATCH;
using mor::com::VT_EMPTY;
using mor::com::VT_I2;
using mor::com::VT_I4;
using mor::com::VT_R4;
using mor::com::VT_R8;
using mor::com::VT_UI1;
using mor::com::VT_VARIANT;

// By reference in a VTS_ list.
inline constexpr BYTE VT_MFCBYREF = 0x40;

#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PUI1 "\x51"
