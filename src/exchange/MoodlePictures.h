#pragma once
// The pictures of questions that come from another program: a PNG or GIF decoded with Qt, a
// question's text drawn with Qt's rich text, and either written as a JPEG by Quizloom's own
// encoder (as a saved question is: sampling 2x2, 1x1, 1x1, quality 75). Qt Gui only.
#include <QImage>
#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace Moodle {

// The size of the question area of the add-question window (12495 x 8535 twips), which a drawn
// text fills.
inline constexpr int kQuestionWidth = 833;
inline constexpr int kQuestionHeight = 569;

enum class PictureKind { Jpeg, Png, Gif, Other };
// By the file's first bytes, whatever its name says.
PictureKind KindOf(std::string_view bytes);

// A PNG or GIF (its first frame) on white; a null image when it does not decode or has more
// pixels than a question picture may have (*tooLarge says which).
QImage DecodePicture(std::string_view bytes, PictureKind kind, bool* tooLarge);

enum class TextFormat { Html, MoodleAuto, Plain, Markdown };
// The question's text drawn black on white over the question area, as large as it fits (down to
// a size still read from the back of a room, then cut). Images, style sheets and anything else
// the text refers to are never loaded. When the text shows nothing, fallback is drawn instead.
QImage DrawQuestionText(const QString& text, TextFormat format, const QString& fallback);

// The picture as Quizloom's encoder writes it, through a file of that name (which must not
// exist; it is removed again). Throws std::runtime_error (or the encoder's JpegError).
std::string EncodeJpeg(const QImage& image, const std::filesystem::path& scratchFile);

}  // namespace Moodle
