#pragma once
// Pictures for the maps, the title window and the capture window: load a BMP, PNG, JPEG or TGA
// file, read its size, give it a display rectangle, draw it into a device context (scaled to
// that rectangle) and free it. A picture is a handle: empty until a load succeeds, empty again
// after Free or a failed load.

#include "platform/afx/AfxTypes.h"
#include "platform/afx/Geometry.h"
#include "platform/base/Result.h"

#include <filesystem>
#include <memory>
#include <string>

class CDC;
class QImage;

namespace mor::imaging {

class Picture {
public:
    Picture();
    ~Picture();
    Picture(Picture&& other) noexcept;
    Picture& operator=(Picture&& other) noexcept;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Replaces what the handle held. A file that is missing, unreadable or not a picture of a
    // known kind is an error naming the file; the handle is then empty.
    Result<void> Load(const std::filesystem::path& file);
    // The same from a file's bytes already in memory (BMP, PNG, JPEG).
    Result<void> LoadFromMemory(const std::string& bytes);
    // Whether the handle holds a picture.
    bool IsLoaded() const;
    // Width and height in pixels; (0, 0) when empty.
    CSize GetSize() const;
    // Where Draw puts the picture, in the device context's coordinates. Until one is set the
    // picture is drawn at (0, 0) at its own size.
    void SetDisplayRect(const CRect& rect);
    CRect GetDisplayRect() const;
    // Draws the picture scaled into its display rectangle, or into `rect`. FALSE when empty or
    // when the device context cannot draw.
    BOOL Draw(CDC& dc) const;
    BOOL Draw(CDC& dc, const CRect& rect) const;
    void Free();

private:
    Result<void> Take(const Result<QImage>& image, const std::string& name);

    struct Data;
    std::unique_ptr<Data> m_data;
};

// Loads a picture into a new handle.
Result<Picture> LoadPicture(const std::filesystem::path& file);

} // namespace mor::imaging
