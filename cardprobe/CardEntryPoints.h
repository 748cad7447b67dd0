#pragma once
// The entry points cardprobe takes by name from the card libraries it probes besides the two
// FlashPoint ones, as it calls them: results and plain arguments are 16-bit ints, out-values
// 32-bit ints written through a pointer, version records 64 bytes (integers little-endian).
// A card is located when its locate call answers 0.

#include <cstdint>

// "xpressm.dll" (XPress), board number first; XPM_GetVersionInfo's flags at offset 16.
using XPM_LocateFn = int16_t (*)(int16_t board);
using XPM_InitFn = int16_t (*)(int16_t board);
using XPM_GetVersionInfoFn = int16_t (*)(int16_t board, unsigned char* record);
using XPM_CleanupFn = int16_t (*)(int16_t board);

// "fbusmx.dll" (FlashBus MX) and "fbus32.dll" (FlashBus MV); FB_GetVersionInfo's flags at
// offset 16. FB_MultiBoard(3, board) locates a board of the MV library.
using FB_LocateFn = int16_t (*)();
using FB_InitFn = int16_t (*)();
using FB_GetMiscParmFn = int16_t (*)(int16_t parameter, int32_t* value);
using FB_GetVersionInfoFn = int16_t (*)(unsigned char* record);
using FB_CleanupFn = int16_t (*)();
using FB_MultiBoardFn = int16_t (*)(int16_t request, int16_t board);

// "lightning.dll" (XPress Lightning).
using XP_LocateFn = int16_t (*)();
