/*
 * Turns the bytes of a BMP into the bytes of a JPEG of a given size, all in memory through Qt,
 * with an error result for a bad size, a failed decode or a failed encode.
 */
#include "platform/imaging/StillJpeg.h"

#include "platform/afx/qt/AfxQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace mor::imaging {

Result<std::string> BitmapToJpeg(std::string_view bitmapFile, int width, int height) {
    if (width <= 0 || height <= 0) {
        return MakeError("no size to scale the still to");
    }
    QImage image;
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bitmapFile.data()),
                            static_cast<int>(bitmapFile.size()), "BMP")) {
        return MakeError("the still's bitmap does not decode");
    }
    const QImage scaled =
        image.convertToFormat(QImage::Format_RGB32)
            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 85 is the quality on Qt's scale of 0 to 100.
    if (!scaled.save(&buffer, "JPEG", 85)) {
        return MakeError("the still cannot be encoded as JPEG");
    }
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace mor::imaging
