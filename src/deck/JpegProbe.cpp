#include "JpegProbe.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

namespace {
struct ProbeError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ProbeError*>(cinfo->err)->jump, 1); }

void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0) OnError(cinfo);  // a warning means damaged data
}

// Kept out of the function that calls setjmp, so that no local object lives across the jump.
bool Decode(jpeg_decompress_struct& cinfo, const unsigned char* data, std::size_t size, std::vector<JSAMPLE>& row) {
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Only the verdict matters: the cheapest output that still decodes every coefficient.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(cinfo.output_components));
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height)
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return false;
    jpeg_finish_decompress(&cinfo);
    return true;
}
}  // namespace

bool JpegDecodesBytes(std::string_view bytes) {
    if (bytes.size() < 4) return false;
    std::vector<JSAMPLE> row;
    jpeg_decompress_struct cinfo;
    ProbeError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    jpeg_create_decompress(&cinfo);
    bool ok = false;
    if (setjmp(err.jump) == 0) ok = Decode(cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), row);
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

bool JpegDecodes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !in.bad() && JpegDecodesBytes(bytes);
}
