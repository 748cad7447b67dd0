// Reversible 5/3 lifting with whole-sample symmetric extension, and the band layout around it.
#include "platform/codec/codec_internal.h"

#include <algorithm>

namespace kelvadi::detail {

// Fills the plane size at each level, from the full size at index 0 down to the coarsest at index
// levels. Each halving has to agree with the (n + 1) / 2 low values that forward53 packs in front,
// since section_bands takes its band edges from these sizes.
Pyramid::Pyramid(int width, int height, int levels) {
    w[0] = width;
    h[0] = height;
    for (int l = 1; l <= kMaxLevels; ++l) {
        // Levels past the requested depth repeat the last size, so the entries up to kMaxLevels
        // are set whatever the depth.
        w[l] = l <= levels ? half_up(w[l - 1]) : w[l - 1];
        h[l] = l <= levels ? half_up(h[l - 1]) : h[l - 1];
    }
}

// Sections run from coarse to fine: 0 is the remaining low band, 1 the detail of the deepest
// level, and s = levels the detail of level 1. With levels = 3, s = 1 gives level 3 and s = 3
// gives level 1. The return value is how many entries of out were set.
int section_bands(const Pyramid& p, int levels, int s, Band out[3]) {
    if (s == 0) {
        out[0] = {0, 0, p.w[levels], p.h[levels], 0};
        return 1;
    }
    const int level = levels - s + 1;
    const int lw = p.w[level], lh = p.h[level];
    const int fw = p.w[level - 1], fh = p.h[level - 1];
    // The detail bands take what the low half leaves: a width of 5 with lw = 3 leaves 2 columns. A
    // band has no columns or rows when the low size equals the finer size.
    out[0] = {lw, 0, fw - lw, lh, level};       // HL
    out[1] = {0, lh, lw, fh - lh, level};       // LH
    out[2] = {lw, lh, fw - lw, fh - lh, level}; // HH
    return 3;
}

int32_t band_step(const Band& b, int baseStep, int chromaMul, bool chroma, bool lossless) {
    if (lossless) {
        return 1;
    }
    // The low band keeps step 1 and level 1 gets twice the base. Chroma scales even the low band:
    // with baseStep 8 and chromaMul 2, chroma steps are 2 for the low band, 32 for level 1 and 16
    // for deeper levels.
    int32_t step = b.finestLevel == 0 ? 1 : b.finestLevel == 1 ? 2 * baseStep : baseStep;
    return chroma ? step * chromaMul : step;
}

// Floors are arithmetic shifts: negative sums round down, as the reversible transform needs.
void forward53(int32_t* x, int n, int stride, int32_t* tmp) {
    // A lone sample has no neighbour to predict from, and the mirror index n - 2 would be
    // negative.
    if (n < 2) {
        return;
    }
    const int ns = (n + 1) / 2, nd = n / 2;
    int32_t* s = tmp;
    int32_t* d = tmp + ns;
    auto at = [&](int i) { return x[static_cast<ptrdiff_t>(i) * stride]; };
    for (int i = 0; i < nd; ++i) {
        // Past the end the right neighbour mirrors onto the left one: for n = 4 and i = 1, index 4
        // becomes 2. The input 1, 2, 3, 4 gives d = 0, 1.
        const int right = 2 * i + 2 < n ? 2 * i + 2 : n - 2;
        d[i] = at(2 * i + 1) - ((at(2 * i) + at(right)) >> 1);
    }
    for (int i = 0; i < ns; ++i) {
        // The details mirror at both ends as well. The same input gives s = 1, 3, so the packed
        // line is 1, 3, 0, 1.
        const int32_t dl = d[i > 0 ? i - 1 : 0];
        const int32_t dr = d[i < nd ? i : nd - 1];
        s[i] = at(2 * i) + ((dl + dr + 2) >> 2);
    }
    // Written back only now, because the second loop still reads the even samples from x. tmp
    // needs room for n values.
    for (int i = 0; i < n; ++i) {
        x[static_cast<ptrdiff_t>(i) * stride] = tmp[i];
    }
}

// Undoes forward53 in reverse order: the evens come first, since the odd samples are predicted
// from restored evens. The rounding and mirroring must match the forward pass exactly, or the
// round trip stops being lossless.
void inverse53(int32_t* x, int n, int stride, int32_t* tmp) {
    if (n < 2) {
        return;
    }
    const int ns = (n + 1) / 2, nd = n / 2;
    const int32_t* s = x;
    auto sv = [&](int i) { return s[static_cast<ptrdiff_t>(i) * stride]; };
    auto dv = [&](int i) { return x[static_cast<ptrdiff_t>(ns + i) * stride]; };
    for (int i = 0; i < ns; ++i) {
        const int32_t dl = dv(i > 0 ? i - 1 : 0);
        const int32_t dr = dv(i < nd ? i : nd - 1);
        tmp[2 * i] = sv(i) - ((dl + dr + 2) >> 2);
    }
    for (int i = 0; i < nd; ++i) {
        const int right = 2 * i + 2 < n ? 2 * i + 2 : n - 2;
        tmp[2 * i + 1] = dv(i) + ((tmp[2 * i] + tmp[right]) >> 1);
    }
    for (int i = 0; i < n; ++i) {
        x[static_cast<ptrdiff_t>(i) * stride] = tmp[i];
    }
}

// Rows first, then columns; inverse_level goes the other way round. The rounding makes that order
// matter. tmp needs max(w, h) values.
void forward_level(int32_t* plane, int stride, int w, int h, int32_t* tmp) {
    for (int y = 0; y < h; ++y) {
        forward53(plane + static_cast<ptrdiff_t>(y) * stride, w, 1, tmp);
    }
    for (int x = 0; x < w; ++x) {
        forward53(plane + x, h, stride, tmp);
    }
}

void inverse_level(int32_t* plane, int stride, int w, int h, int32_t* tmp) {
    // Columns a whole row at a time, so the pass runs along memory; tmp holds w x h values
    // for the rows, then max(w, h) for the row pass.
    if (h >= 2) {
        const int ns = (h + 1) / 2, nd = h / 2;
        auto row = [&](int r) { return plane + static_cast<ptrdiff_t>(r) * stride; };
        auto out = [&](int r) { return tmp + static_cast<ptrdiff_t>(r) * w; };
        for (int i = 0; i < ns; ++i) {
            const int32_t* s = row(i);
            const int32_t* dl = row(ns + (i > 0 ? i - 1 : 0));
            const int32_t* dr = row(ns + (i < nd ? i : nd - 1));
            int32_t* even = out(2 * i);
            for (int x = 0; x < w; ++x) {
                even[x] = s[x] - ((dl[x] + dr[x] + 2) >> 2);
            }
        }
        // Starts once all even rows are in tmp, as the prediction of a row needs the even row
        // below it too.
        for (int i = 0; i < nd; ++i) {
            const int32_t* d = row(ns + i);
            const int32_t* left = out(2 * i);
            const int32_t* right = out(2 * i + 2 < h ? 2 * i + 2 : h - 2);
            int32_t* odd = out(2 * i + 1);
            for (int x = 0; x < w; ++x) {
                odd[x] = d[x] + ((left[x] + right[x]) >> 1);
            }
        }
        // Copying waits until both loops are done: the packed low and high rows are still being
        // read, and output row 1 would land on low row 1.
        for (int r = 0; r < h; ++r) {
            std::copy(out(r), out(r) + w, row(r));
        }
    }
    int32_t* rowTmp = tmp + static_cast<ptrdiff_t>(w) * h;
    for (int y = 0; y < h; ++y) {
        inverse53(plane + static_cast<ptrdiff_t>(y) * stride, w, 1, rowTmp);
    }
}

} // namespace kelvadi::detail
