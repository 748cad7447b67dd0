/*
 * Parses a RIFF AVI file with a single video stream and decodes all its frames to 0x00RRGGBB
 * pixels, top row first. ParseAviClip splits the file into chunks, takes the picture format from
 * the header list, collects the frame chunks from the movie list and decodes them in order. The
 * format has to be read first, since its size, depth, compression and palette steer DecodeRgb and
 * DecodeRle8. Chunks are views into the caller's bytes and carry their file offset, which the
 * error messages report.
 */
#include "platform/vb/AviClip.h"

#include "platform/base/ByteReader.h"
#include "platform/base/Format.h"

#include <array>
#include <string>

namespace mor::vb {

namespace {

// Packs four characters as a little-endian read of the file gives them, so ids compare as plain
// numbers: "RIFF" is 0x46464952.
constexpr uint32_t Fcc(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// Undoes Fcc for error messages, lowest byte first; a byte outside printable ASCII shows as "?".
std::string FccText(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((v >> (8 * i)) & 0xFF);
        s.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    return s;
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;

// `body` points into the file's bytes and copies nothing, so a chunk is valid only as long as they
// are.
struct Chunk {
    uint32_t id = 0;
    std::span<const std::byte> body;
    size_t offset = 0; // of the chunk's header in the file
};

// The chunks of a list's body, which starts at `base` in the file; each must lie inside it.
Result<std::vector<Chunk>> Chunks(std::span<const std::byte> body, size_t base,
                                  const std::string& parent) {
    ByteReader r(body);
    std::vector<Chunk> chunks;
    while (!r.atEnd()) {
        const size_t at = base + r.offset();
        // A chunk header takes 8 bytes, an id and a size; a shorter rest is an error, not ignored.
        if (r.remaining() < 8) {
            return MakeError(Format("a chunk header at offset %zu is cut short by the end of '%s'",
                                    at, parent.c_str()));
        }
        const uint32_t id = r.u32le("chunk id");
        const uint32_t size = r.u32le("chunk size");
        // Tested before the body is taken, so no chunk reaches beyond its parent. The size does
        // not count the 8 header bytes.
        if (size > r.remaining()) {
            return MakeError(Format("chunk '%s' at offset %zu holds %u bytes, past the end of its "
                                    "parent '%s'",
                                    FccText(id).c_str(), at, size, parent.c_str()));
        }
        chunks.push_back(Chunk{id, r.bytes(size, "chunk body"), at});
        // Chunks start at even positions, and the pad byte is not part of the size: a body of 5
        // bytes takes 8 + 5 + 1 = 14. A last chunk without its pad byte is accepted.
        if ((size & 1) && !r.atEnd()) {
            r.skip(1, "chunk pad byte");
        }
    }
    return chunks;
}

// The length is tested before the type is read. ListChunks relies on this: it may be called only
// for a chunk that passed here, as it cuts off the 4 type bytes unchecked.
bool IsList(const Chunk& c, uint32_t type) {
    return c.id == Fcc("LIST") && c.body.size() >= 4 &&
           ByteReader(c.body).u32le("list type") == type;
}

// A list's own chunks.
Result<std::vector<Chunk>> ListChunks(const Chunk& list) {
    // The children start after the list's 8 header bytes and 4 type bytes: for a list at offset 12
    // the first child is at 24.
    return Chunks(list.body.subspan(4), list.offset + 12, FccText(ByteReader(list.body).u32le("")));
}

// What the decoders need to know of the stream, gathered from several header chunks. The height is
// kept positive, with its sign in topDown; `colours` stays 0 for 24 bits, which has no palette.
struct VideoFormat {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0;
    std::array<uint32_t, 256> palette{};
    size_t colours = 0;
    uint32_t microsecondsPerFrame = 0;
};

// Reads the bitmap header and palette of a 'strf' chunk into `f`. The header's values are checked
// before the first one is stored; the palette is checked after that, so `f` is of use only when
// the result is Ok.
Result<void> ReadStreamFormat(std::span<const std::byte> strf, size_t offset, VideoFormat& f) {
    ByteReader r(strf);
    const uint32_t headerSize = r.u32le("biSize");
    const int32_t width = r.i32le("biWidth");
    const int32_t height = r.i32le("biHeight");
    r.u16le("biPlanes");
    const uint16_t bits = r.u16le("biBitCount");
    const uint32_t compression = r.u32le("biCompression");
    r.skip(12, "biSizeImage, biXPelsPerMeter, biYPelsPerMeter");
    uint32_t used = r.u32le("biClrUsed");
    if (!r.ok()) {
        return MakeError("stream format at offset " + std::to_string(offset) + ": " + r.error());
    }
    // A header longer than the basic 40 bytes is accepted; the palette is then looked for after
    // its full length.
    if (headerSize < 40 || headerSize > strf.size()) {
        return MakeError(Format("stream format at offset %zu: biSize %u does not fit its %zu bytes",
                                offset, headerSize, strf.size()));
    }
    // Limiting the height on both sides also makes the negation below sound, as the lowest 32-bit
    // value has no positive counterpart.
    if (width < 1 || width > kMaxAviSide || height == 0 || height < -kMaxAviSide ||
        height > kMaxAviSide) {
        return MakeError(Format("stream format at offset %zu: a frame of %d x %d; the animation "
                                "plays 1 to %d pixels a side",
                                offset, width, height, kMaxAviSide));
    }
    const bool rgb8 = compression == kBiRgb && bits == 8;
    const bool rgb24 = compression == kBiRgb && bits == 24;
    const bool rle8 = compression == kBiRle8 && bits == 8;
    if (!rgb8 && !rgb24 && !rle8) {
        return MakeError(Format("stream format at offset %zu: compression %u at %u bits; the "
                                "animation plays uncompressed 8 or 24 bits, or RLE8",
                                offset, compression, bits));
    }
    if (rle8 && height < 0) {
        return MakeError(
            Format("stream format at offset %zu: an RLE8 frame cannot be top-down", offset));
    }
    f.width = width;
    f.height = height < 0 ? -height : height;
    f.topDown = height < 0;
    f.bits = bits;
    f.compression = compression;
    if (bits == 8) {
        // In a bitmap header, 0 colours used means the full 256 at 8 bits.
        if (used == 0) {
            used = 256;
        }
        // Each entry takes 4 bytes: a 40-byte header with 256 colours needs 40 + 1024 = 1064
        // bytes. The limit of 256 also keeps the loop inside the palette array.
        if (used > 256 || headerSize + size_t{used} * 4 > strf.size()) {
            return MakeError(Format("stream format at offset %zu: a palette of %u colours does not "
                                    "fit its %zu bytes",
                                    offset, used, strf.size()));
        }
        ByteReader p(strf.subspan(headerSize));
        for (uint32_t i = 0; i < used; ++i) {
            const uint32_t bgrx = p.u32le("palette entry");
            f.palette[i] = bgrx & 0xFFFFFF; // blue, green, red: 0x00RRGGBB read little-endian
        }
        f.colours = used;
    }
    return Ok();
}

// A pixel may name an index beyond the stored palette; it comes out black.
uint32_t Colour(const VideoFormat& f, uint8_t index) {
    return index < f.colours ? f.palette[index] : 0;
}

Result<std::vector<uint32_t>> DecodeRgb(const VideoFormat& f, std::span<const std::byte> data,
                                        size_t frame) {
    const size_t bytesPerPixel = static_cast<size_t>(f.bits / 8);
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, and (15 +
    // 3) with the low two bits cleared gives 16.
    const size_t stride = (static_cast<size_t>(f.width) * bytesPerPixel + 3) & ~size_t{3};
    const size_t needed = stride * static_cast<size_t>(f.height);
    // Too little data is an error; bytes beyond the last row are ignored.
    if (data.size() < needed) {
        return MakeError(Format("frame %zu holds %zu bytes; a %d x %d frame of %d bits takes %zu",
                                frame, data.size(), f.width, f.height, f.bits, needed));
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(f.width) * static_cast<size_t>(f.height));
    for (int y = 0; y < f.height; ++y) {
        // The output starts with the top row: in a bottom-up frame of 4 rows, y 0 reads stored row
        // 3.
        const int row = f.topDown ? y : f.height - 1 - y;
        const auto* line = reinterpret_cast<const uint8_t*>(data.data()) + stride * size_t(row);
        uint32_t* out = &pixels[static_cast<size_t>(y) * static_cast<size_t>(f.width)];
        for (int x = 0; x < f.width; ++x) {
            if (f.bits == 8) {
                out[x] = Colour(f, line[x]);
            } else {
                const uint8_t* p = line + 3 * x;
                // The stored order is blue, green, red, so bytes 10 20 30 (hex) give 0x302010, the
                // same layout as a palette entry.
                out[x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            }
        }
    }
    return pixels;
}

Result<std::vector<uint32_t>> DecodeRle8(const VideoFormat& f, std::span<const std::byte> data,
                                         size_t frame) {
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    const size_t n = data.size();
    // Unpacked as indexes first and coloured at the end. A pixel that no run reaches keeps index 0
    // and gets the first palette colour; nothing is carried over from the frame before.
    std::vector<uint8_t> indexes(static_cast<size_t>(f.width) * static_cast<size_t>(f.height), 0);
    size_t x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](uint8_t v) {
        // Pixels outside the frame are dropped, but x still advances, so a run that is too long
        // does not wrap into the next row. Only an end-of-line code or a move changes y.
        if (x < size_t(f.width) && y < size_t(f.height)) {
            indexes[(size_t(f.height) - 1 - y) * size_t(f.width) + x] = v;
        }
        ++x;
    };
    size_t pos = 0;
    // Codes come in pairs of bytes. Data that stops without an end-of-frame code is accepted, and
    // a single byte left over is ignored.
    while (pos + 1 < n) {
        const uint8_t count = d[pos], value = d[pos + 1];
        pos += 2;
        // A count above 0 repeats one index: 03 07 writes index 7 three times. A count of 0 makes
        // the second byte a command.
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                put(value);
            }
        } else if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of the frame
            break;
        } else if (value == 2) { // move right and up
            // The two bytes that follow are the distances, both unsigned, so a move goes only
            // right and up; the pixels passed over keep index 0.
            if (pos + 2 > n) {
                return MakeError(
                    Format("frame %zu: an RLE8 move at byte %zu is cut short", frame, pos - 2));
            }
            x += d[pos];
            y += d[pos + 1];
            pos += 2;
        } else { // `value` indexes as they stand, padded to a 16-bit boundary
            if (pos + value > n) {
                return MakeError(Format("frame %zu: an RLE8 run of %u at byte %zu goes past the "
                                        "frame's %zu bytes",
                                        frame, value, pos - 2, n));
            }
            for (int i = 0; i < value; ++i) {
                put(d[pos + size_t(i)]);
            }
            // Skips the indexes and, for an odd count, the pad byte: 00 03 0A 0B 0C 00 writes
            // three indexes and advances by 4. If the pad byte is absent at the very end, pos
            // passes n and the loop stops.
            pos += value + (value & 1u);
        }
    }
    std::vector<uint32_t> pixels(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        pixels[i] = Colour(f, indexes[i]);
    }
    return pixels;
}

// The frame chunks of the movie list, in order, with those of its "rec " lists.
Result<void> CollectFrames(const std::vector<Chunk>& chunks, std::vector<Chunk>& frames) {
    for (const Chunk& c : chunks) {
        // A "rec " list groups frames, so its chunks are collected in place, by recursion, which
        // keeps the frames in file order.
        if (IsList(c, Fcc("rec "))) {
            Result<std::vector<Chunk>> inner = ListChunks(c);
            if (!inner) {
                return inner.error();
            }
            if (Result<void> r = CollectFrames(inner.value(), frames); !r) {
                return r;
            }
        } else if (c.id == Fcc("00db") || c.id == Fcc("00dc")) {
            // Both ids belong to stream 0 and are treated alike; the stream's format picks the
            // decoder, not the id. Other chunks in the list are passed over.
            frames.push_back(c);
        }
    }
    return Ok();
}

} // namespace

Result<AviClip> ParseAviClip(std::span<const std::byte> bytes) {
    ByteReader r(bytes);
    const uint32_t riff = r.u32le("RIFF id");
    const uint32_t riffSize = r.u32le("RIFF size");
    const uint32_t form = r.u32le("RIFF form");
    if (!r.ok()) {
        return MakeError(r.error());
    }
    if (riff != Fcc("RIFF") || form != Fcc("AVI ")) {
        return MakeError("not a RIFF \"AVI \" file (offset 0: '" + FccText(riff) + "', '" +
                         FccText(form) + "')");
    }
    // The RIFF size counts the 4 bytes of the form, which are already read: a file of 1000 bytes
    // may declare up to 992, as 992 - 4 = 988 = 1000 - 12. Testing for less than 4 first keeps the
    // subtraction from wrapping. Bytes after the RIFF chunk are ignored.
    if (riffSize < 4 || riffSize - 4 > r.remaining()) {
        return MakeError(Format("the RIFF chunk holds %u bytes, past the end of the file's %zu",
                                riffSize, bytes.size()));
    }
    Result<std::vector<Chunk>> top = Chunks(bytes.subspan(12, riffSize - 4), 12, "AVI ");
    if (!top) {
        return top.error();
    }
    // These point into the vector held by `top`, which must stay unchanged while they are used.
    // The first list of each type counts.
    const Chunk* hdrl = nullptr;
    const Chunk* movi = nullptr;
    for (const Chunk& c : top.value()) {
        if (!hdrl && IsList(c, Fcc("hdrl"))) {
            hdrl = &c;
        } else if (!movi && IsList(c, Fcc("movi"))) {
            movi = &c;
        }
    }
    if (!hdrl || !movi) {
        return MakeError(!hdrl ? "no header list 'hdrl'" : "no movie list 'movi'");
    }
    Result<std::vector<Chunk>> header = ListChunks(*hdrl);
    if (!header) {
        return header.error();
    }
    VideoFormat format;
    uint32_t declaredStreams = 0;
    int streams = 0;
    bool haveMainHeader = false;
    for (const Chunk& c : header.value()) {
        if (c.id == Fcc("avih")) {
            ByteReader h(c.body);
            format.microsecondsPerFrame = h.u32le("dwMicroSecPerFrame");
            // dwStreams is the seventh 32-bit field, 24 bytes into the main header: 4 for the
            // frame time and 20 skipped here.
            h.skip(20, "avih fields before dwStreams");
            declaredStreams = h.u32le("dwStreams");
            if (!h.ok()) {
                return MakeError(
                    Format("main header at offset %zu: %s", c.offset, h.error().c_str()));
            }
            haveMainHeader = true;
            continue;
        }
        if (!IsList(c, Fcc("strl"))) {
            continue;
        }
        // Refused at the second stream list, even when the main header declares only one stream.
        if (++streams > 1) {
            return MakeError(
                Format("a second stream at offset %zu; the animation plays one", c.offset));
        }
        Result<std::vector<Chunk>> stream = ListChunks(c);
        if (!stream) {
            return stream.error();
        }
        // The two chunks may come in either order; the flags are tested once the whole stream list
        // has been read.
        bool haveType = false, haveFormat = false;
        uint32_t scale = 0, rate = 0;
        for (const Chunk& s : stream.value()) {
            if (s.id == Fcc("strh")) {
                ByteReader h(s.body);
                const uint32_t type = h.u32le("fccType");
                h.skip(16, "strh fields before dwScale");
                scale = h.u32le("dwScale");
                rate = h.u32le("dwRate");
                if (!h.ok()) {
                    return MakeError(
                        Format("stream header at offset %zu: %s", s.offset, h.error().c_str()));
                }
                if (type != Fcc("vids")) {
                    return MakeError(Format("stream of type '%s' at offset %zu; the animation "
                                            "plays one video stream and no sound",
                                            FccText(type).c_str(), s.offset));
                }
                haveType = true;
            } else if (s.id == Fcc("strf")) {
                if (Result<void> read = ReadStreamFormat(s.body, s.offset, format); !read) {
                    return read.error();
                }
                haveFormat = true;
            }
        }
        if (!haveType || !haveFormat) {
            return MakeError(Format("the stream at offset %zu lacks its %s", c.offset,
                                    haveType ? "format 'strf'" : "header 'strh'"));
        }
        // When the main header gave no frame time, it is worked out from the stream's: scale /
        // rate is the seconds per frame, so scale 1 and rate 25 give 40000 microseconds. The
        // product is taken in 64 bits, as scale times a million can exceed 32.
        if (format.microsecondsPerFrame == 0 && rate > 0) {
            format.microsecondsPerFrame = static_cast<uint32_t>(uint64_t{scale} * 1000000u / rate);
        }
    }
    if (!haveMainHeader) {
        return MakeError("no main header 'avih'");
    }
    // The number declared and the number found must both be 1; a file without a stream list also
    // ends here, so the format below is filled in.
    if (streams != 1 || declaredStreams != 1) {
        return MakeError(Format("%u streams declared, %d found; the animation plays one video "
                                "stream",
                                declaredStreams, streams));
    }
    Result<std::vector<Chunk>> movie = ListChunks(*movi);
    if (!movie) {
        return movie.error();
    }
    std::vector<Chunk> frameChunks;
    if (Result<void> collected = CollectFrames(movie.value(), frameChunks); !collected) {
        return collected.error();
    }
    if (frameChunks.empty()) {
        return MakeError("the movie list holds no frames");
    }
    const size_t framePixels = static_cast<size_t>(format.width) * size_t(format.height);
    // The limit counts the pixels of all frames together, since the clip keeps each one decoded;
    // it is tested before a frame is decoded.
    if (framePixels * frameChunks.size() > kMaxAviPixels) {
        return MakeError(Format("%zu frames of %d x %d are more than the animation holds",
                                frameChunks.size(), format.width, format.height));
    }
    AviClip clip;
    clip.width = format.width;
    clip.height = format.height;
    // Without a usable frame time in either header, a frame lasts 100000 microseconds, which is
    // ten frames a second.
    clip.microsecondsPerFrame =
        format.microsecondsPerFrame > 0 ? format.microsecondsPerFrame : 100000;
    for (size_t i = 0; i < frameChunks.size(); ++i) {
        const Chunk& c = frameChunks[i];
        if (c.body.empty()) { // a dropped frame shows the one before
            // An empty first frame has none before it to repeat, so it becomes black.
            clip.frames.push_back(clip.frames.empty() ? std::vector<uint32_t>(framePixels, 0)
                                                      : clip.frames.back());
            continue;
        }
        // ReadStreamFormat lets only RLE8 and uncompressed frames through, so whatever is not RLE8
        // is for DecodeRgb.
        Result<std::vector<uint32_t>> pixels = format.compression == kBiRle8
                                                   ? DecodeRle8(format, c.body, i)
                                                   : DecodeRgb(format, c.body, i);
        if (!pixels) {
            // The decoders know only the frame's number, so the chunk's place in the file is added
            // here. One bad frame fails the whole clip.
            return MakeError(pixels.error().message + Format(" (chunk at offset %zu)", c.offset));
        }
        clip.frames.push_back(std::move(pixels).value());
    }
    return clip;
}

} // namespace mor::vb
