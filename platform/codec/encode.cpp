// Field encoding: colour conversion, the transform, the quantiser and the section layout.
#include "platform/codec/codec_internal.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace kelvadi {

using namespace detail;

namespace {

// Builds a wavelet field from 8-bit planes, and those planes from BGR pixels. encode_field checks
// the picture, transforms each plane once and hands the coefficients to code_field, which
// quantises and packs them behind a header. If the result exceeds the byte limit, a lossy picture
// is packed again from the same coefficients with a coarser step. The steps used go into the
// header, so a reader need not know how many tries were made. The caller's output vector is
// replaced only on success.
int32_t floor_div(int64_t num, int64_t den) {
    int64_t q = num / den;
    // C++ division cuts towards zero, so a negative quotient with a remainder is lowered by one:
    // -10 / 8 gives -2 here, not -1.
    if ((num % den != 0) && ((num < 0) != (den < 0))) {
        --q;
    }
    return static_cast<int32_t>(q);
}

// Cuts towards zero, so everything between -step and step becomes 0. With step 8, -23 becomes -2,
// which dequantise turns into -20. The step must be at least 1.
int32_t quantise(int32_t c, int32_t step) {
    const int32_t mag = (c < 0 ? -c : c) / step;
    return c < 0 ? -mag : mag;
}

// The transformed, quantised planes, coded at a base step.
Status code_field(const std::vector<int32_t> (&coeffs)[3], const int (&pw)[3], const int (&ph)[3],
                  const Planes& picture, const EncodeParams& params, int baseStep, int chromaMul,
                  std::vector<uint8_t>& out) {
    const int planes = picture.colour ? 3 : 1;
    const int levels = params.levels;
    const size_t tableWords = static_cast<size_t>(levels + 1) * static_cast<size_t>(planes);
    const size_t headerWords = 8 + tableWords;
    // Space for the header is reserved first and zeroed, which also gives the reserved bytes the
    // value that read_wavelet_header insists on.
    std::vector<uint8_t> field(headerWords * 4, 0);
    std::vector<uint32_t> sectionWords(tableWords, 0);
    std::vector<int32_t> q;
    // Planes are nested inside sections, the order in which the decoder indexes its table. Each
    // section holds one plane's share.
    for (int s = 0; s <= levels; ++s) {
        for (int pl = 0; pl < planes; ++pl) {
            const Pyramid pyr(pw[pl], ph[pl], levels);
            Band bands[3];
            const int nb = section_bands(pyr, levels, s, bands);
            // Taken before the writer appends to field, as the section length is the growth from
            // here.
            const size_t before = field.size();
            BitWriter bw(field);
            for (int b = 0; b < nb; ++b) {
                const Band& band = bands[b];
                const int32_t step = band_step(band, baseStep, chromaMul, pl > 0, params.lossless);
                q.resize(static_cast<size_t>(band.w) * static_cast<size_t>(band.h));
                size_t i = 0;
                for (int y = 0; y < band.h; ++y) {
                    const int32_t* row =
                        coeffs[pl].data() + static_cast<size_t>(band.y0 + y) * pw[pl] + band.x0;
                    for (int x = 0; x < band.w; ++x) {
                        q[i++] = quantise(row[x], step);
                    }
                }
                encode_band(bw, q.data(), q.size());
            }
            // Section lengths are counted in whole words, so the last word must be filled before
            // the size is measured.
            bw.align_word();
            sectionWords[static_cast<size_t>(s) * planes + pl] =
                static_cast<uint32_t>((field.size() - before) / 4);
            // The limit includes the header. Testing after each section ends a hopeless try early,
            // with out still untouched.
            if (field.size() > params.maxBytes) {
                return Status::TooLarge;
            }
        }
    }
    // Fetched only now because appending may have moved the vector's memory. The total length,
    // section table and checksum are also not known until the payload is complete.
    uint8_t* h = field.data();
    h[0] = kFieldTag;
    h[5] = 1;
    h[6] = static_cast<uint8_t>(headerWords);
    h[7] = static_cast<uint8_t>((picture.colour ? kFlagColour : 0) | (params.ntsc ? kFlagNtsc : 0) |
                                (params.lossless ? kFlagLossless : 0));
    // The reader rejects a lossless field whose quality code is not 0.
    h[8] = params.lossless ? 0 : params.qualityCode;
    h[9] = static_cast<uint8_t>(levels);
    put_be16(h + 10, params.camera);
    put_be32(h + 12, static_cast<uint32_t>(field.size() / 4));
    put_be16(h + 16, static_cast<uint16_t>(picture.width));
    put_be16(h + 18, static_cast<uint16_t>(picture.height));
    h[20] = static_cast<uint8_t>(baseStep);
    h[21] = static_cast<uint8_t>(chromaMul);
    const size_t payloadBytes = field.size() - headerWords * 4;
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), h + headerWords * 4, static_cast<uInt>(payloadBytes));
    // The checksum is taken over wire order, so it has to come before the swap for the stored
    // form.
    put_be32(h + 24, static_cast<uint32_t>(crc));
    for (size_t i = 0; i < tableWords; ++i) {
        put_be32(h + 32 + 4 * i, sectionWords[i]);
    }
    if (params.form == FieldForm::Stored) {
        (void)swap_word(field, field, field.size() / 4);
    }
    out = std::move(field);
    return Status::Ok;
}

} // namespace

Planes planes_from_bgr(std::span<const uint8_t> bgr, int width, int height, size_t stride,
                       bool colour) {
    Planes p;
    // The last row may end right after its pixels, without the padding of a full stride. Bad
    // arguments give empty planes of size 0 x 0, which encode_field then refuses.
    if (width < 1 || height < 1 || stride < static_cast<size_t>(width) * 3 ||
        bgr.size() < stride * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 3) {
        return p;
    }
    p.width = width;
    p.height = height;
    p.colour = colour;
    p.y.resize(static_cast<size_t>(width) * height);
    std::vector<int32_t> cb, cr;
    if (colour) {
        cb.resize(p.y.size());
        cr.resize(p.y.size());
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bgr.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const int64_t b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
            const size_t i = static_cast<size_t>(y) * width + x;
            // The weights add up to 65536, so white stays 255. Those of each chroma line below add
            // up to 0, so grey gives 0.
            p.y[i] = static_cast<uint8_t>((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
            if (colour) {
                cb[i] = static_cast<int32_t>((-11059 * r - 21709 * g + 32768 * b + 32768) >> 16);
                cr[i] = static_cast<int32_t>((32768 * r - 27439 * g - 5329 * b + 32768) >> 16);
            }
        }
    }
    if (colour) {
        const int cw = half_up(width), ch = half_up(height);
        p.cb.resize(static_cast<size_t>(cw) * ch);
        p.cr.resize(p.cb.size());
        for (int y = 0; y < ch; ++y) {
            for (int x = 0; x < cw; ++x) {
                int64_t sb = 0, sr = 0, n = 0;
                // At an odd right or bottom edge the 2 x 2 group shrinks, and n counts the 2
                // samples or 1 that are left.
                for (int dy = 0; dy < 2 && 2 * y + dy < height; ++dy) {
                    for (int dx = 0; dx < 2 && 2 * x + dx < width; ++dx) {
                        const size_t i = static_cast<size_t>(2 * y + dy) * width + 2 * x + dx;
                        sb += cb[i];
                        sr += cr[i];
                        ++n;
                    }
                }
                // Rounded mean, halves up.
                const size_t o = static_cast<size_t>(y) * cw + x;
                // A sum of -6 over 4 samples, mean -1.5, gives floor(-8 / 8) = -1. Pure blue
                // reaches 128, so the clamp to 127 is needed before the offset is added.
                p.cb[o] =
                    static_cast<uint8_t>(std::clamp(floor_div(2 * sb + n, 2 * n), -128, 127) + 128);
                p.cr[o] =
                    static_cast<uint8_t>(std::clamp(floor_div(2 * sr + n, 2 * n), -128, 127) + 128);
            }
        }
    }
    return p;
}

Status encode_field(const Planes& picture, const EncodeParams& params, std::vector<uint8_t>& out) {
    // The limits match those in read_wavelet_header. The top bit of the quality code is masked for
    // the range test but still written to the header.
    if (picture.width < 1 || picture.width > 720 || picture.height < 1 || picture.height > 576 ||
        params.levels > kMaxLevels || params.camera > 31 || (params.qualityCode & 0x7F) > 4) {
        return Status::BadArgument;
    }
    const size_t n = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    const int cwid = half_up(picture.width), chei = half_up(picture.height);
    const size_t nc = static_cast<size_t>(cwid) * static_cast<size_t>(chei);
    if (picture.y.size() != n ||
        (picture.colour && (picture.cb.size() != nc || picture.cr.size() != nc))) {
        return Status::BadArgument;
    }
    const int planes = picture.colour ? 3 : 1;
    std::vector<int32_t> coeffs[3];
    int pw[3] = {picture.width, cwid, cwid};
    int ph[3] = {picture.height, chei, chei};
    std::vector<int32_t> tmp(static_cast<size_t>(std::max(picture.width, picture.height)));
    for (int pl = 0; pl < planes; ++pl) {
        const auto& src = pl == 0 ? picture.y : pl == 1 ? picture.cb : picture.cr;
        coeffs[pl].resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) {
            // Centres the samples around zero; the decoders add the 128 back.
            coeffs[pl][i] = static_cast<int32_t>(src[i]) - 128;
        }
        const Pyramid pyr(pw[pl], ph[pl], params.levels);
        // Each level transforms only the corner left by the one before, at widths such as 720, 360
        // and 180. The decoder undoes the levels in reverse order.
        for (int l = 1; l <= params.levels; ++l) {
            forward_level(coeffs[pl].data(), pw[pl], pyr.w[l - 1], pyr.h[l - 1], tmp.data());
        }
    }
    // Steps of 1 cannot be traded for size, so there is a single try and TooLarge goes to the
    // caller.
    if (params.lossless) {
        return code_field(coeffs, pw, ph, picture, params, 1, 1, out);
    }
    static constexpr int kBaseSteps[] = {2, 4, 8, 12, 16};
    const int qi = params.qualityCode & 0x7F;
    int b = kBaseSteps[qi];
    // The reader accepts only a multiplier of 1 when there is no chroma.
    const int c = picture.colour ? 2 : 1;
    for (int attempt = 0; attempt <= 8; ++attempt) {
        const Status s = code_field(coeffs, pw, ph, picture, params, b, c, out);
        if (s != Status::TooLarge) {
            return s;
        }
        // Grows by about half each time: quality code 2 tries 8, 13, 20, 31, 47, 71, 107, 161 and
        // 242. The cap keeps the step within its single header byte.
        b = std::min(b + b / 2 + 1, 255);
    }
    return Status::TooLarge;
}

} // namespace kelvadi
