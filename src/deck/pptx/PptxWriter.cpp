/*
 * Writes a presentation document to a new .pptx file, which is a zip of XML parts and JPEG
 * pictures, using libzip. The document's text is escaped and its shapes turned into XML, the parts
 * are queued in the archive, and closing the archive does the actual writing. Pictures known only
 * by file name are read at that late point, so the finished package is opened again and those with
 * a recorded size and checksum are compared with it. Relationship ids, part names and content
 * types are computed in separate functions from the same slide count and list of notes, so their
 * numbering must stay in step.
 */
#include "deck/pptx/PptxWriter.h"

#include <zip.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <deque>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "deck/pptx/PptxParts.h"
#include "platform/Tr.h"
#include "platform/Utf8.h"

namespace Pptx {

namespace {
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Length of the UTF-8 sequence starting at s[i], 0 when it is not a valid one or not an XML
// character.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    // Works on a copy of the index, so the caller's position moves only by the length returned. Of
    // the characters XML forbids, just the two noncharacters are tested here; control characters
    // are left to XmlText.
    std::size_t next = i;
    char32_t cp;
    if (!Utf8::NextCodePoint(s, next, cp) || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return next - i;
}

// Offsets may be negative, since a shape can start left of or above the slide.
std::string Emu(double points) { return std::to_string(ToEmu(points)); }
// Sizes may not be negative in the schema, so a width of -1 point is written as 0 and not as
// -12700.
std::string Extent(double points) { return std::to_string(std::max<std::int64_t>(0, ToEmu(points))); }

std::string Xfrm(const SlideShape& s) {
    return "<a:xfrm><a:off x=\"" + Emu(s.Left) + "\" y=\"" + Emu(s.Top) + "\"/><a:ext cx=\"" + Extent(s.Width) +
           "\" cy=\"" + Extent(s.Height) + "\"/></a:xfrm>";
}

// Run properties: the language, and a size of our own only when the builder set one.
std::string RunProperties(const char* element, float fontSize) {
    // The size is in hundredths of a point, so 12.5 becomes 1250. With zero or less the attribute
    // is left out and the inherited text style decides; the notes pages rely on this by passing 0.
    std::string size;
    if (fontSize > 0) size = " sz=\"" + std::to_string(std::lround(fontSize * 100)) + "\"";
    return std::string("<a:") + element + " lang=\"en-US\"" + size + " dirty=\"0\"/>";
}

// One paragraph per line of the text, as PowerPoint splits TextRange.Text.
std::string ParagraphsXml(const std::string& text, float fontSize) {
    // Returns at least one paragraph, which a text body must have: an empty text gives one empty
    // paragraph, and "a" followed by a line break gives two, the second empty.
    std::string out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find_first_of("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty line has no run to carry the font size, so the end-of-paragraph properties
        // carry it; otherwise the blank line would take the height of the inherited size.
        if (line.empty()) out += "<a:p>" + RunProperties("endParaRPr", fontSize) + "</a:p>";
        else out += "<a:p><a:r>" + RunProperties("rPr", fontSize) + "<a:t>" + XmlText(line) + "</a:t></a:r></a:p>";
        if (end == std::string::npos) break;
        // A carriage return with a line feed after it is one break, and either alone is one too.
        // After a break at the very end, start equals the text's size, which substr accepts and
        // answers with an empty line.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return out;
}

// A wrapping box fits its height to the text, as a new text box does. A box that does not wrap
// keeps its frame: LibreOffice centres the text of a non-wrapping box that fits itself to its
// text on the box, which pushes a line wider than the box off the slide's left edge; without
// the fitting, the text starts at the box's left inset in every viewer.
std::string BodyProperties(bool wordWrap) {
    if (wordWrap) return "<a:bodyPr wrap=\"square\" rtlCol=\"0\"><a:spAutoFit/></a:bodyPr>";
    return "<a:bodyPr wrap=\"none\" rtlCol=\"0\"><a:noAutofit/></a:bodyPr>";
}

// Ids begin at 2 on a slide, so the name is one lower: id 3 is "TextBox 2". The shape has no fill,
// so whatever lies behind it shows through.
std::string TextBoxXml(const SlideShape& s, int id) {
    const std::string n = std::to_string(id);
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + n + "\" name=\"TextBox " + std::to_string(id - 1) +
           "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + Xfrm(s) +
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
           "<p:txBody>" + BodyProperties(s.WordWrap) + "<a:lstStyle/>" + ParagraphsXml(s.Text, s.FontSize) +
           "</p:txBody></p:sp>";
}

// The relationship id must be one that the same slide's relationships define. The picture is
// stretched over the whole frame, so its proportions on the slide come from the shape's width and
// height; the aspect lock only affects later editing.
std::string PictureXml(const SlideShape& s, int id, const std::string& relId) {
    // The description goes into an attribute, which works because XmlText escapes quotes as well.
    const std::string descr = s.Description.empty() ? std::string() : " descr=\"" + XmlText(s.Description) + "\"";
    return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " + std::to_string(id - 1) +
           "\"" + descr + "/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr/>"
           "</p:nvPicPr><p:blipFill><a:blip r:embed=\"" + relId + "\"/><a:stretch><a:fillRect/></a:stretch>"
           "</p:blipFill><p:spPr>" + Xfrm(s) + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// For types under the officeDocument base only. The target is not escaped, so it must be a plain
// path.
std::string Rel(const std::string& id, const char* type, const std::string& target) {
    return "<Relationship Id=\"" + id + "\" Type=\"" + kRelNs + type + "\" Target=\"" + target + "\"/>";
}
std::string Rels(const std::string& body) {
    return std::string(kDecl) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

// The time is UTC, as the closing Z says. The result is 20 characters, which fits the buffer.
std::string W3cNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The package under construction, written straight into a new file. Parts are kept alive until
// the zip is closed; pictures given only by their file name are read from it at the
// close, one at a time, so a deck's pictures never sit in memory together.
class Package {
public:
    // A new file that must not exist yet.
    explicit Package(const std::string& file) {
        int error = 0;
        // ZIP_EXCL makes the open fail when the file exists, so a presentation already there is
        // not overwritten.
        archive_ = zip_open(file.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
        if (!archive_) {
            zip_error_t e;
            // For a system error libzip takes the reason from errno here, so no call that could
            // change errno may come between the failed open and this line.
            zip_error_init_with_code(&e, error);
            // Copied into a string because the text belongs to the error object, which is finished
            // below.
            const std::string message = zip_error_strerror(&e);
            const int system = zip_error_system_type(&e) == ZIP_ET_SYS ? zip_error_code_system(&e) : 0;
            zip_error_fini(&e);
            Fail("cannot create " + file + ": " + message, system);
        }
    }
    ~Package() {
        // The archive is still set only when Close was not reached or failed. Discarding drops
        // everything queued, and since libzip writes the file at the close, a build that throws
        // half way leaves no package. This runs before the members are destroyed, so the kept
        // buffers are still there.
        if (archive_) zip_discard(archive_);
    }
    // Wraps the text in a shared buffer so that it takes the same path as picture bytes the
    // document already shares.
    void Add(const std::string& name, std::string data, bool compress = true) {
        Add(name, std::make_shared<const std::string>(std::move(data)), compress);
    }
    void Add(const std::string& name, std::shared_ptr<const std::string> data, bool compress) {
        // The source made below only points at the data (the last argument 0 means libzip does not
        // free it) and reads it at the close. Without this reference a temporary part's text would
        // be gone by then.
        keep_.push_back(data);
        Place(name, zip_source_buffer(archive_, data->data(), data->size(), 0), compress);
    }
    void AddFile(const std::string& name, const std::string& file, bool compress) {
        // Start 0 and length 0 mean the whole file. The bytes are read when the archive closes, so
        // the file has to stay in place until then.
        Place(name, zip_source_file(archive_, file.c_str(), 0, 0), compress);
    }
    void Close() {
        // All compressing, reading of picture files and writing happens here, so a full disk or an
        // unreadable picture shows up at this call. On failure the archive stays open, and the
        // destructor discards it after Fail has thrown.
        if (zip_close(archive_) != 0) {
            zip_error_t* e = zip_get_error(archive_);
            Fail(zip_strerror(archive_), zip_error_system_type(e) == ZIP_ET_SYS ? zip_error_code_system(e) : 0);
        }
        // A successful close has freed the handle; clearing it keeps the destructor from
        // discarding it again.
        archive_ = nullptr;
    }

private:
    void Place(const std::string& name, zip_source_t* s, bool compress) {
        if (!s) Fail("cannot add " + name);
        // The overwrite flag is not given, so adding a name twice is an error instead of a silent
        // replacement.
        const zip_int64_t index = zip_file_add(archive_, name.c_str(), s, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; after a failure it is still
            // ours to free.
            zip_source_free(s);
            Fail("cannot add " + name);
        }
        // Parts are deflated at level 6. Pictures are passed with compress false and stored as
        // they are, since JPEG data hardly shrinks further.
        zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 compress ? 6 : 0);
    }
    // With the system's reason when there is one (a full disk), so that callers can say so.
    [[noreturn]] static void Fail(const std::string& what, int systemError = 0) {
        // system_error derives from runtime_error, so a caller that catches the latter gets both
        // kinds, and one that wants the reason can look at the code.
        if (systemError != 0) throw std::system_error(systemError, std::generic_category(), "The presentation package: " + what);
        throw std::runtime_error("The presentation package: " + what);
    }
    zip_t* archive_ = nullptr;
    std::deque<std::shared_ptr<const std::string>> keep_;
};

// The second argument holds slide numbers, not a count: notes on slides 2 and 5 declare
// notesSlide2 and notesSlide5. The names must match those FillPackage adds. Pictures need no entry
// of their own, being covered by the jpeg extension.
std::string ContentTypes(std::size_t slideCount, const std::vector<std::size_t>& notes) {
    std::string s = std::string(kDecl) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
        "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/>"
        "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml\"/>"
        "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml\"/>"
        "<Override PartName=\"/ppt/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/ppt/presProps.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.presProps+xml\"/>"
        "<Override PartName=\"/ppt/viewProps.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.viewProps+xml\"/>"
        "<Override PartName=\"/ppt/tableStyles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.tableStyles+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
    for (std::size_t i = 1; i <= slideCount; ++i)
        s += "<Override PartName=\"/ppt/slides/slide" + std::to_string(i) +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.slide+xml\"/>";
    if (!notes.empty()) {
        s += "<Override PartName=\"/ppt/notesMasters/notesMaster1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml\"/>"
             "<Override PartName=\"/ppt/theme/theme2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>";
        for (std::size_t i : notes)
            s += "<Override PartName=\"/ppt/notesSlides/notesSlide" + std::to_string(i) +
                 ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml\"/>";
    }
    return s + "</Types>";
}

// The relationship of presentation.xml to the notes master, when there are notes: after the
// slides and the four property parts.
std::string NotesMasterRelId(std::size_t slideCount) { return "rId" + std::to_string(slideCount + 6); }

// The ids must agree with PresentationRels. With 3 slides, rId1 is the slide master, rId2 to rId4
// the slides, rId5 to rId8 the property parts and theme, and rId9 the notes master.
std::string PresentationXml(std::size_t slideCount, bool withNotes) {
    std::string s = std::string(kDecl) + "<p:presentation " + Parts::kNamespaces + " saveSubsetFonts=\"1\">"
                    "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>";
    // The schema places this list between the slide masters and the slides.
    if (withNotes) s += "<p:notesMasterIdLst><p:notesMasterId r:id=\"" + NotesMasterRelId(slideCount) + "\"/></p:notesMasterIdLst>";
    if (slideCount > 0) {
        s += "<p:sldIdLst>";
        // Slide ids may not be below 256, so slide 1 gets 256. Its relationship is rId2, because
        // the master has rId1.
        for (std::size_t i = 1; i <= slideCount; ++i)
            s += "<p:sldId id=\"" + std::to_string(255 + i) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
        s += "</p:sldIdLst>";
    }
    // The notes size is the page on which the notes master's frames are laid out; change them
    // together.
    s += "<p:sldSz cx=\"" + std::to_string(kSlideWidthEmu) + "\" cy=\"" + std::to_string(kSlideHeightEmu) +
         "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
         "<p:defaultTextStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" +
         Parts::TextLevels("1800", "mn", false) + "</p:defaultTextStyle></p:presentation>";
    return s;
}

std::string PresentationRels(std::size_t slideCount, bool withNotes) {
    std::string body = Rel("rId1", "slideMaster", "slideMasters/slideMaster1.xml");
    for (std::size_t i = 1; i <= slideCount; ++i)
        body += Rel("rId" + std::to_string(i + 1), "slide", "slides/slide" + std::to_string(i) + ".xml");
    // The first id after the master and the slides. Four parts follow, so a part added to this
    // list must also move NotesMasterRelId, which counts them.
    const std::size_t next = slideCount + 2;
    body += Rel("rId" + std::to_string(next), "presProps", "presProps.xml");
    body += Rel("rId" + std::to_string(next + 1), "viewProps", "viewProps.xml");
    body += Rel("rId" + std::to_string(next + 2), "theme", "theme/theme1.xml");
    body += Rel("rId" + std::to_string(next + 3), "tableStyles", "tableStyles.xml");
    if (withNotes) body += Rel(NotesMasterRelId(slideCount), "notesMaster", "notesMasters/notesMaster1.xml");
    return Rels(body);
}

std::string RootRels() {
    // The core properties type lies under the package base and not the officeDocument one that Rel
    // prepends, so that relationship is written out in full.
    return Rels(Rel("rId1", "officeDocument", "ppt/presentation.xml") +
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>" +
                Rel("rId3", "extended-properties", "docProps/app.xml"));
}

std::string CoreXml(const std::string& title) {
    // Taken once, so that the created and modified times are the same.
    const std::string now = W3cNow();
    return std::string(kDecl) +
           "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
           "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
           "<dc:title>" + XmlText(title) + "</dc:title><dc:creator>Quizloom</dc:creator>"
           "<cp:lastModifiedBy>Quizloom</cp:lastModifiedBy><cp:revision>1</cp:revision>"
           "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"
           "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified></cp:coreProperties>";
}

std::string AppXml(std::size_t slideCount, std::size_t notesCount) {
    return std::string(kDecl) +
           "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
           "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
           "<TotalTime>0</TotalTime><Application>Quizloom</Application><PresentationFormat>Widescreen</PresentationFormat>"
           "<Slides>" + std::to_string(slideCount) + "</Slides><Notes>" + std::to_string(notesCount) + "</Notes><HiddenSlides>0</HiddenSlides>"
           "<AppVersion>16.0000</AppVersion></Properties>";
}
}  // namespace

// Rounds to the nearest unit, halves away from zero; 0.5 points is 6350 EMU. Rounding instead of
// cutting off keeps small floating-point errors from shifting a value by one.
std::int64_t ToEmu(double points) { return std::llround(points * static_cast<double>(kEmuPerPoint)); }

std::string XmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    // The index is advanced in the body, because a step is the length of a whole sequence, or one
    // byte after a broken one.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = Utf8Length(text, i);
        // Only one byte is skipped, so reading picks up again at the next valid start. A sequence
        // that is rejected as a whole, such as the three bytes of U+FFFE, therefore gives one
        // replacement character per byte.
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a broken byte
            ++i;
            continue;
        }
        const char c = text[i];
        // Characters with a meaning in XML are ASCII and so one byte long. Both quotes are escaped
        // too, which lets the result stand in an attribute as well as in element text.
        if (n == 1) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                case '\t': case '\n': case '\r': out += c; break;
                default:
                    if (static_cast<unsigned char>(c) < 0x20) out += ' ';  // XML 1.0 has no such characters
                    else out += c;
            }
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

namespace {

// A picture stored from its file, with what the file held when it was checked.
struct StoredPicture {
    // The name inside the zip, by which the entry is found again.
    std::string entry;
    // The picture's path on disk, used to tell the user which file changed.
    std::string file;
    // Size and CRC from the time of the check, compared with what the zip recorded.
    PictureMark::Mark checked;
};

// Fills the package; returns the pictures stored from their files that were checked, to be known
// again in the finished package.
std::vector<StoredPicture> FillPackage(Package& package, const PresentationDocument& document) {
    // Only queues the parts; nothing has been read from the picture files when this returns, so
    // the list is of use only after the package is closed.
    std::vector<StoredPicture> stored;
    const std::size_t slideCount = document.Slides.size();
    // Slides with speaker notes (1-based); without any, the package has no notes parts at all.
    std::vector<std::size_t> notes;
    for (std::size_t i = 0; i < slideCount; ++i)
        if (!document.Slides[i].Notes.empty()) notes.push_back(i + 1);
    // One flag decides for the content types, presentation.xml, its relationships and the parts
    // themselves. If they disagreed, the package would refer to a part it does not hold.
    const bool withNotes = !notes.empty();
    package.Add("[Content_Types].xml", ContentTypes(slideCount, notes));
    package.Add("_rels/.rels", RootRels());
    package.Add("docProps/core.xml", CoreXml(document.Title));
    package.Add("docProps/app.xml", AppXml(slideCount, notes.size()));
    package.Add("ppt/presentation.xml", PresentationXml(slideCount, withNotes));
    package.Add("ppt/_rels/presentation.xml.rels", PresentationRels(slideCount, withNotes));
    if (withNotes) {
        package.Add("ppt/notesMasters/notesMaster1.xml", Parts::NotesMaster());
        package.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels", Parts::NotesMasterRels());
        package.Add("ppt/theme/theme2.xml", Parts::Theme());
    }
    package.Add("ppt/slideMasters/slideMaster1.xml", Parts::SlideMaster());
    package.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels", Parts::SlideMasterRels());
    package.Add("ppt/slideLayouts/slideLayout1.xml", Parts::TitleOnlyLayout());
    package.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", Parts::LayoutRels());
    package.Add("ppt/theme/theme1.xml", Parts::Theme());
    package.Add("ppt/presProps.xml", Parts::PresentationProperties());
    package.Add("ppt/viewProps.xml", Parts::ViewProperties());
    package.Add("ppt/tableStyles.xml", Parts::TableStyles());

    // Runs on across the slides, as the pictures share one folder. The shape and relationship
    // numbers below start again on each slide, as they need to be unique only within it.
    int mediaNumber = 0;
    for (std::size_t i = 0; i < slideCount; ++i) {
        const SlideContent& slide = document.Slides[i];
        std::string shapes;
        std::string rels = Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml");
        // Id 1 belongs to the slide's root group and rId1 to the layout, so both counters start at
        // 2. A slide with a title, a text box, two pictures and notes has shapes 2 to 5, pictures
        // at rId2 and rId3, and notes at rId4.
        int shapeId = 2;
        int relNumber = 2;
        // The title first: screen readers read a slide's shapes in this order.
        if (!slide.Title.empty()) shapes += Parts::SlideTitle(XmlText(slide.Title), shapeId++);
        // The order of the shapes is also their stacking order: a later one lies on top of an
        // earlier one.
        for (const SlideShape& shape : slide.Shapes) {
            if (shape.kind == SlideShape::Kind::TextBox) {
                shapes += TextBoxXml(shape, shapeId++);
                continue;
            }
            // One media part per picture, even when the same file appears twice.
            const std::string media = "image" + std::to_string(++mediaNumber) + ".jpeg";
            const std::string relId = "rId" + std::to_string(relNumber++);
            // Bytes held in memory are shared with the package, not copied, and take precedence
            // over a file name.
            if (shape.Picture.Bytes) package.Add("ppt/media/" + media, shape.Picture.Bytes, false);
            else {
                package.AddFile("ppt/media/" + media, shape.Picture.FileName, false);
                // Without a recorded check there is nothing to compare with, so such a picture is
                // stored but not listed. Pictures from memory are not listed either, as no file is
                // read for them.
                if (shape.Picture.Checked)
                    stored.push_back({"ppt/media/" + media, shape.Picture.FileName, *shape.Picture.Checked});
            }
            rels += Rel(relId, "image", "../media/" + media);
            shapes += PictureXml(shape, shapeId++, relId);
        }
        const std::string n = std::to_string(i + 1);
        // Comes after the shapes, so the notes take the next free relationship number after the
        // pictures. The test is the same as the one that filled the list of notes above, which
        // keeps the parts and their declarations equal.
        if (!slide.Notes.empty()) {
            rels += Rel("rId" + std::to_string(relNumber++), "notesSlide", "../notesSlides/notesSlide" + n + ".xml");
            package.Add("ppt/notesSlides/notesSlide" + n + ".xml", Parts::NotesSlide(ParagraphsXml(slide.Notes, 0)));
            package.Add("ppt/notesSlides/_rels/notesSlide" + n + ".xml.rels", Parts::NotesSlideRels(static_cast<int>(i + 1)));
        }
        package.Add("ppt/slides/slide" + n + ".xml",
                    std::string(kDecl) + "<p:sld " + Parts::kNamespaces + "><p:cSld>" +
                        "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                        "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
                        "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>" + shapes +
                        "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
        package.Add("ppt/slides/_rels/slide" + n + ".xml.rels", Rels(rels));
    }
    return stored;
}

// The file of the first picture whose stored entry is not the bytes checked; empty when every one is.
std::string ChangedPicture(const std::string& package, const std::vector<StoredPicture>& stored) {
    // With nothing to compare, the package is not opened again.
    if (stored.empty()) return {};
    int error = 0;
    zip_t* za = zip_open(package.c_str(), ZIP_RDONLY, &error);
    // A package that cannot be opened again cannot be confirmed, so it is treated as changed and
    // the first picture is named.
    if (!za) return stored.front().file;
    std::string changed;
    for (const StoredPicture& p : stored) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The size and CRC come from the zip's directory, where libzip recorded them for the bytes
        // it actually read, so no picture has to be read again. An entry that is missing, or lacks
        // either value, counts as changed.
        if (zip_stat(za, p.entry.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_CRC) ||
            st.size != p.checked.size || st.crc != p.checked.crc) {
            changed = p.file;
            break;
        }
    }
    // The archive was only read, so there is nothing to write back.
    zip_discard(za);
    return changed;
}

}  // namespace

// Either leaves a complete package at the path or throws. The path must not exist yet; a failure
// while filling or closing is cleaned up by the Package destructor, and a changed picture by the
// unlink below.
void WritePackageFile(const PresentationDocument& document, const std::string& file) {
    Package package(file);
    // The list is kept past the close, because the comparison is possible only on the finished
    // file.
    const std::vector<StoredPicture> stored = FillPackage(package, document);
    package.Close();
    // The package reads each picture's file as it closes, long after the check: what it stored must
    // be the bytes that were checked (another program may have written over a file meanwhile).
    if (const std::string changed = ChangedPicture(file, stored); !changed.empty()) {
        ::unlink(file.c_str());
        // The file is removed first, so a caller that sees this exception finds no package holding
        // the wrong picture. The package object is already closed and does nothing more.
        throw std::runtime_error(
            Tr("PptxWriter", "The picture file changed while the presentation was made: %1")(changed));
    }
}

}  // namespace Pptx
