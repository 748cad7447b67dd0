// Fuzz entry point for the field decoder: the first byte picks the size code and display bits,
// the rest is a field in either form. A decode writes exactly its picture and nothing past it;
// a refused field leaves the picture untouched.
#include "platform/codec/kelvadi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr uint8_t kCodes[] = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14};
    static constexpr uint8_t kBits[] = {16, 24, 32};
    const uint8_t code = kCodes[data[0] % 10];
    const uint8_t bits = kBits[data[0] / 10 % 3];
    const std::span<const uint8_t> field(data + 1, size - 1);

    for (auto form : {kelvadi::FieldForm::Wire, kelvadi::FieldForm::Stored}) {
        kelvadi::FieldHeader h;
        if (kelvadi::read_wavelet_header(field, 0, h, form) == kelvadi::Status::Ok &&
            (size_t{h.fieldWords} * 4 > field.size() || h.camera > 31)) {
            std::abort();
        }
    }
    static kelvadi::DecodeScratch scratch;
    kelvadi::PictureSize s;
    kelvadi::picture_size(code, s);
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
        std::abort();
    }
    if (r.status != kelvadi::Status::Ok && std::memcmp(dst.data(), untouched.data(), need) != 0) {
        std::abort();
    }
    // Past the checksum, so the fuzzer reaches the coefficient decoder too.
    kelvadi::Planes planes;
    if (kelvadi::decode_planes(field, data[0] % 5, planes, scratch, false) == kelvadi::Status::Ok &&
        planes.y.size() != static_cast<size_t>(planes.width) * planes.height) {
        std::abort();
    }
    return 0;
}
