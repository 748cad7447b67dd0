#pragma once
// The identifiers of the automation layer's own interfaces and classes, in one place. They are
// ours: nothing outside this suite knows them. A control's own class and event identifiers live
// with the control.

#include "platform/com/Guid.h"

namespace mor::com {

inline constexpr IID IID_IUnknown{0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x01}};
inline constexpr IID IID_IDispatch{0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x02}};
inline constexpr IID IID_IClassFactory{
    0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x03}};
inline constexpr IID IID_IControl{0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x04}};
inline constexpr IID IID_IEventSink{0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x05}};
inline constexpr IID IID_IPropertyNotifySink{
    0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x06}};
inline constexpr IID IID_IFontDisp{0x5A0C1E00, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x07}};

// The standard font object (StdFont).
inline constexpr CLSID CLSID_StdFont{0x5A0C1E01, 0x7B31, 0x4E52, {0x9D, 0x10, 0, 0, 0, 0, 0, 0x01}};

} // namespace mor::com
