#pragma once
// The presentation as the object model builds it: slides holding text boxes and embedded
// pictures, in points. The .pptx writer serialises it; tests read it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PictureMark.h"

struct PictureContent {
    std::string FileName;                       // the file it was embedded from
    std::shared_ptr<const std::string> Bytes;   // the JPEG file, embedded whole
    // The bytes the file held when it was checked for its slide (length and CRC-32): the writer,
    // which reads the file again, stores it only if it still holds them.
    std::optional<PictureMark::Mark> Checked;
    int PixelWidth = 0;
    int PixelHeight = 0;
    double OwnWidth = 0;   // the picture's own size in points
    double OwnHeight = 0;
};

struct SlideShape {
    enum class Kind { TextBox, Picture };
    Kind kind = Kind::TextBox;
    float Left = 0, Top = 0, Width = 0, Height = 0;
    std::string Text;        // text boxes
    bool WordWrap = true;    // text boxes: lines break at the box's width
    float FontSize = 0;      // text boxes: points; 0 keeps the default size
    PictureContent Picture;  // pictures
    std::string Description; // what a screen reader says of the shape (pictures)
};

struct SlideContent {
    int Layout = 12;
    std::vector<SlideShape> Shapes;
    std::string Notes;  // the speaker notes; empty: the slide has no notes page
    std::string Title;  // announced by screen readers and listed in outlines, never shown
};

struct PresentationDocument {
    std::string Title;
    std::vector<SlideContent> Slides;
};
