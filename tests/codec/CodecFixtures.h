#pragma once
// Byte fixtures of the codec tests, written by hand from the field and block layouts.

#include "platform/codec/kelvadi.h"
#include "support/HexFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace codecfix {

inline std::vector<uint8_t> Bytes(std::string_view hex) {
    const std::vector<std::byte> b = fixture::Hex(hex);
    std::vector<uint8_t> out(b.size());
    for (size_t i = 0; i < b.size(); ++i) {
        out[i] = std::to_integer<uint8_t>(b[i]);
    }
    return out;
}

// Grey 2 x 1 picture, no transform level, lossless, camera 5, Y = 128, 130. Wire form.
inline std::vector<uint8_t> TwoPixelField() {
    return Bytes("57 00 00 00  00 01 09 04" // tag | version 1, 9 header words, lossless
                 "00 00 00 05  00 00 00 0A" // quality 0, levels 0, camera 5 | W = 10 words
                 "00 02 00 01  01 01 00 00" // width 2, height 1 | b = 1, c = 1 | reserved
                 "7B 32 B8 90  00 00 00 00" // CRC-32 of the payload word | reserved
                 "00 00 00 01"              // section (0, Y): 1 word
                 "84 20 00 00");            // 1 | 0000 | 1 | 00001: group of u = 0, 4
}

// The same field with each word's bytes reversed, as databases keep it.
inline std::vector<uint8_t> TwoPixelFieldStored() {
    return Bytes("00 00 00 57  04 09 01 00  05 00 00 00  0A 00 00 00"
                 "01 00 02 00  00 00 01 01  90 B8 32 7B  00 00 00 00"
                 "01 00 00 00  00 00 20 84");
}

// A lossless wire-form field of the picture (fields made by our own encoder, where the test is
// about what carries them).
inline std::vector<uint8_t> LosslessField(const kelvadi::Planes& picture, uint16_t camera = 0,
                                          uint8_t levels = 3) {
    kelvadi::EncodeParams params;
    params.camera = camera;
    params.lossless = true;
    params.levels = levels;
    std::vector<uint8_t> field;
    EXPECT_EQ(kelvadi::encode_field(picture, params, field), kelvadi::Status::Ok);
    return field;
}

} // namespace codecfix
