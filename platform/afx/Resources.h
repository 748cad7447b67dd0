#pragma once
// The program's resources by their original numbers: pictures (bitmaps, icons, cursors) and the
// string table. Each later part registers what it draws or shows; a picture may come from a
// file, from pixels, or be drawn once through a device context.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"
#include "platform/base/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDC;

namespace mor::afx {

enum class ResourceKind { None = 0, Bitmap, Icon, Cursor };

// Pixels row by row; `transparent` pixels are left out (icons, cursors).
void RegisterImage(ResourceKind kind, UINT id, int width, int height,
                   const std::vector<COLORREF>& pixels, std::optional<COLORREF> transparent = {});
// A BMP, PNG or JPEG file.
Result<void> RegisterImageFile(ResourceKind kind, UINT id, const std::filesystem::path& file);
// Drawn once, on first use, on a transparent picture of `size`.
void RegisterDrawnImage(ResourceKind kind, UINT id, CSize size, std::function<void(CDC&)> draw);
// The picture, or null when none is registered.
const AfxImage* FindImage(ResourceKind kind, UINT id);
CSize ImageSize(const AfxImage* image);
// Counts the registrations: a picture made of registered images is stale once it changes.
uint64_t ImagesGeneration();
HCURSOR StandardCursor(UINT idc);
// A resource named by a string (the bitmap "BTTN_VM_0U"): the number it is registered and
// found under, one per name whatever its case.
UINT NamedResourceId(const std::string& name);

void RegisterString(UINT id, std::string text);

} // namespace mor::afx

// The string of the string table, or empty when there is none.
std::string AfxLoadString(UINT nID);
BOOL AfxLoadString(UINT nID, std::string& text);
