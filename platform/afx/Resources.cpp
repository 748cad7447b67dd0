/*
 * Keeps program-wide tables of pictures, strings and cursors, filled by registration and read by
 * number. Pictures from pixels or files are converted when registered, while drawn ones keep their
 * function until FindImage first needs the result. A successful picture registration replaces what
 * stood under the same kind and number and raises the generation counter, by which holders of
 * derived pictures can tell that theirs are stale.
 */
#include "platform/afx/Resources.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/afx/qt/AfxQt.h"
#include "platform/win/WinPath.h"

#include <QPainter>

#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace mor::afx {
namespace {

// Registration sets either image or draw. A drawn entry gains its image on first use, and size
// matters only to that drawing.
struct Entry {
    std::unique_ptr<AfxImage> image;
    std::function<void(CDC&)> draw;
    CSize size;
};

std::map<std::pair<ResourceKind, UINT>, Entry>& Images() {
    // Local to the function so the table exists at its first use, even when that is a registration
    // during static initialisation.
    static std::map<std::pair<ResourceKind, UINT>, Entry> images;
    return images;
}

std::atomic<uint64_t> g_imagesGeneration{0};

std::map<UINT, std::string>& Strings() {
    static std::map<UINT, std::string> strings;
    return strings;
}

// Images are kept premultiplied, the form the painter blends from without converting them at
// every draw.
QImage ReadyToDraw(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void RegisterImage(ResourceKind kind, UINT id, int width, int height,
                   const std::vector<COLORREF>& pixels, std::optional<COLORREF> transparent) {
    // Fewer pixels than the size needs would be read past the end, so such a call registers
    // nothing and keeps any earlier picture. A 16 by 16 picture needs 256; extra ones are ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) {
        return;
    }
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows follow each other without padding: at width 16, x = 3, y = 2 is pixel 35.
            // COLORREF and QRgb order red and blue differently, so the colour is rebuilt channel
            // by channel.
            COLORREF c = pixels[static_cast<size_t>(y) * width + x];
            bool clear = transparent && c == *transparent;
            image.setPixel(
                x, y, clear ? qRgba(0, 0, 0, 0) : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    Entry& e = Images()[{kind, id}];
    e.image = std::make_unique<AfxImage>(AfxImage{ReadyToDraw(image)});
    e.draw = nullptr;
    ++g_imagesGeneration;
}

Result<void> RegisterImageFile(ResourceKind kind, UINT id, const std::filesystem::path& file) {
    QImage image;
    if (!image.load(QString::fromStdString(file.string()))) {
        // Returns before the table is touched, so a picture registered earlier under this number
        // remains.
        return MakeError("cannot read picture " + mor::win::MessageNameOf(file));
    }
    Entry& e = Images()[{kind, id}];
    e.image = std::make_unique<AfxImage>(AfxImage{ReadyToDraw(image)});
    e.draw = nullptr;
    ++g_imagesGeneration;
    return Ok();
}

void RegisterDrawnImage(ResourceKind kind, UINT id, CSize size, std::function<void(CDC&)> draw) {
    Entry& e = Images()[{kind, id}];
    // Without this, FindImage would go on returning the old picture and never call the new
    // function.
    e.image.reset();
    e.draw = std::move(draw);
    e.size = size;
    ++g_imagesGeneration;
}

const AfxImage* FindImage(ResourceKind kind, UINT id) {
    auto it = Images().find({kind, id});
    if (it == Images().end()) {
        return nullptr;
    }
    Entry& e = it->second;
    // Runs once per registration, since the result is stored in the entry. A drawn entry with an
    // empty size yields null.
    if (!e.image && e.draw && e.size.cx > 0 && e.size.cy > 0) {
        CBitmap bitmap;
        bitmap.CreateBitmap(e.size.cx, e.size.cy);
        // An image with an alpha channel, cleared first, so whatever the function leaves unpainted
        // stays transparent.
        bitmap.Data()->image = QImage(e.size.cx, e.size.cy, QImage::Format_ARGB32_Premultiplied);
        bitmap.Data()->image.fill(Qt::transparent);
        {
            // The inner block ends the device context before the finished picture is taken from
            // the bitmap.
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CBitmap* old = dc.SelectObject(&bitmap);
            e.draw(dc);
            dc.SelectObject(old);
        }
        e.image = std::make_unique<AfxImage>(AfxImage{ReadyToDraw(bitmap.Data()->image)});
    }
    // The entry owns the picture: the pointer is good only until the same kind and number is
    // registered again.
    return e.image.get();
}

uint64_t ImagesGeneration() {
    return g_imagesGeneration.load();
}

CSize ImageSize(const AfxImage* image) {
    return image ? CSize(image->image.width(), image->image.height()) : CSize();
}

HCURSOR StandardCursor(UINT idc) {
    // Standard cursors carry only their number; the window maps it to Qt's shape.
    static std::map<UINT, std::unique_ptr<AfxImage>> cursors;
    // One object per number, never removed, so the same number always gives the same handle.
    auto& slot = cursors[idc];
    if (!slot) {
        slot = std::make_unique<AfxImage>();
        slot->standardCursor = idc;
    }
    return slot.get();
}

UINT NamedResourceId(const std::string& name) {
    // Above every numbered resource.
    static std::mutex lock;
    static std::map<std::string, UINT> ids;
    std::string key = name;
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::lock_guard guard(lock);
    auto [it, added] = ids.emplace(key, 0);
    if (added) {
        // The size already counts the new name, so the first gets 0x80000001 and the second
        // 0x80000002. Names are never removed, so no number is given twice.
        it->second = 0x80000000u + static_cast<UINT>(ids.size());
    }
    return it->second;
}

void RegisterString(UINT id, std::string text) {
    Strings()[id] = std::move(text);
}

} // namespace mor::afx

std::string AfxLoadString(UINT nID) {
    auto it = mor::afx::Strings().find(nID);
    return it == mor::afx::Strings().end() ? std::string() : it->second;
}

// Unlike the other overload, this tells a missing string from an empty one, and a missing one
// leaves `text` unchanged.
BOOL AfxLoadString(UINT nID, std::string& text) {
    auto it = mor::afx::Strings().find(nID);
    if (it == mor::afx::Strings().end()) {
        return FALSE;
    }
    text = it->second;
    return TRUE;
}
