/*
 * Loads pictures into bitmaps and stretches them into device contexts. File or memory bytes are
 * decoded to a QImage, by Qt or, for a .tga file that Qt cannot read, by DecodeTga; Take then
 * turns either outcome into the handle's Data or into an error with the picture's name. Everything
 * a loaded picture has, its display rectangle included, lives in Data, so a null m_data is the
 * empty state that the other methods test for.
 */
#include "platform/imaging/Picture.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/base/Format.h"
#include "platform/imaging/TgaReader.h"
#include "platform/win/FileIo.h"
#include "platform/win/WinPath.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <optional>

namespace mor::imaging {

struct Picture::Data {
    // The picture as a bitmap, so drawing is a plain stretch from a memory device context.
    CBitmap bitmap;
    // Unset until SetDisplayRect; GetDisplayRect then answers with the picture's own size at (0,
    // 0).
    std::optional<CRect> displayRect;
};

namespace {

// Goes by the extension in either case, not by the content.
bool IsTargaName(const std::filesystem::path& file) {
    return EqualsNoCase(file.extension().string(), ".tga");
}

// The list of formats is asked for once and the answer kept for the rest of the run.
bool QtReadsTarga() {
    static const bool reads = QImageReader::supportedImageFormats().contains("tga");
    return reads;
}

Result<QImage> DecodeWithQt(const std::string& bytes) {
    // fromRawData does not copy, so `bytes` must outlive the reader; it does, as the decoding ends
    // within this function.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // Checked before read(), so a picture with a side over kMaxPictureSide is refused without
    // decoding its pixels.
    if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) {
        return MakeError(
            Format("size %d x %d is larger than %d", size.width(), size.height(), kMaxPictureSide));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return MakeError(mor::afx::FromQtLossy(reader.errorString()));
    }
    return image;
}

Result<QImage> DecodeTarga(const std::string& bytes) {
    Result<DecodedPixels> decoded = DecodeTga(std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (!decoded) {
        return decoded.error();
    }
    const DecodedPixels& d = decoded.value();
    QImage image(d.width, d.height, QImage::Format_RGB32);
    for (int y = 0; y < d.height; ++y) {
        // Both sides hold 32-bit 0xFFRRGGBB pixels from the top row down, so each row is copied
        // unchanged.
        std::copy_n(d.pixels.data() + static_cast<size_t>(y) * d.width, d.width,
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    }
    return image;
}

} // namespace

Picture::Picture() = default;
Picture::~Picture() = default;
Picture::Picture(Picture&& other) noexcept = default;
Picture& Picture::operator=(Picture&& other) noexcept = default;

Result<void> Picture::Load(const std::filesystem::path& file) {
    // Emptied before anything can fail, so an error never leaves the former picture in the handle.
    Free();
    const std::string name = win::MessageNameOf(file);
    Result<std::optional<std::string>> bytes = win::ReadFileIfExists(file);
    if (!bytes) {
        return MakeError(Format("cannot read %s: %s", name.c_str(), bytes.error().message.c_str()));
    }
    if (!bytes.value()) {
        return MakeError(Format("cannot read %s: no such file", name.c_str()));
    }
    const std::string& content = *bytes.value();
    // Qt is preferred even for a .tga when it lists the format; DecodeTarga steps in only when it
    // does not.
    return Take(IsTargaName(file) && !QtReadsTarga() ? DecodeTarga(content) : DecodeWithQt(content),
                name);
}

Result<void> Picture::LoadFromMemory(const std::string& bytes) {
    Free();
    // There is no file name to tell a Targa by here, so the bytes go to Qt alone.
    return Take(DecodeWithQt(bytes), "the picture in memory");
}

Result<void> Picture::Take(const Result<QImage>& image, const std::string& name) {
    if (!image) {
        return MakeError(Format("cannot load %s: %s", name.c_str(), image.error().message.c_str()));
    }
    // The new Data is built aside and moved into m_data only when complete; an error on the way
    // leaves the handle empty.
    auto data = std::make_unique<Data>();
    if (!data->bitmap.CreateBitmap(image.value().width(), image.value().height())) {
        return MakeError(Format("cannot load %s: no room for the picture", name.c_str()));
    }
    // The bitmap's own image is replaced by the decoded one, converted to RGB32 whatever the
    // file's format was.
    data->bitmap.Data()->image = image.value().convertToFormat(QImage::Format_RGB32);
    m_data = std::move(data);
    return Ok();
}

bool Picture::IsLoaded() const {
    return m_data != nullptr;
}

CSize Picture::GetSize() const {
    return m_data ? m_data->bitmap.GetSize() : CSize();
}

void Picture::SetDisplayRect(const CRect& rect) {
    // Ignored on an empty handle. A later load also drops the rectangle, since Free discards Data.
    if (m_data) {
        m_data->displayRect = rect;
    }
}

CRect Picture::GetDisplayRect() const {
    if (!m_data) {
        return CRect();
    }
    if (m_data->displayRect) {
        return *m_data->displayRect;
    }
    const CSize size = GetSize();
    return CRect(0, 0, size.cx, size.cy);
}

BOOL Picture::Draw(CDC& dc) const {
    return Draw(dc, GetDisplayRect());
}

BOOL Picture::Draw(CDC& dc, const CRect& rect) const {
    if (!m_data || rect.IsRectEmpty()) {
        return FALSE;
    }
    CDC source;
    if (!source.CreateCompatibleDC(&dc)) {
        return FALSE;
    }
    CBitmap* old = source.SelectObject(&m_data->bitmap);
    const CSize size = GetSize();
    const BOOL drawn = dc.StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &source, 0,
                                     0, size.cx, size.cy, SRCCOPY);
    // The former bitmap is selected back before `source` goes away, so the picture's bitmap is not
    // left selected in a dying device context.
    source.SelectObject(old);
    return drawn;
}

void Picture::Free() {
    m_data.reset();
}

Result<Picture> LoadPicture(const std::filesystem::path& file) {
    Picture picture;
    Result<void> loaded = picture.Load(file);
    if (!loaded) {
        return loaded.error();
    }
    return picture;
}

} // namespace mor::imaging
