#pragma once
// The object model over PresentationDocument, with the semantics the slide builder relies on:
// slides appended and selected, shapes in the order added, pictures at their own size, scaling
// relative to that size. Subclasses decide what a call leaves behind (a log, a file).
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "deck/pptx/PresentationDocument.h"
#include "deck/pptx/PresentationObjectModel.h"

class ModelApplication : public ppt::Application {
public:
    ModelApplication();
    ~ModelApplication() override;

    ppt::Presentation& PresentationsAdd(ppt::MsoTriState withWindow) override;
    void SetVisible(ppt::MsoTriState visible) override;
    ppt::Presentation& ActivePresentation() override;
    ppt::Shapes& SelectionShapes() override;
    void BuildFinished() override;

    bool Visible() const { return visible_; }
    int PresentationCount() const { return static_cast<int>(presentations_.size()); }
    // The active presentation's content; throws when there is none.
    const PresentationDocument& Document() const;
    PresentationDocument& MutableDocument();
    // 1-based number of the selected slide of the active window, 0 when none.
    int SelectedSlide() const;

protected:
    // Every operation, described with its arguments ("Slides.Add(1, 12)").
    virtual void Note(const std::string& call) { (void)call; }

private:
    struct PresentationObj;
    struct SlidesObj;
    struct SlideObj;
    struct ShapesObj;
    struct ShapeObj;
    friend struct PresentationObj;
    friend struct SlidesObj;
    friend struct SlideObj;
    friend struct ShapesObj;
    friend struct ShapeObj;

    PresentationObj& Active() const;

    std::vector<std::unique_ptr<PresentationObj>> presentations_;
    bool visible_ = false;
};

// Formats a number the way the call log shows it (shortest form: 1000, 12.5, -1).
std::string FormatNumber(double value);
