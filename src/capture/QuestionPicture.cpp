/*
 * Checks picture sizes against the JPEG limits and writes a picture as a JPEG file.
 * WriteQuestionPicture copies the QImage into a cImage surface, which cJpeg samples and then
 * saves; a step that fails throws PictureWriteError.
 */
#include "capture/QuestionPicture.h"

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <jpeglib.h>

#include "platform/qt/PictureBridge.h"
#include "capture/cImage.h"
#include "jpeg/cJpeg.h"
#include "platform/JpegProbe.h"

int MaxPictureSide() { return JPEG_MAX_DIMENSION; }

bool FitsWhole(int width, int height) {
    // Multiplied in 64 bits, as 50,000 × 50,000 = 2,500,000,000 would overflow a 32-bit int.
    return width > 0 && height > 0 && width <= MaxPictureSide() && height <= MaxPictureSide() &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= JpegProbe::kMaxPixels;
}

void WriteQuestionPicture(const QImage& picture, const std::filesystem::path& file) {
    cJpeg jpeg;
    cImage surface;
    {
        // The picture goes straight into the surface; no working bitmap file is needed.
        const StdPicture source = StdPicture::FromQImage(picture);
        if (source.IsEmpty()) throw PictureWriteError("no picture object for the picture");
        std::int16_t bitCount = 0;
        if (!surface.CopyStdPicture(source, bitCount)) throw PictureWriteError("the image surface was not made");
    }
    jpeg.SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    jpeg.Quality(75);
    // Here and in SaveFile 0 means success, the reverse of CopyStdPicture above.
    if (jpeg.SampleHDC(surface.hDC(), surface.Width(), surface.Height(), 0, 0) != 0) {
        throw PictureWriteError("the picture could not be sampled");
    }
    if (jpeg.SaveFile(file.string()) != 0) throw PictureWriteError("the picture file was not written");
}
