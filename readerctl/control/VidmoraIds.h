#pragma once
// The identifiers by which containers find the video reader control.

#include "platform/com/Guid.h"

namespace mor::readerctl {

// coclass Vidmora
inline constexpr com::CLSID CLSID_Vidmora{
    0x6C2ADAE4, 0x205D, 0x4C79, {0xA9, 0xEC, 0x7A, 0x0B, 0x02, 0xF0, 0x42, 0xA7}};
// default interface _Vidmora
inline constexpr com::IID IID__Vidmora{
    0x3A4B7D11, 0x304E, 0x4A58, {0x94, 0xB7, 0x0D, 0x72, 0x49, 0xC9, 0x93, 0xE7}};
// event interface __Vidmora
inline constexpr com::IID DIID___Vidmora{
    0x62141852, 0xFA64, 0x4442, {0x82, 0x55, 0x6D, 0x52, 0x3F, 0x50, 0x1F, 0x74}};
// type library
inline constexpr com::Guid LIBID_Trevicon{
    0xAAEF0F47, 0x64AD, 0x4BCC, {0x9A, 0x63, 0xD2, 0xE4, 0x09, 0x43, 0xDD, 0x03}};

inline constexpr const char* kVidmoraProgId = "Trevicon.Vidmora";
inline constexpr const char* kTreviconLibrary = "Trevicon.dll";

} // namespace mor::readerctl
