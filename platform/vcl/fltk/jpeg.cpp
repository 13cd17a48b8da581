/*
 * Decodes JPEG bytes with libjpeg into a packed RGB buffer that an Fl_RGB_Image draws from.
 * Library errors do not end the program: the error manager's exit jumps back into DecodeRgb, which
 * destroys the decompressor and reports failure, and its messages are dropped. Picture::Decode
 * empties the picture first, so any failure leaves it empty, and the image is made on pixels the
 * picture already holds.
 */
#include "jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <new>

#include <jpeglib.h>

namespace vcl::fltk {
namespace {

// base comes first, so the jpeg_error_mgr pointer that libjpeg passes back can be cast to the
// whole ErrorManager in OnError.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Jumps with 1, so the setjmp in DecodeRgb returns nonzero and takes its failure branch.
[[noreturn]] void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1); }

// Set as output_message, so warnings and error texts are not printed.
void Quiet(j_common_ptr) {}

// Keeps an allocation failure from leaving the decoder's frame as an exception, past its clean-up.
bool Allocate(std::vector<unsigned char>& pixels, std::size_t size) noexcept {
    try {
        pixels.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Nothing with a destructor lives in this frame, so leaving it by longjmp is safe.
bool DecodeRgb(const unsigned char* jpeg, std::size_t size, std::vector<unsigned char>& pixels, int& width,
               int& height) {
    jpeg_decompress_struct info;
    ErrorManager error;
    info.err = jpeg_std_error(&error.base);
    error.base.error_exit = OnError;
    error.base.output_message = Quiet;
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // RGB output gives three bytes per pixel, as the buffer's size and the image's depth assume.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    // Widened before multiplying: 640 by 480 gives 921600 bytes, and the product is computed in
    // size_t rather than int.
    if (!Allocate(pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Each scanline is written at its own row: scanline 2 of a 640-wide picture starts at byte
        // 3840.
        JSAMPROW row = &pixels[static_cast<std::size_t>(info.output_scanline) * static_cast<std::size_t>(width) * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

void Picture::Decode(const unsigned char* jpeg, std::size_t size) {
    // The image draws from pixels_, so it is released before they are cleared.
    image_.reset();
    pixels_.clear();
    width_ = height_ = 0;
    // No bytes means an empty picture, and the decoder does not run.
    if (size == 0) return;
    std::vector<unsigned char> pixels;
    int width = 0, height = 0;
    if (!DecodeRgb(jpeg, size, pixels, width, height)) return;
    pixels_ = std::move(pixels);
    try {
        image_ = std::make_unique<Fl_RGB_Image>(pixels_.data(), width, height, 3);
    } catch (const std::bad_alloc&) {
        // The pixels are freed too; image_ stays null and the size stays 0 by 0.
        pixels_ = {};
        return;
    }
    // The size is set only once the image exists, so an empty picture always reports 0 by 0.
    width_ = width;
    height_ = height;
}

}  // namespace vcl::fltk
