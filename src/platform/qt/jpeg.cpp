/*
 * Decodes JPEG bytes held in memory into an image that owns its pixels. libjpeg must not get
 * control back after a fatal error, so OnError jumps into Decode, which frees the decoder and the
 * pixel buffer and reports failure. DecodeJpeg turns that failure into a null image, and
 * GreetingPicture feeds it a shipped file.
 */
#include "platform/qt/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "platform/qt/shipped_files.h"

namespace platform {
namespace {

// pub must stay the first member: libjpeg keeps a pointer to it alone, and OnError casts that
// pointer back to the whole struct to find jump.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr) {}  // warnings of damaged data are not printed

// The decoding itself, with no C++ object alive across the jump: `image` is set only after the jump
// point can no longer be reached from a libjpeg error.
bool Decode(const unsigned char* bytes, unsigned long size, qint64 max_pixels, QImage* image) {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = OnMessage;
    // Volatile because it changes after setjmp; otherwise its value after the jump would be
    // indeterminate and free could get a wrong pointer.
    unsigned char* volatile pixels = nullptr;  // read again after a jump
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes, size);
    jpeg_read_header(&cinfo, TRUE);
    // Refused before the decompressor allocates its working memory. With the default limit of
    // 67,108,864 pixels, a header claiming 10000 x 8000 (80,000,000) stops here.
    if (static_cast<qint64>(cinfo.image_width) * cinfo.image_height > max_pixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Grey pictures are expanded to RGB too, so each pixel takes the three bytes that stride and
    // Format_RGB888 count on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const qint64 width = cinfo.output_width;
    const qint64 height = cinfo.output_height;
    if (width <= 0 || height <= 0 || width * height > max_pixels || cinfo.output_components != 3) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const size_t stride = static_cast<size_t>(width) * 3;
    pixels = static_cast<unsigned char*>(std::malloc(stride * static_cast<size_t>(height)));
    if (pixels == nullptr) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    unsigned char* const out = pixels;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // copied into an image that owns its pixels
    *image = QImage(out, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(stride),
                    QImage::Format_RGB888)
                 .copy();
    std::free(out);
    return true;
}

}  // namespace

QImage DecodeJpeg(const QByteArray& data, qint64 max_pixels) {
    QImage image;
    if (data.isEmpty()) return image;
    if (!Decode(reinterpret_cast<const unsigned char*>(data.constData()), static_cast<unsigned long>(data.size()),
                max_pixels, &image))
        return QImage();
    return image;
}

QImage GreetingPicture() { return DecodeJpeg(ReadShippedFile("corvane/greeting.jpg")); }

}  // namespace platform
