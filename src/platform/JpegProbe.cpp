#include "platform/JpegProbe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t
#include <jerror.h>

#include "platform/PictureMark.h"

namespace JpegProbe {
namespace {

struct StrictError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The data ended before the end marker (libjpeg went on as if it had come); whether anything
    // was lost is decided once the picture is decoded.
    bool endedEarly;
    char endedEarlyMessage[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<StrictError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Whether a warning says that the picture itself lacks data or holds data that do not decode.
bool DamagesThePicture(int code) {
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:  // bytes where a marker was due: after a complete segment or scan
    case JWRN_JFIF_MAJOR:       // a JFIF version number it does not know; the header reads as usual
    case JWRN_NOT_SEQUENTIAL:   // spectrum numbers a sequential scan has no use for, and ignores
    case JWRN_ADOBE_XFORM:      // an unknown colour transform code, decoded as the usual transform
    case JWRN_BOGUS_ICC:        // only when an ICC profile is read, which the probe never does
    case JWRN_JPEG_EOF:         // the file ended where a marker was due: judged afterwards
        return false;
    default:  // the end of a scan's data, bad Huffman or arithmetic codes, restart markers out of
              // order, an inconsistent progression, and whatever else a later version adds
        return true;
    }
}

void OnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    if (DamagesThePicture(cinfo->err->msg_code)) OnError(cinfo);
    auto* e = reinterpret_cast<StrictError*>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && !e->endedEarly) {
        e->endedEarly = true;
        (*cinfo->err->format_message)(cinfo, e->endedEarlyMessage);
    }
}

// After the whole input of a picture of several scans is read: whether the scans that came
// brought every coefficient in full. A progressive picture keeps count; for a sequential one
// whose components come in scans of their own nothing tells whether one is missing.
bool AllScansRead(const jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&cinfo))) return true;
    if (!cinfo.progressive_mode || !cinfo.coef_bits) return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0) return false;
    return true;
}

// Everything libjpeg touches after setjmp lives here, so nothing is clobbered by longjmp.
struct Decoder {
    jpeg_decompress_struct cinfo;
    StrictError err;
    std::vector<JSAMPLE> row;
};

// The whole picture decoded, or only its header read when headerOnly.
Result Decode(Decoder& d, const std::uint8_t* data, std::size_t size, bool headerOnly) {
    Result r;
    if (setjmp(d.err.jump)) {
        r.ok = false;
        r.error = d.err.message;
        // libjpeg refuses frames beyond its own maximum after reading their size.
        if (d.err.mgr.msg_code == JERR_IMAGE_TOO_BIG && TooLarge(d.cinfo.image_width, d.cinfo.image_height)) {
            r.tooLarge = true;
            r.error = TooLargeReason(d.cinfo.image_width, d.cinfo.image_height);
        }
        return r;
    }
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK) {
        r.error = Tr("JpegProbe", "no picture in the file").S();
        return r;
    }
    if (TooLarge(d.cinfo.image_width, d.cinfo.image_height)) {
        r.tooLarge = true;
        r.error = TooLargeReason(d.cinfo.image_width, d.cinfo.image_height);
        return r;
    }
    // Grey, colour and CMYK are what the slides' programs and Qt draw; other channel counts are
    // no picture anyone can be shown.
    switch (d.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: r.colours = Result::Colours::Grey; break;
    case JCS_YCbCr: r.colours = Result::Colours::YCbCr; break;
    case JCS_RGB: r.colours = Result::Colours::Rgb; break;
    case JCS_CMYK: r.colours = Result::Colours::Cmyk; break;
    case JCS_YCCK: r.colours = Result::Colours::Ycck; break;
    default:
        r.error =
            Tr("JpegProbe", "%1 colour channels, neither grey (1), colour (3) nor CMYK (4)")(d.cinfo.num_components)
                .S();
        return r;
    }
    r.arithmetic = d.cinfo.arith_code;
    if (headerOnly) {
        r.ok = true;
        r.width = static_cast<int>(d.cinfo.image_width);
        r.height = static_cast<int>(d.cinfo.image_height);
        return r;
    }
    // Decoded at an eighth of its size: the entropy decoder still reads every coefficient of
    // every block (AC ones included, to find where the next block starts), so truncated or
    // corrupt coded data raise the same warnings and errors; only the inverse transform, the
    // upsampling and the colour conversion, which nobody sees here, become almost free.
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = 8;
    d.cinfo.dct_method = JDCT_IFAST;
    d.cinfo.do_fancy_upsampling = FALSE;
    d.cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&d.cinfo);
    const std::size_t rowBytes = static_cast<std::size_t>(d.cinfo.output_width) * d.cinfo.output_components;
    const int batch = std::max(1, d.cinfo.rec_outbuf_height);
    d.row.resize(rowBytes * static_cast<std::size_t>(batch));
    JSAMPROW rows[16];
    for (int i = 0; i < batch && i < 16; ++i) rows[i] = d.row.data() + rowBytes * static_cast<std::size_t>(i);
    while (d.cinfo.output_scanline < d.cinfo.output_height)
        if (jpeg_read_scanlines(&d.cinfo, rows, static_cast<JDIMENSION>(std::min(batch, 16))) == 0) {
            r.error = Tr("JpegProbe", "decoding stopped early").S();
            return r;
        }
    // Before the finish, which releases the progression's counts.
    if (d.err.endedEarly && !AllScansRead(d.cinfo)) {
        r.error = d.err.endedEarlyMessage;
        return r;
    }
    jpeg_finish_decompress(&d.cinfo);
    r.ok = true;
    r.width = static_cast<int>(d.cinfo.image_width);
    r.height = static_cast<int>(d.cinfo.image_height);
    return r;
}

Result Read(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return Result{false, 0, 0, Tr("JpegProbe", "not a JPEG file")};
    Decoder d;
    std::memset(d.err.message, 0, sizeof d.err.message);
    d.err.endedEarly = false;
    d.cinfo.err = jpeg_std_error(&d.err.mgr);
    d.err.mgr.error_exit = OnError;
    d.err.mgr.emit_message = OnMessage;
    jpeg_create_decompress(&d.cinfo);
    Result r = Decode(d, data, size, headerOnly);
    jpeg_destroy_decompress(&d.cinfo);
    if (!r.ok && r.error.empty()) r.error = Tr("JpegProbe", "decoding failed").S();
    return r;
}

}  // namespace

Result ProbeBytes(const std::uint8_t* data, std::size_t size) { return Read(data, size, false); }

Result ProbeBytes(std::string_view bytes) {
    return ProbeBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

Result CheckForUse(const std::filesystem::path& file, std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // What was checked in full once is the same bytes still: its header (the size, the limit,
    // the colours) is all there is to read.
    if (PictureMark::Matches(file, bytes)) return Read(data, bytes.size(), true);
    return Read(data, bytes.size(), false);
}

Result CheckForUse(const std::filesystem::path& file, std::string_view bytes, const PictureMark::Mark& mark) {
    const std::optional<PictureMark::Mark> kept = PictureMark::Get(file);
    return Read(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kept && *kept == mark);
}

Result ProbeFile(const std::filesystem::path& file, std::uint64_t maxBytes, std::string* bytesOut, struct stat* identity) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) return Result{false, 0, 0, Tr("JpegProbe", "it is a link to another file")};
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        return Result{false, 0, 0, Tr("JpegProbe", "cannot open: %1")(reason)};
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Result{false, 0, 0, Tr("JpegProbe", "not a plain file")};
    if (identity) *identity = st;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return Result{false, 0, 0, Tr("JpegProbe", "the file is larger than %1 bytes")(maxBytes)};
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Result{false, 0, 0, Tr("JpegProbe", "cannot read")};
        done += static_cast<std::size_t>(n);
    }
    Result r = CheckForUse(file, bytes);
    if (bytesOut) *bytesOut = std::move(bytes);
    return r;
}

}  // namespace JpegProbe
