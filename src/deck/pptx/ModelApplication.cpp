/*
 * An in-memory implementation of the presentation interfaces that stores slides as plain content
 * and describes calls to Note. PresentationsAdd creates a presentation, whose slide collection
 * hands out slide proxies; a slide's shapes are reached by selecting it and then calling
 * SelectionShapes. The proxies write into content owned by the presentation, and the newest
 * presentation is the active one. Document and MutableDocument copy that content into the document
 * they return.
 */
#include "deck/pptx/ModelApplication.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "deck/pptx/JpegInfo.h"
#include "platform/JpegProbe.h"
#include "platform/Tr.h"

using namespace ppt;

// Nine significant digits are enough to tell any two floats apart, and the stream drops trailing
// zeros: 960 stays "960" and 0.75 stays "0.75".
std::string FormatNumber(double value) {
    std::ostringstream out;
    out.precision(9);
    out << value;
    return out.str();
}

namespace {
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Takes doubles so that enum values and measures can stand in one list.
std::string Args(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        if (!out.empty()) out += ", ";
        out += FormatNumber(v);
    }
    return out;
}

// The picture checked and measured, or an error saying why it cannot be embedded.
PictureContent LoadPicture(const std::string& fileName) {
    // Opened at the end, so that the position is the file's size.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) throw PresentationError(Tr("ModelApplication", "The picture file cannot be opened: %1")(fileName));
    const std::streamoff size = in.tellg();
    in.seekg(0);
    std::string bytes(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // The read must fill the buffer and reach the end of the file, so a file that shrank or grew
    // since it was measured is refused. A failed size query gives an empty buffer above and is
    // caught here.
    if (size < 0 || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        throw PresentationError(Tr("ModelApplication", "The picture file cannot be read: %1")(fileName));
    auto info = ReadJpegInfo(bytes);
    // A picture that does not decode in full would show blank or broken on its slide; one marked
    // as decoding whole when it came in is read by its header.
    const PictureMark::Mark mark = PictureMark::Of(bytes);
    const JpegProbe::Result probe = JpegProbe::CheckForUse(fileName, bytes, mark);
    // Tested before the general failure, so that a picture that is too large keeps its own
    // exception type and message.
    if (probe.tooLarge) throw PictureTooLargeError(probe.error);
    if (!info || !probe.ok)
        throw PresentationError(
            Tr("ModelApplication", "The picture file is not a readable JPEG picture: %1")(fileName));
    // The bytes are not kept: the writer reads the file again when it stores the picture, so a
    // deck's pictures are never in memory all at once.
    PictureContent picture;
    picture.FileName = fileName;
    picture.Checked = mark;
    picture.PixelWidth = info->Width;
    picture.PixelHeight = info->Height;
    // The size in points from the recorded resolution: AddPicture falls back on it, and scaling
    // relative to the original starts from it.
    picture.OwnWidth = info->WidthPoints();
    picture.OwnHeight = info->HeightPoints();
    return picture;
}
}  // namespace

// A proxy for one shape, found by its index in the slide's list on each access. Shapes are only
// appended, so the index stays right even if the list moves its elements as it grows.
struct ModelApplication::ShapeObj final : Shape {
    ModelApplication& app;
    SlideContent& slide;
    std::size_t index;
    ShapeObj(ModelApplication& a, SlideContent& s, std::size_t i) : app(a), slide(s), index(i) {}
    SlideShape& Data() { return slide.Shapes[index]; }
    // Counts from 1, as Item does, while index counts from 0.
    std::string Name() const { return "Shapes.Item(" + std::to_string(index + 1) + ")"; }

    void SetText(const std::string& text) override {
        // Noted before the checks, here and in the other setters, so a call that is refused is
        // noted too.
        app.Note(Name() + ".TextFrame.TextRange.Text = " + Quoted(text));
        if (Data().kind != SlideShape::Kind::TextBox) throw PresentationError("This shape has no text frame.");
        Data().Text = text;
    }
    void SetWordWrap(MsoTriState state) override {
        app.Note(Name() + ".TextFrame.WordWrap = " + std::to_string(int(state)));
        if (Data().kind != SlideShape::Kind::TextBox) throw PresentationError("This shape has no text frame.");
        Data().WordWrap = state != msoFalse;
    }
    void SetFontSize(float points) override {
        app.Note(Name() + ".TextFrame.TextRange.Font.Size = " + FormatNumber(points));
        if (Data().kind != SlideShape::Kind::TextBox) throw PresentationError("This shape has no text frame.");
        // Written as a negated range so that NaN is refused as well.
        if (!(points >= 1 && points <= 4000)) throw PresentationError("The font size is out of range.");
        Data().FontSize = points;
    }
    float Width() override {
        app.Note(Name() + ".Width -> " + FormatNumber(Data().Width));
        return Data().Width;
    }
    float Height() override {
        app.Note(Name() + ".Height -> " + FormatNumber(Data().Height));
        return Data().Height;
    }
    // Changes the height alone; keeping the proportions takes a matching ScaleWidth.
    void ScaleHeight(float factor, MsoTriState relative, MsoScaleFrom from) override {
        app.Note(Name() + ".ScaleHeight(" + Args({factor, double(relative), double(from)}) + ")");
        SlideShape& s = Data();
        const float newHeight = static_cast<float>(Base(s, relative, s.Picture.OwnHeight, s.Height) * factor);
        // Needs the old height, so it comes before the assignment. Growing from 100 to 150 moves
        // the top up by 25 when scaled from the middle and by 50 from the bottom right.
        s.Top -= Shift(from, newHeight - s.Height);
        s.Height = newHeight;
    }
    void ScaleWidth(float factor, MsoTriState relative, MsoScaleFrom from) override {
        app.Note(Name() + ".ScaleWidth(" + Args({factor, double(relative), double(from)}) + ")");
        SlideShape& s = Data();
        const float newWidth = static_cast<float>(Base(s, relative, s.Picture.OwnWidth, s.Width) * factor);
        s.Left -= Shift(from, newWidth - s.Width);
        s.Width = newWidth;
    }
    void SetLeft(float points) override {
        app.Note(Name() + ".Left = " + FormatNumber(points));
        Data().Left = points;
    }
    void SetTop(float points) override {
        app.Note(Name() + ".Top = " + FormatNumber(points));
        Data().Top = points;
    }
    void SetAlternativeText(const std::string& text) override {
        app.Note(Name() + ".AlternativeText = " + Quoted(text));
        Data().Description = text;
    }
    // The size that the factor applies to: the current one for msoFalse, otherwise the picture's
    // own. It throws before the caller has changed the shape.
    static double Base(const SlideShape& s, MsoTriState relative, double own, double current) {
        if (relative == msoFalse) return current;
        if (s.kind != SlideShape::Kind::Picture)
            throw PresentationError("Scaling relative to the original size is only valid for pictures.");
        return own;
    }
    // How far the left or top edge moves back so that the chosen point stays in place. Growth is
    // negative when shrinking, which moves the edge the other way. Any other origin keeps the edge
    // where it is.
    static float Shift(MsoScaleFrom from, float growth) {
        if (from == msoScaleFromMiddle) return growth / 2;
        if (from == msoScaleFromBottomRight) return growth;
        return 0;
    }
};

struct ModelApplication::ShapesObj final : Shapes {
    ModelApplication& app;
    SlideContent& slide;
    // One proxy for each entry of slide.Shapes, in the same order. A deque keeps the references
    // handed out valid while more are appended.
    std::deque<ShapeObj> shapes;
    ShapesObj(ModelApplication& a, SlideContent& s) : app(a), slide(s) {}

    Shape& Append(SlideShape shape) {
        // The content goes in first, because the proxy's index is taken from the list's new size.
        slide.Shapes.push_back(std::move(shape));
        return shapes.emplace_back(app, slide, slide.Shapes.size() - 1);
    }
    Shape& AddTextbox(MsoTextOrientation orientation, float left, float top, float width, float height) override {
        app.Note("Shapes.AddTextbox(" + Args({double(orientation), left, top, width, height}) + ")");
        if (orientation != msoTextOrientationHorizontal) throw PresentationError("Only horizontal text boxes are supported.");
        SlideShape s;
        s.kind = SlideShape::Kind::TextBox;
        s.Left = left, s.Top = top, s.Width = width, s.Height = height;
        return Append(std::move(s));
    }
    Shape& AddPicture(const std::string& fileName, MsoTriState link, MsoTriState save, float left, float top,
                      float width, float height) override {
        app.Note("Shapes.AddPicture(" + Quoted(fileName) + ", " + Args({double(link), double(save), left, top, width, height}) + ")");
        if (link != msoFalse || save != msoTrue) throw PresentationError("Pictures are always embedded.");
        SlideShape s;
        s.kind = SlideShape::Kind::Picture;
        // Throws for an unusable file before anything is appended, so the slide is left as it was.
        s.Picture = LoadPicture(fileName);
        s.Left = left, s.Top = top;
        const double ownW = s.Picture.OwnWidth, ownH = s.Picture.OwnHeight;
        // A negative width or height asks for it to be worked out: both give the picture's own
        // size, one follows from the other by the proportions. A 400 x 300 picture with width 200
        // and height -1 becomes 200 x 150.
        if (width < 0 && height < 0) width = float(ownW), height = float(ownH);
        else if (width < 0) width = float(height * ownW / ownH);
        else if (height < 0) height = float(width * ownH / ownW);
        s.Width = width, s.Height = height;
        return Append(std::move(s));
    }
    Shape& Item(int index) override {
        if (index < 1 || index > static_cast<int>(shapes.size()))
            throw PresentationError("The index into the Shapes collection is out of bounds: " + std::to_string(index));
        return shapes[static_cast<std::size_t>(index - 1)];
    }
};

// The methods are defined further down, where PresentationObj is a complete type.
struct ModelApplication::SlideObj final : Slide {
    PresentationObj& owner;
    int number;  // 1-based
    SlideObj(PresentationObj& o, int n) : owner(o), number(n) {}
    void Select() override;
    void SetNotesText(const std::string& text) override;
    void SetTitle(const std::string& text) override;
};

struct ModelApplication::SlidesObj final : Slides {
    PresentationObj& owner;
    explicit SlidesObj(PresentationObj& o) : owner(o) {}
    int Count() override;
    Slide& Add(int index, PpSlideLayout layout) override;
    Slide& Item(std::int16_t index) override;
};

// Owns the slides' content and the proxies onto it. The three deques grow together in
// SlidesObj::Add, so slide n is at n - 1 in each of them. The slide collection refers back to this
// object, which therefore must not be copied or moved.
struct ModelApplication::PresentationObj final : Presentation {
    ModelApplication& app;
    PresentationDocument doc;
    SlidesObj slides{*this};
    // Slide proxies and shape collections per slide, in slide order (slides are only appended).
    std::deque<SlideObj> slideObjs;
    std::deque<ShapesObj> shapesObjs;
    // deque keeps the SlideContent addresses the proxies hold.
    std::deque<SlideContent> contents;
    // Counted from 1; 0 means that no slide has been selected.
    int selected = 0;
    explicit PresentationObj(ModelApplication& a) : app(a) {}
    Slides& GetSlides() override { return slides; }
};

void ModelApplication::SlideObj::Select() {
    owner.app.Note("Slide(" + std::to_string(number) + ").Select");
    // Adding a slide does not select it: SelectionShapes keeps returning the earlier slide's
    // shapes until this is called.
    owner.selected = number;
}

void ModelApplication::SlideObj::SetNotesText(const std::string& text) {
    owner.app.Note("Slide(" + std::to_string(number) + ").NotesPage.Shapes.Placeholders(2).TextFrame.TextRange.Text = " +
                   Quoted(text));
    owner.contents[static_cast<std::size_t>(number - 1)].Notes = text;
}

void ModelApplication::SlideObj::SetTitle(const std::string& text) {
    owner.app.Note("Slide(" + std::to_string(number) + ").Shapes.Title.TextFrame.TextRange.Text = " + Quoted(text));
    owner.contents[static_cast<std::size_t>(number - 1)].Title = text;
}

int ModelApplication::SlidesObj::Count() {
    const int count = static_cast<int>(owner.contents.size());
    owner.app.Note("Slides.Count -> " + std::to_string(count));
    return count;
}

Slide& ModelApplication::SlidesObj::Add(int index, PpSlideLayout layout) {
    owner.app.Note("Slides.Add(" + std::to_string(index) + ", " + std::to_string(int(layout)) + ")");
    // Slides go at the end only: the builder never inserts in between.
    if (index != static_cast<int>(owner.contents.size()) + 1)
        throw PresentationError("Slides can only be added at the end: index " + std::to_string(index));
    if (layout != ppLayoutBlank) throw PresentationError("Only the blank layout is available.");
    // Content comes first, since the shape collection keeps a reference to it. The checks above
    // have passed by then, so a refused call adds nothing.
    SlideContent& content = owner.contents.emplace_back();
    content.Layout = layout;
    owner.shapesObjs.emplace_back(owner.app, content);
    return owner.slideObjs.emplace_back(owner, index);
}

Slide& ModelApplication::SlidesObj::Item(std::int16_t index) {
    owner.app.Note("Slides.Item(" + std::to_string(index) + ")");
    // Slides count from 1, so 0 is refused along with negative numbers.
    if (index < 1 || index > static_cast<int>(owner.slideObjs.size()))
        throw PresentationError("The index into the Slides collection is out of bounds: " + std::to_string(index));
    return owner.slideObjs[static_cast<std::size_t>(index - 1)];
}

ModelApplication::ModelApplication() = default;
// Defined here because destroying the owned presentations needs the complete PresentationObj.
ModelApplication::~ModelApplication() = default;

Presentation& ModelApplication::PresentationsAdd(MsoTriState withWindow) {
    Note("Presentations.Add(" + std::to_string(int(withWindow)) + ")");
    // Held by pointer, so a presentation keeps its address when the list grows; the proxies'
    // references depend on that. Earlier presentations stay alive but are no longer the active
    // one.
    presentations_.push_back(std::make_unique<PresentationObj>(*this));
    return *presentations_.back();
}

void ModelApplication::SetVisible(MsoTriState visible) {
    Note("Visible = " + std::to_string(int(visible)));
    visible_ = visible != msoFalse;
}

ModelApplication::PresentationObj& ModelApplication::Active() const {
    if (presentations_.empty()) throw PresentationError("There is no active presentation.");
    return *presentations_.back();
}

Presentation& ModelApplication::ActivePresentation() { return Active(); }

Shapes& ModelApplication::SelectionShapes() {
    PresentationObj& p = Active();
    // Without this check a selection of 0 would index before the first slide.
    if (p.selected == 0) throw PresentationError("Nothing is selected in the active window.");
    return p.shapesObjs[static_cast<std::size_t>(p.selected - 1)];
}

void ModelApplication::BuildFinished() { Note("BuildFinished"); }

// Shares the refresh with MutableDocument, which changes only the copy in doc and not the slides'
// content.
const PresentationDocument& ModelApplication::Document() const { return const_cast<ModelApplication*>(this)->MutableDocument(); }

PresentationDocument& ModelApplication::MutableDocument() {
    PresentationObj& p = Active();
    // The slides are copied afresh on each call, so edits to doc.Slides last only until the next
    // call of this or Document. The other fields of doc are left alone.
    p.doc.Slides.assign(p.contents.begin(), p.contents.end());
    return p.doc;
}

// Gives 0 without a presentation, where Active would throw.
int ModelApplication::SelectedSlide() const { return presentations_.empty() ? 0 : Active().selected; }
