#pragma once
// The operations the slide builder asks of a presentation application, shaped like the
// PowerPoint object model it was designed against. PptxApplication writes an Office Open XML
// file; the tests' PresentationRecorder (tests/deck) keeps every call.
// Positions and sizes are points from the slide's top-left corner.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ppt {

enum MsoTriState : int { msoFalse = 0, msoTrue = -1 };
enum MsoTextOrientation : int { msoTextOrientationHorizontal = 1 };
enum MsoScaleFrom : int { msoScaleFromTopLeft = 0, msoScaleFromMiddle = 1, msoScaleFromBottomRight = 2 };
enum PpSlideLayout : int { ppLayoutBlank = 12 };

// Any failure of the application (a picture that cannot be read, a bad index, ...).
class PresentationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// AddPicture's failure for a picture that is there and whole but has more pixels than any
// picture may have; what() says how many (JpegProbe::TooLargeReason).
class PictureTooLargeError : public PresentationError {
public:
    using PresentationError::PresentationError;
};

class Shape {
public:
    virtual ~Shape() = default;
    // Shape.TextFrame.TextRange.Text = text
    virtual void SetText(const std::string& text) = 0;
    // Shape.TextFrame.WordWrap = state: whether the text breaks into lines at the box's width.
    virtual void SetWordWrap(MsoTriState state) = 0;
    // Shape.TextFrame.TextRange.Font.Size = points
    virtual void SetFontSize(float points) = 0;
    // Shape.Width, Shape.Height (read)
    virtual float Width() = 0;
    virtual float Height() = 0;
    virtual void ScaleHeight(float factor, MsoTriState relativeToOriginalSize, MsoScaleFrom fScale) = 0;
    virtual void ScaleWidth(float factor, MsoTriState relativeToOriginalSize, MsoScaleFrom fScale) = 0;
    // Shape.Left, Shape.Top (set): moves the shape, keeping its size.
    virtual void SetLeft(float points) = 0;
    virtual void SetTop(float points) = 0;
    // Shape.AlternativeText = text: what a screen reader says of the shape.
    virtual void SetAlternativeText(const std::string& text) = 0;
};

class Shapes {
public:
    virtual ~Shapes() = default;
    virtual Shape& AddTextbox(MsoTextOrientation orientation, float left, float top, float width,
                              float height) = 0;
    // Width or Height -1: the picture's own size. Throws PresentationError when the file is
    // missing or unreadable, PictureTooLargeError when the picture is over the size limit.
    virtual Shape& AddPicture(const std::string& fileName, MsoTriState linkToFile,
                              MsoTriState saveWithDocument, float left, float top, float width = -1,
                              float height = -1) = 0;
    // 1-based position in the slide's shape order.
    virtual Shape& Item(int index) = 0;
};

class Slide {
public:
    virtual ~Slide() = default;
    // The slide becomes the selection of the active window.
    virtual void Select() = 0;
    // Slide.NotesPage.Shapes.Placeholders(2).TextFrame.TextRange.Text = text: the speaker notes
    // the presenter sees beside the slide.
    virtual void SetNotesText(const std::string& text) = 0;
    // Slide.Shapes.Title.TextFrame.TextRange.Text = text: the slide's title, which screen readers
    // announce and outlines list. It lies above the visible slide, which looks as without it.
    virtual void SetTitle(const std::string& text) = 0;
};

class Slides {
public:
    virtual ~Slides() = default;
    virtual int Count() = 0;
    virtual Slide& Add(int index, PpSlideLayout layout) = 0;
    virtual Slide& Item(std::int16_t index) = 0;
};

class Presentation {
public:
    virtual ~Presentation() = default;
    virtual Slides& GetSlides() = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Presentations.Add(WithWindow): the new presentation becomes the active one.
    virtual Presentation& PresentationsAdd(MsoTriState withWindow) = 0;
    virtual void SetVisible(MsoTriState visible) = 0;
    virtual Presentation& ActivePresentation() = 0;
    // ActiveWindow.Selection.SlideRange.Shapes: the shapes of the selected slide.
    virtual Shapes& SelectionShapes() = 0;
    // The build is over (normally or through its failure path). PowerPoint simply keeps the
    // presentation on screen; a file-writing application saves it here and hands it to the
    // user's presentation program.
    virtual void BuildFinished() = 0;
};

}  // namespace ppt
