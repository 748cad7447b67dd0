#pragma once
// The still conversion of the capture: a bitmap file's bytes, resized, as JPEG bytes.

#include "platform/base/Result.h"

#include <string>
#include <string_view>

namespace mor::imaging {

// Decodes the bitmap, scales it to `width` x `height` (smoothly, the aspect not kept, as the
// stills have always been stored) and encodes it as JPEG. A bitmap that does not decode is an
// error.
Result<std::string> BitmapToJpeg(std::string_view bitmapFile, int width, int height);

} // namespace mor::imaging
