// Field decoding: checks first, coefficients into scratch, and only then the picture.
#include "platform/codec/codec_internal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kelvadi {

// Turns a wavelet field, in either word order, into pixels. Both public decoders run
// decode_coefficients, which checks the header and, if asked, the checksum, unpacks the needed
// sections into the caller's DecodeScratch, dequantises them and runs the inverse transform down
// to the wanted level. decode_planes then copies the samples to 8-bit planes, while convertvb
// turns them straight into bottom-up DIB rows. The samples stay in the scratch between the two
// stages, so one scratch must not serve two decodes at once. Output is written only after the
// whole decode has succeeded.
DecodeScratch::DecodeScratch() : m_impl(std::make_unique<Impl>()) {}
DecodeScratch::~DecodeScratch() = default;

namespace {

using namespace detail;

// Describes what decode_coefficients left in the scratch planes. The sizes are filled plane by
// plane and the header last, so the content counts only when the status is Ok.
struct Decoded {
    FieldHeader header;
    FieldForm form{};
    int level = 0;               // the level decoded down to
    int width[3]{}, height[3]{}; // of the planes at that level
    // Stays at the full plane width even when the decoded level fills only the top left corner.
    int stride[3]{};
};

// Rebuilds a value at the middle of its quantiser bin: with step 8, q = -2 covers -16 to -23 and
// comes back as -20. With step 1 the half step is 0, so the value returns unchanged.
int32_t dequantise(int32_t q, int32_t step) {
    if (q == 0) {
        return 0;
    }
    // Negating in 64 bits keeps the lowest int32_t value from overflowing.
    const int64_t mag = int64_t{q < 0 ? -int64_t{q} : q} * step + (step >> 1);
    // Real coefficients stay far below 2^18; the bound keeps four inverse levels of a hostile
    // field (growth below 1,600) inside 32 bits.
    const int64_t clamped = std::min<int64_t>(mag, int64_t{1} << 18);
    return static_cast<int32_t>(q < 0 ? -clamped : clamped);
}

Status decode_coefficients(std::span<const uint8_t> field, int wantLevel, bool verifyCrc,
                           DecodeScratch::Impl& sc, Decoded& d) {
    FieldForm form{};
    if (Status s = detect_form(field, form); s != Status::Ok) {
        return s;
    }
    FieldHeader h;
    if (Status s = read_wavelet_header(field, 0, h, form); s != Status::Ok) {
        return s;
    }
    const size_t fieldBytes = size_t{h.fieldWords} * 4;
    const uint8_t* wire = field.data();
    if (form == FieldForm::Stored) {
        // The caller's bytes are read-only, so a stored field is swapped into the scratch. The
        // checksum and the bit reader below both expect wire order.
        sc.wire.resize(fieldBytes);
        (void)swap_word(field.first(fieldBytes), sc.wire, h.fieldWords);
        wire = sc.wire.data();
    }
    const int planes = h.planes();
    const int levels = h.levels;
    const size_t tableWords = static_cast<size_t>(levels + 1) * static_cast<size_t>(planes);
    size_t payloadWords = 0;
    for (size_t i = 0; i < tableWords; ++i) {
        payloadWords += h.sectionWords[i];
    }
    // read_wavelet_header has checked that header and sections fit in fieldWords and that those
    // words fit in the span, so this range can be read without further tests.
    const uint8_t* payload = wire + 4 * size_t{h.headerWords};
    if (verifyCrc) {
        uLong crc = crc32(0L, Z_NULL, 0);
        size_t left = payloadWords * 4;
        const uint8_t* p = payload;
        while (left > 0) {
            // zlib takes the length as uInt, so a long payload goes through in pieces.
            const auto n = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
            crc = crc32(crc, p, n);
            p += n;
            left -= n;
        }
        if (static_cast<uint32_t>(crc) != h.payloadCrc) {
            return Status::ChecksumMismatch;
        }
    }
    // A field with fewer levels than requested stops at its coarsest one.
    const int k = std::min(wantLevel, levels);
    // Prefix sums of the section lengths, in words. The table runs section by section with the
    // planes inside, so with three planes section 1 of plane 2 is entry 1 * 3 + 2 = 5.
    std::vector<size_t> offset(tableWords + 1, 0);
    for (size_t i = 0; i < tableWords; ++i) {
        offset[i + 1] = offset[i] + h.sectionWords[i];
    }
    for (int pl = 0; pl < planes; ++pl) {
        const int pw = pl == 0 ? h.width : half_up(h.width);
        const int ph = pl == 0 ? h.height : half_up(h.height);
        const Pyramid pyr(pw, ph, levels);
        auto& plane = sc.plane[pl];
        // The buffer is not cleared, so places belonging to skipped sections may hold values of an
        // earlier field. Readers must stay within the width and height reported for the decoded
        // level.
        plane.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph));
        // Section 0 plus one more for each inverse step. With 3 levels and k = 1, sections 0 to 2
        // are read and section 3 is left alone.
        for (int s = 0; s <= levels - k; ++s) {
            const size_t idx =
                static_cast<size_t>(s) * static_cast<size_t>(planes) + static_cast<size_t>(pl);
            BitReader br(payload + 4 * offset[idx], 4 * size_t{h.sectionWords[idx]});
            Band bands[3];
            const int nb = section_bands(pyr, levels, s, bands);
            for (int b = 0; b < nb; ++b) {
                const Band& band = bands[b];
                const size_t count = static_cast<size_t>(band.w) * static_cast<size_t>(band.h);
                sc.quant.resize(count);
                // The bands of a section share one bit stream, so they must be read in the order
                // section_bands gives them.
                if (!decode_band(br, sc.quant.data(), count)) {
                    return Status::CorruptData;
                }
                // Must yield the same step as the call in code_field, hence the step values come
                // from the header and not from the quality code.
                const int32_t step = band_step(band, h.baseStep, h.chromaMul, pl > 0, h.lossless());
                const int32_t* q = sc.quant.data();
                for (int y = 0; y < band.h; ++y) {
                    int32_t* row = plane.data() + static_cast<size_t>(band.y0 + y) * pw + band.x0;
                    for (int x = 0; x < band.w; ++x) {
                        row[x] = dequantise(*q++, step);
                    }
                }
            }
            // Left-over data means that the bands were read out of step, which matters most when
            // the caller has turned the checksum off.
            if (!br.rest_is_padding()) {
                return Status::CorruptData;
            }
        }
        sc.tmp.resize(static_cast<size_t>(pw) * static_cast<size_t>(ph) +
                      static_cast<size_t>(std::max(pw, ph)));
        // Runs from the coarsest level to the finest, each step using the result of the one
        // before. For a plane 720 wide with 3 levels and k = 1, the output widths are 180 and then
        // 360.
        for (int l = levels; l > k; --l) {
            inverse_level(plane.data(), pw, pyr.w[l - 1], pyr.h[l - 1], sc.tmp.data());
        }
        d.width[pl] = pyr.w[k];
        d.height[pl] = pyr.h[k];
        d.stride[pl] = pw;
    }
    d.header = h;
    d.form = form;
    d.level = k;
    return Status::Ok;
}

inline uint8_t clamp8(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

Status decode_planes(std::span<const uint8_t> field, int level, Planes& out, DecodeScratch& scratch,
                     bool verifyCrc) {
    // A negative level would make k negative, and the section loop would run past the end of the
    // table.
    if (level < 0) {
        return Status::BadArgument;
    }
    auto& sc = scratch.impl();
    Decoded d;
    if (Status s = decode_coefficients(field, level, verifyCrc, sc, d); s != Status::Ok) {
        return s;
    }
    Planes p;
    p.width = d.width[0];
    p.height = d.height[0];
    p.colour = d.header.colour();
    for (int pl = 0; pl < d.header.planes(); ++pl) {
        auto& dst = pl == 0 ? p.y : pl == 1 ? p.cb : p.cr;
        dst.resize(static_cast<size_t>(d.width[pl]) * static_cast<size_t>(d.height[pl]));
        for (int y = 0; y < d.height[pl]; ++y) {
            const int32_t* src = sc.plane[pl].data() + static_cast<size_t>(y) * d.stride[pl];
            for (int x = 0; x < d.width[pl]; ++x) {
                // The encoder subtracts 128 before the transform. For chroma the same offset is
                // simply the stored form of Planes.
                dst[static_cast<size_t>(y) * d.width[pl] + x] = clamp8(src[x] + 128);
            }
        }
    }
    out = std::move(p);
    return Status::Ok;
}

DecodeResult convertvb(std::span<const uint8_t> field, uint8_t sizeCode, uint8_t displayBits,
                       std::span<uint8_t> dst, DecodeScratch& scratch) {
    DecodeResult r;
    PictureSize target;
    if (!picture_size(sizeCode, target)) {
        r.status = Status::BadSizeCode;
        return r;
    }
    if (displayBits != 16 && displayBits != 24 && displayBits != 32) {
        r.status = Status::BadDisplayBits;
        return r;
    }
    const size_t bpp = displayBits / 8;
    // DIB rows are padded to a multiple of four bytes: 45 pixels of 24 bits take 135 bytes and get
    // a stride of 136.
    const size_t stride = (static_cast<size_t>(target.width) * bpp + 3) & ~size_t{3};
    const size_t need = stride * static_cast<size_t>(target.height);
    if (dst.size() < need) {
        r.status = Status::BufferTooSmall;
        return r;
    }
    // The last digit of the code picks the level: 0 and 1 give level 0, 2 gives level 1, up to 4
    // for level 3.
    const int sizeLevel = (sizeCode % 10) <= 1 ? 0 : (sizeCode % 10) - 1;
    const bool doubled = sizeCode % 10 == 0;
    auto& sc = scratch.impl();
    Decoded d;
    if (Status s = decode_coefficients(field, sizeLevel, true, sc, d); s != Status::Ok) {
        r.status = s;
        return r;
    }
    const bool colour = d.header.colour();
    const int pw = d.width[0] * (doubled ? 2 : 1);
    const int ph = d.height[0];
    for (int row = 0; row < target.height; ++row) {
        uint8_t* out = dst.data() + static_cast<size_t>(row) * stride;
        // Buffer row 0 is the bottom line, so a picture shorter than the target leaves its black
        // rows at the start of the buffer.
        const int py = target.height - 1 - row;
        const bool inPicture = py < ph;
        const int32_t* yRow =
            inPicture ? sc.plane[0].data() + static_cast<size_t>(py) * d.stride[0] : nullptr;
        const bool withChroma = inPicture && colour;
        const int32_t* cbRow =
            withChroma ? sc.plane[1].data() + static_cast<size_t>(py >> 1) * d.stride[1] : nullptr;
        const int32_t* crRow =
            withChroma ? sc.plane[2].data() + static_cast<size_t>(py >> 1) * d.stride[2] : nullptr;
        for (int x = 0; x < target.width; ++x) {
            int red = 0, green = 0, blue = 0;
            if (inPicture && x < pw) {
                // In doubled mode each sample fills two neighbouring columns.
                const int sx = doubled ? x >> 1 : x;
                const int32_t luma = yRow[sx] + 128;
                if (colour) {
                    // Only R, G and B are clamped: a lossy field's chroma may overshoot
                    // -128..127, and clamping it first would shift saturated colours.
                    const int64_t cb = cbRow[sx >> 1];
                    // The factors are scaled by 65536, and 32768 rounds before the shift: cr = 100
                    // adds 140 to red. The products need 64 bits because an overshooting chroma
                    // value can push them past 32.
                    const int64_t cr = crRow[sx >> 1];
                    red = clamp8(luma + static_cast<int32_t>((91881 * cr + 32768) >> 16));
                    green = clamp8(luma +
                                   static_cast<int32_t>((-22554 * cb - 46802 * cr + 32768) >> 16));
                    blue = clamp8(luma + static_cast<int32_t>((116130 * cb + 32768) >> 16));
                } else {
                    red = green = blue = clamp8(luma);
                }
            }
            if (bpp == 2) {
                // Five bits for each colour with the top bit clear, so white becomes 0x7FFF. The
                // low byte is stored first on every host.
                const auto v =
                    static_cast<uint16_t>(((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3));
                out[0] = static_cast<uint8_t>(v);
                out[1] = static_cast<uint8_t>(v >> 8);
            } else {
                out[0] = static_cast<uint8_t>(blue);
                out[1] = static_cast<uint8_t>(green);
                out[2] = static_cast<uint8_t>(red);
                if (bpp == 4) {
                    out[3] = 0xFF;
                }
            }
            out += bpp;
        }
        // out now stands just behind the last pixel. Clearing the padding means that all bytes
        // counted in bytesWritten are defined.
        std::memset(out, 0, stride - static_cast<size_t>(target.width) * bpp);
    }
    r.status = Status::Ok;
    r.width = target.width;
    r.height = target.height;
    r.stride = stride;
    r.bytesWritten = need;
    r.form = d.form;
    return r;
}

} // namespace kelvadi
