#pragma once
// The FlashPoint card libraries' entry points, as the console and the probe call them.
// "fp3d32.dll" (FlashPoint 3D) and "fpv32.dll" (FlashPoint VGA / 128) export the same calls;
// only "fpv32.dll" has FPV_SetMaskDelay. Every call answers -1 on failure, including any call
// made before FPV_Init or after the FPV_Cleanup that balances it.
//
// Argument types, as the callers use them:
// - results and plain arguments are 16-bit ints, except the AutoWindow flags (32-bit);
// - out-values are 32-bit ints written through a pointer;
// - the version record is 64 bytes, laid out below;
// - a window is an opaque pointer-sized handle, never dereferenced by the library;
// - a file path is a NUL-terminated single-byte path, Windows style ("c:\korvan32\...",
//   mapped under the drive root) or native.

#include <cstdint>

#if defined(MOR_FLASHPOINT_BUILD)
#define FPV_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define FPV_EXPORT extern "C"
#endif

// The 64-byte version record of FPV_GetVersionInfo; integers little-endian. Fields read by the
// console and the probe (the rest is zero):
//   offset  0  u16  record size, 64
//   offset  2  u16  library version (0x0100)
//   offset  6  u16  bus: 0 ISA, 1 PCI
//   offset  8  u16  on-board memory in KB (0x800 = 2 MB, 0x1000 = 4 MB)
//   offset 16  u32  board flags (bits 0x02 and 0x20 tell the VGA models apart)
//   offset 28  u16  board variant
struct FPV_VersionInfo {
    unsigned char bytes[64];
};

// FPV_Locate(): 0 when this library's card is in the PC, -1 when not.
FPV_EXPORT int16_t FPV_Locate(void);
// FPV_Init(): 0 when the card is set up; calls nest, each needs its FPV_Cleanup.
FPV_EXPORT int16_t FPV_Init(void);
FPV_EXPORT int16_t FPV_Cleanup(void);
// FPV_GetMiscParm(parameter, value): writes the parameter's 32-bit value; parameter 46 of the
// 3D card is its model (0 Plus, 1 Lite, 2 Pro). Unknown parameters: -1, value untouched.
FPV_EXPORT int16_t FPV_GetMiscParm(int16_t parameter, int32_t* value);
// FPV_GetVersionInfo(record): fills the 64-byte record.
FPV_EXPORT int16_t FPV_GetVersionInfo(FPV_VersionInfo* info);
// FPV_SetVideoConfig(input, standard, param3, param4): standard 1 PAL, 0 NTSC. The console
// passes (0, standard, 1, 0).
FPV_EXPORT int16_t FPV_SetVideoConfig(int16_t input, int16_t standard, int16_t param3,
                                      int16_t param4);
// Adjustments: 0 hue, 1 saturation, 2 brightness, 4 contrast, 6 sharpness (3 and 5 exist and
// are unused); values 0 to 63. FPV_GetVideoAdjustments answers the value itself.
FPV_EXPORT int16_t FPV_SetVideoAdjustments(int16_t adjustment, int16_t value);
FPV_EXPORT int16_t FPV_GetVideoAdjustments(int16_t adjustment);
// FPV_SetVideoWindow(left, top, width, height, show): the screen rectangle the card paints.
FPV_EXPORT int16_t FPV_SetVideoWindow(int16_t left, int16_t top, int16_t width, int16_t height,
                                      int16_t show);
// FPV_AutoWindow(window, x, y, width, height, flags): lets the card follow a window; the
// console passes zeros and the flags 0x1040E (3D) or 0x40E (VGA).
FPV_EXPORT int16_t FPV_AutoWindow(void* window, int16_t x, int16_t y, int16_t width, int16_t height,
                                  int32_t flags);
// FPV_VideoLive(on, source): 1 live, 0 frozen; the console passes source 2.
FPV_EXPORT int16_t FPV_VideoLive(int16_t on, int16_t source);
// FPV_GetLiveStatus(): 1 live, 0 frozen.
FPV_EXPORT int16_t FPV_GetLiveStatus(void);
// FPV_SaveFile(path, x, y, width, height, bitsPerPixel, reserved1, reserved2, reserved3):
// saves the picture of a screen rectangle as a 24-bit still; a ".tga" name gives a Targa
// file, any other name a BMP. The console passes 24, 0, 0, -1.
FPV_EXPORT int16_t FPV_SaveFile(const char* path, int16_t x, int16_t y, int16_t width,
                                int16_t height, int16_t bitsPerPixel, int16_t reserved1,
                                int16_t reserved2, int16_t reserved3);
// FPV_GetVideoRect(selector, x, y, width, height): selector 2 is the video window; the four
// values are left alone when the call fails.
FPV_EXPORT int16_t FPV_GetVideoRect(int16_t selector, int32_t* x, int32_t* y, int32_t* width,
                                    int32_t* height);
// FPV_SetMaskDelay(delay): "fpv32.dll" only; a delay of 0 or more.
FPV_EXPORT int16_t FPV_SetMaskDelay(int16_t delay);

// The same calls as taken from a library by name.
using FPV_LocateFn = int16_t (*)();
using FPV_InitFn = int16_t (*)();
using FPV_CleanupFn = int16_t (*)();
using FPV_GetMiscParmFn = int16_t (*)(int16_t, int32_t*);
using FPV_GetVersionInfoFn = int16_t (*)(FPV_VersionInfo*);
using FPV_SetVideoConfigFn = int16_t (*)(int16_t, int16_t, int16_t, int16_t);
using FPV_SetVideoAdjustmentsFn = int16_t (*)(int16_t, int16_t);
using FPV_GetVideoAdjustmentsFn = int16_t (*)(int16_t);
using FPV_SetVideoWindowFn = int16_t (*)(int16_t, int16_t, int16_t, int16_t, int16_t);
using FPV_AutoWindowFn = int16_t (*)(void*, int16_t, int16_t, int16_t, int16_t, int32_t);
using FPV_VideoLiveFn = int16_t (*)(int16_t, int16_t);
using FPV_GetLiveStatusFn = int16_t (*)();
using FPV_SaveFileFn = int16_t (*)(const char*, int16_t, int16_t, int16_t, int16_t, int16_t,
                                   int16_t, int16_t, int16_t);
using FPV_GetVideoRectFn = int16_t (*)(int16_t, int32_t*, int32_t*, int32_t*, int32_t*);
using FPV_SetMaskDelayFn = int16_t (*)(int16_t);

namespace mor::capture {

// Model numbers as the card reports them: the 3D card's FPV_GetMiscParm(46) value, and the
// index of the VGA card's version record in the probe's order.
enum class Model3D { Plus = 0, Lite = 1, Pro = 2 };
enum class ModelVga { Isa = 0, Vga128With2MB, LitePci, Vga128With4MB, PciWith2MB };

} // namespace mor::capture
