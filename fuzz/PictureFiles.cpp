// Fuzz entry point for the pictures of the maps and the stills, files an operator copies in: the
// rest of the input after byte 0 is a file's bytes, loaded from memory (byte 0 % 8 = 0, as a
// still sent by a unit) or from a file of one of the names and kinds the maps and stills take
// (1-7: the names below).
//
// What loading promises: the handle held a picture before, and afterwards holds the new one or
// none. A picture refused is an error naming what was loaded, with a reason; one taken has a
// size of 1 to 16,384 pixels a side, shown at that size until told otherwise, and where the
// file's header gives its size (BMP, PNG, Targa) it is that size; a picture taken is drawn.
#include "fuzz/FuzzChecks.h"
#include "fuzz/QtForms.h"

#include "platform/afx/DC.h"
#include "platform/afx/GdiObjects.h"
#include "platform/imaging/Picture.h"
#include "platform/imaging/TgaReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

using fuzzcheck::Require;
using mor::imaging::Picture;

namespace {

// The names loaded from a file: the kinds the map and still dialogs offer, in either case, and
// a name without a kind (the picture's bytes decide).
const char* const kNames[] = {"map.bmp",   "map.png", "still.jpg", "still.tga",
                              "STILL.TGA", "map.gif", "picture"};

// A picture of 2 x 1 pixels: what the handle holds before.
const std::string kBefore{"BM\x3e\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x02\0\0\0\x01\0\0\0\x01\0\x18\0"
                          "\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                          "\xff\0\0\0\xff\0\0\0",
                          62};

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | uint8_t(b[at + size_t(i)]);
    }
    return value;
}

uint32_t Be32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

// The width and height a file's header gives, for the kinds whose header is plain.
std::optional<CSize> HeaderSize(const std::string& b, bool targa) {
    if (targa) {
        return b.size() >= 18 ? std::optional(CSize(int(Le(b, 12, 2)), int(Le(b, 14, 2))))
                              : std::nullopt;
    }
    if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 &&
        b.compare(12, 4, "IHDR") == 0) {
        return CSize(int(Be32(b, 16)), int(Be32(b, 20)));
    }
    // The bitmap headers of the documented sizes: sizes in 16 bits (12), or in 32 (40, 108, 124);
    // a negative height stores the rows top first.
    if (b.size() >= 26 && b.compare(0, 2, "BM") == 0) {
        const uint32_t header = Le(b, 14, 4);
        if (header == 12) {
            return CSize(int16_t(Le(b, 18, 2)), std::abs(int16_t(Le(b, 20, 2))));
        }
        const auto height = int32_t(Le(b, 22, 4));
        if ((header == 40 || header == 108 || header == 124) && height != INT32_MIN) {
            return CSize(int(Le(b, 18, 4)), std::abs(height));
        }
    }
    return std::nullopt;
}

bool Drawn(const Picture& picture) {
    CDC dc;
    CBitmap target;
    if (!dc.CreateCompatibleDC(nullptr) || !target.CreateBitmap(8, 8)) {
        fuzzcheck::Fail("no device context to draw into");
    }
    CBitmap* old = dc.SelectObject(&target);
    const BOOL drawn = picture.Draw(dc, CRect(0, 0, 8, 8));
    dc.SelectObject(old);
    return drawn;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzzcheck::QtForms forms("picture-files");
    if (size == 0) {
        return 0;
    }
    const unsigned way = data[0] % 8;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    Picture picture;
    Require(picture.LoadFromMemory(kBefore).ok() && picture.GetSize() == CSize(2, 1),
            "the picture held before was not loaded");
    mor::Result<void> loaded;
    std::string name = "the picture in memory";
    bool targa = false;
    if (way == 0) {
        fuzzcheck::NoException([&] { loaded = picture.LoadFromMemory(bytes); });
    } else {
        const std::string file = kNames[way - 1];
        const auto path = forms.root() / file;
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
            Require(out.good(), "the picture file cannot be written");
        }
        name = path.string();
        targa = file.ends_with(".tga") || file.ends_with(".TGA");
        fuzzcheck::NoException([&] { loaded = picture.Load(path); });
    }

    if (!loaded.ok()) {
        const std::string said = "cannot load " + name + ": ";
        const std::string& message = loaded.error().message;
        Require(message.starts_with(said) && message.size() > said.size(),
                "a picture refused without its name or a reason");
        Require(!picture.IsLoaded() && picture.GetSize() == CSize() &&
                    picture.GetDisplayRect() == CRect() && !Drawn(picture),
                "a refused picture left the handle holding one");
        return 0;
    }
    const CSize got = picture.GetSize();
    Require(picture.IsLoaded() && got.cx >= 1 && got.cy >= 1 &&
                got.cx <= mor::imaging::kMaxPictureSide && got.cy <= mor::imaging::kMaxPictureSide,
            "a picture taken with a size outside 1 to 16,384 a side");
    Require(picture.GetDisplayRect() == CRect(0, 0, got.cx, got.cy),
            "a picture taken is not shown at its own size");
    if (const std::optional<CSize> header = HeaderSize(bytes, targa)) {
        Require(*header == got, "a picture taken with another size than its file's header");
    }
    Require(Drawn(picture), "a picture taken was not drawn");
    return 0;
}
