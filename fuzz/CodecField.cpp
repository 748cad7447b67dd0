// Fuzz entry point for the field decoder: the first byte picks the size code and display bits,
// the rest is a field in either form. A decode writes exactly its picture and nothing past it;
// a refused field leaves the picture untouched. Each field is also decoded with its checksum
// made right for its sections, so that a changed section reaches the coefficient decoder, the
// inverse transform and the colour conversion instead of ending at the checksum.
#include "fuzz/FuzzChecks.h"
#include "platform/codec/kelvadi.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// The field with the checksum of its sections in its header; as it was when no header reads.
std::vector<uint8_t> WithRightChecksum(std::span<const uint8_t> field) {
    std::vector<uint8_t> fixed(field.begin(), field.end());
    kelvadi::FieldForm form{};
    kelvadi::FieldHeader h;
    if (kelvadi::detect_form(field, form) != kelvadi::Status::Ok ||
        kelvadi::read_wavelet_header(field, 0, h, form) != kelvadi::Status::Ok) {
        return fixed;
    }
    const size_t fieldBytes = size_t{h.fieldWords} * 4;
    std::vector<uint8_t> wire(fieldBytes);
    if (form == kelvadi::FieldForm::Stored) {
        (void)kelvadi::swap_word(field.first(fieldBytes), wire, h.fieldWords);
    } else {
        std::memcpy(wire.data(), field.data(), fieldBytes);
    }
    size_t payloadWords = 0;
    for (size_t i = 0; i < size_t(h.levels + 1) * size_t(h.planes()); ++i) {
        payloadWords += h.sectionWords[i];
    }
    const auto crc =
        static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), wire.data() + 4 * size_t{h.headerWords},
                                    static_cast<uInt>(payloadWords * 4)));
    // Bytes 24-27: big-endian in the wire form, each word's bytes reversed in the stored form.
    for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<uint8_t>(crc >> (8 * (3 - i)));
        fixed[size_t(form == kelvadi::FieldForm::Wire ? 24 + i : 27 - i)] = byte;
    }
    return fixed;
}

void Decode(std::span<const uint8_t> field, uint8_t pick) {
    static constexpr uint8_t kCodes[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
    static constexpr uint8_t kBits[] = {16, 24, 32};
    const uint8_t code = kCodes[pick % 10];
    const uint8_t bits = kBits[pick / 10 % 3];

    for (auto form : {kelvadi::FieldForm::Wire, kelvadi::FieldForm::Stored}) {
        kelvadi::FieldHeader h;
        if (kelvadi::read_wavelet_header(field, 0, h, form) == kelvadi::Status::Ok &&
            (size_t{h.fieldWords} * 4 > field.size() || h.camera > 31)) {
            fuzzcheck::Fail(
                "a field header claims more words than the field holds or a camera above 31");
        }
    }
    static kelvadi::DecodeScratch scratch;
    kelvadi::PictureSize s;
    (void)kelvadi::picture_size(code, s);
    const size_t need = ((static_cast<size_t>(s.width) * bits / 8 + 3) & ~size_t{3}) *
                        static_cast<size_t>(s.height);
    // The picture and a canary past it start as one fill; the checks compare whole runs of
    // bytes against an untouched copy instead of looking at each byte.
    constexpr size_t kCanary = 16;
    constexpr uint8_t kFill = 0xA5;
    static std::vector<uint8_t> dst;
    static std::vector<uint8_t> untouched;
    if (untouched.size() < need + kCanary) {
        untouched.assign(need + kCanary, kFill);
    }
    dst.assign(need + kCanary, kFill);
    const kelvadi::DecodeResult r =
        kelvadi::convertvb(field, code, bits, std::span(dst).first(need), scratch);
    if (std::memcmp(dst.data() + need, untouched.data(), kCanary) != 0 ||
        (r.status == kelvadi::Status::Ok && r.bytesWritten != need)) {
        fuzzcheck::Fail("the decoder wrote past its output or short of a whole picture");
    }
    if (r.status != kelvadi::Status::Ok && std::memcmp(dst.data(), untouched.data(), need) != 0) {
        fuzzcheck::Fail("a failed decode changed its output");
    }
    // Past the checksum, so the fuzzer reaches the coefficient decoder too.
    kelvadi::Planes planes;
    if (kelvadi::decode_planes(field, pick % 5, planes, scratch, false) == kelvadi::Status::Ok &&
        planes.y.size() != static_cast<size_t>(planes.width) * planes.height) {
        fuzzcheck::Fail("decoded planes differ from width times height");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::span<const uint8_t> field(data + 1, size - 1);
    Decode(field, data[0]);
    const std::vector<uint8_t> fixed = WithRightChecksum(field);
    if (!std::equal(fixed.begin(), fixed.end(), field.begin())) {
        Decode(fixed, data[0]);
    }
    return 0;
}
