#pragma once
// Writes a question picture as the JPEG file of its question: through an image surface into the
// encoder, sampling factors 2x2, 1x1, 1x1 and quality 75. The save of a new question, which uses
// it, is in QuestionSave.h.
#include <QImage>
#include <filesystem>
#include <stdexcept>

// A picture that could not be written; the message says which step failed.
class PictureWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest side a JPEG reader (libjpeg) takes; a picture longer than that decodes nowhere.
int MaxPictureSide();
// Whether a picture of this size can be stored whole: within the pictures' pixel limit
// (JpegProbe::kMaxPixels, what every reader of the bank accepts) and MaxPictureSide on each side.
bool FitsWhole(int width, int height);

// Throws PictureWriteError (or the encoder's own error) on any failure; never leaves a working
// bitmap behind. The file is written where it is named, which must not exist yet.
void WriteQuestionPicture(const QImage& picture, const std::filesystem::path& file);
