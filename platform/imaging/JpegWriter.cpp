/*
 * Encodes rows of blue-green-red pixels as a JPEG in memory and can save the result to a file.
 * EncodeJpeg checks the picture and owns every buffer, then Compress drives libjpeg one row at a
 * time over plain pointers. A libjpeg error jumps from TrapError back into Compress, which hands
 * its message text to EncodeJpeg to become an error result. WriteJpegFile encodes first and
 * touches the disk only when that succeeded.
 */
#include "platform/imaging/JpegWriter.h"

#include "platform/win/FileIo.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace mor::imaging {

namespace {

// libjpeg ends a failed call through error_exit; it must come back here instead of ending
// the program.
struct ErrorTrap {
    // Must stay the first member: TrapError casts libjpeg's pointer to it back to the whole
    // ErrorTrap.
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg expects error_exit not to return, so the message is formatted first and the jump comes
// last.
void TrapError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->back, 1);
}

// No object with a destructor lives between the setjmp and a longjmp that returns to it.
bool Compress(const BgrRows& picture, int quality, uint8_t* rgbRow, unsigned char** out,
              unsigned long* outSize, char* message) {
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    info.err = jpeg_std_error(&trap.base);
    trap.base.error_exit = TrapError;
    // The direct call gives 0 and goes on; a failure in a later libjpeg call arrives here with 1.
    // The trap is local to this function, so its message is copied out before returning.
    if (setjmp(trap.back) != 0) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", trap.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = JDIMENSION(picture.width);
    info.image_height = JDIMENSION(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const int row = int(info.next_scanline);
        // libjpeg wants the top row first: of 4 bottom-up rows, row 0 is read from memory row 3.
        const int memoryRow = picture.order == RowOrder::BottomUp ? picture.height - 1 - row : row;
        const uint8_t* bgr = picture.bits + size_t(memoryRow) * picture.stride;
        for (int x = 0; x < picture.width; ++x) {
            rgbRow[3 * x] = bgr[3 * x + 2];
            rgbRow[3 * x + 1] = bgr[3 * x + 1];
            rgbRow[3 * x + 2] = bgr[3 * x];
        }
        JSAMPROW rows[1] = {rgbRow};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Result<std::string> EncodeJpeg(const BgrRows& picture, int quality) {
    if (quality < 1 || quality > 100) {
        return MakeError("a JPEG quality outside 1-100: " + std::to_string(quality));
    }
    if (picture.bits == nullptr || picture.width <= 0 || picture.height <= 0 ||
        picture.stride < size_t(picture.width) * 3 || picture.order == RowOrder::None) {
        return MakeError("no picture to encode as JPEG");
    }
    std::vector<uint8_t> rgbRow(size_t(picture.width) * 3);
    // With a null buffer and size 0, jpeg_mem_dest allocates the output itself and enlarges it as
    // needed.
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool done = Compress(picture, quality, rgbRow.data(), &out, &outSize, message);
    std::string bytes;
    if (done && out != nullptr) {
        bytes.assign(reinterpret_cast<const char*>(out), outSize);
    }
    std::free(out);
    if (!done) {
        return MakeError(std::string("the JPEG encoder failed: ") + message);
    }
    return bytes;
}

Result<void> WriteJpegFile(const std::filesystem::path& file, const BgrRows& picture, int quality) {
    Result<std::string> bytes = EncodeJpeg(picture, quality);
    if (!bytes) {
        return bytes.error();
    }
    return win::WriteFileAtomically(file, bytes.value());
}

} // namespace mor::imaging
