/*
 * Decodes a JPEG held in memory and turns libjpeg's warnings as well as its errors into a failed
 * result. OnMessage passes warnings to OnError, which keeps the text and jumps back into
 * DecodeStrict; there the decoder is destroyed and the text returned.
 */
#include "JpegCheck.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace jpegcheck {
namespace {

// mgr must stay the first member: libjpeg only knows a pointer to it, and OnError casts that
// pointer back to the whole struct.
struct StrictError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    std::string message;
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<StrictError*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    e->message = text;
    // libjpeg requires that error_exit does not return to it.
    std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);  // a warning (corrupt data and the like) is a failure here
}

}  // namespace

Decoded DecodeStrict(const std::uint8_t* data, std::size_t size, bool gray) {
    Decoded out;
    jpeg_decompress_struct cinfo;
    StrictError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    jpeg_create_decompress(&cinfo);
    if (setjmp(err.jump)) {
        out.error = err.message.empty() ? "decoding failed" : err.message;
        jpeg_destroy_decompress(&cinfo);
        return out;
    }
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Must come after the header is read, which sets a default, and before decompression starts.
    cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.channels = cinfo.output_components;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * out.channels);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(cinfo.output_scanline) * out.width * out.channels;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Reads on to the end marker, so a file cut off just before it still gives a warning and
    // fails.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

}  // namespace jpegcheck
