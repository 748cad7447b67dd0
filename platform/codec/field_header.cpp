// The field header in its two word orders, and the picture sizes of the decode size codes.
#include "platform/codec/kelvadi.h"

#include <cstring>

namespace kelvadi {

namespace {

// Copies n words from the field into wire order.
void wire_words(const uint8_t* p, size_t words, FieldForm form, uint8_t* out) {
    for (size_t i = 0; i < words; ++i) {
        for (int b = 0; b < 4; ++b) {
            out[4 * i + b] = form == FieldForm::Wire ? p[4 * i + b] : p[4 * i + 3 - b];
        }
    }
}

} // namespace

// Tells the word order from the first word alone: the tag sits in byte 0 or, with the word
// reversed, in byte 3. The opposite end must be zero, so the two tests cannot both hold.
Status detect_form(std::span<const uint8_t> field, FieldForm& out) {
    if (field.size() < 4) {
        return Status::TooShort;
    }
    if (field[0] == kFieldTag && field[3] == 0) {
        out = FieldForm::Wire;
        return Status::Ok;
    }
    if (field[3] == kFieldTag && field[0] == 0) {
        out = FieldForm::Stored;
        return Status::Ok;
    }
    return Status::BadTag;
}

// Reads the fixed 8 words first and the section table only once its size has been checked. The
// result is built in a local copy, so out keeps its old content on any failure.
Status read_wavelet_header(std::span<const uint8_t> bytes, size_t pos, FieldHeader& out,
                           FieldForm form) {
    // Testing pos first keeps the subtraction from wrapping below zero.
    if (pos > bytes.size() || bytes.size() - pos < 32) {
        return Status::TooShort;
    }
    const size_t left = bytes.size() - pos;
    const uint8_t* p = bytes.data() + pos;
    // Room for the 8 fixed words and the largest table, 5 sections of 3 planes.
    uint8_t h[32 + 4 * 15];
    wire_words(p, 8, form, h);
    if (h[0] != kFieldTag) {
        return Status::BadTag;
    }
    if (h[1] != 0 || h[2] != 0 || h[3] != 0 || h[4] != 0) {
        return Status::BadHeader;
    }
    FieldHeader f;
    f.word0 = be32(h);
    f.word1 = be32(h + 4);
    f.word2 = be32(h + 8);
    f.fieldWords = be32(h + 12);
    f.version = h[5];
    f.headerWords = h[6];
    f.flags = h[7];
    f.qualityCode = h[8];
    f.levels = h[9];
    f.camera = be16(h + 10);
    f.width = be16(h + 16);
    f.height = be16(h + 18);
    f.baseStep = h[20];
    f.chromaMul = h[21];
    f.payloadCrc = be32(h + 24);
    if (f.version != 1) {
        return Status::BadVersion;
    }
    const size_t tableWords = static_cast<size_t>(f.levels + 1) * static_cast<size_t>(f.planes());
    // Bounding the levels here keeps the table within h and sectionWords. A colour field with 3
    // levels must state 8 + 4 * 3 = 20 header words.
    if (f.levels > kMaxLevels || (f.flags & 0xF8) != 0 || f.headerWords != 8 + tableWords) {
        return Status::BadHeader;
    }
    // Reserved bytes zero and a quality code the units send: damage shows here, not on screen.
    const uint8_t q = f.qualityCode & 0x7F;
    if (h[22] != 0 || h[23] != 0 || be32(h + 28) != 0 || q > 4 ||
        (f.lossless() && f.qualityCode != 0)) {
        return Status::BadHeader;
    }
    if (f.camera > 31) {
        return Status::BadCamera;
    }
    if (f.width < 1 || f.width > 720 || f.height < 1 || f.height > 576) {
        return Status::BadHeader;
    }
    if (f.baseStep < 1 || f.chromaMul < 1 ||
        (f.lossless() && (f.baseStep != 1 || f.chromaMul != 1)) ||
        (!f.colour() && f.chromaMul != 1)) {
        return Status::BadHeader;
    }
    if (left < 4 * size_t{f.headerWords}) {
        return Status::TooShort;
    }
    wire_words(p + 32, tableWords, form, h + 32);
    // A 64-bit sum cannot wrap, even with 15 lengths near the 32-bit limit. The decoder relies on
    // this test when it forms its section offsets.
    uint64_t sum = f.headerWords;
    for (size_t i = 0; i < tableWords; ++i) {
        f.sectionWords[i] = be32(h + 32 + 4 * i);
        sum += f.sectionWords[i];
    }
    if (sum > f.fieldWords) {
        return Status::BadSections;
    }
    // More data may follow the field, but the field itself must be complete.
    if (uint64_t{f.fieldWords} * 4 > left) {
        return Status::LengthPastEnd;
    }
    out = f;
    return Status::Ok;
}

bool picture_size(uint8_t sizeCode, PictureSize& out) {
    static constexpr PictureSize kPal[] = {{720, 576}, {360, 288}, {180, 144}, {90, 72}, {45, 36}};
    // Halves are rounded up: 243 lines become 122, then 61, then 31.
    static constexpr PictureSize kNtsc[] = {{720, 486}, {360, 243}, {180, 122}, {90, 61}, {45, 31}};
    if (sizeCode <= 4) {
        out = kPal[sizeCode];
        return true;
    }
    // Code 13 picks entry 3, 90 x 61. Codes outside both ranges leave out unchanged.
    if (sizeCode >= 10 && sizeCode <= 14) {
        out = kNtsc[sizeCode - 10];
        return true;
    }
    return false;
}

} // namespace kelvadi
