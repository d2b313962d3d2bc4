/*
 * Builds, as strings, the XML parts of a presentation that are the same for every deck, and a few
 * pieces that take a title, notes or a number. Small helpers make the repeated fragments and the
 * public functions join them into parts; no state is kept between calls, and PptxWriter.cpp puts
 * the results into the zip. The parts point at each other by relationship id and relative path, so
 * an id, its relationship entry and the name the writer stores the part under must change
 * together. Text passed in is inserted unchanged, so it must already be XML.
 */
#include "deck/pptx/PptxParts.h"

namespace Pptx::Parts {

// The extern declaration in the header gives this external linkage. A const pointer at namespace
// scope would otherwise be private to this file, and the writer, which puts it on the root of
// presentation.xml and of each slide, would not link.
const char* const kNamespaces =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

namespace {
// An XML declaration is valid only at the very start of a document, so functions that return a
// whole part begin with it and those that return a fragment leave it out.
const char* const kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The root group takes shape id 1, so the shapes put into the tree are numbered from 2. The string
// has to end with the closing spTree tag: shapes are inserted by counting back from the end.
const char* const kEmptyTree =
    "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr></p:spTree>";

// The type is only the last segment, such as "theme", and is appended to the officeDocument base.
// Nothing is escaped, so arguments must be plain names and paths.
std::string Rel(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type +
           "\" Target=\"" + target + "\"/>";
}
std::string Rels(const std::string& body) {
    return std::string(kDecl) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

std::string ColourScheme() {
    struct Entry { const char* name; const char* colour; };
    // The schema fixes the order of the colours: dk1 and lt1, written below, then these from dk2
    // to folHlink. Keep the table in this order.
    static const Entry kColours[] = {{"dk2", "44546A"},     {"lt2", "E7E6E6"},     {"accent1", "4472C4"},
                                     {"accent2", "ED7D31"}, {"accent3", "A5A5A5"}, {"accent4", "FFC000"},
                                     {"accent5", "5B9BD5"}, {"accent6", "70AD47"}, {"hlink", "0563C1"},
                                     {"folHlink", "954F72"}};
    // The dark and light base colours follow the system's window colours; lastClr carries the
    // value to use where the system colour is not known.
    std::string s = "<a:clrScheme name=\"Office\">"
                    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
                    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>";
    for (const auto& e : kColours)
        s += std::string("<a:") + e.name + "><a:srgbClr val=\"" + e.colour + "\"/></a:" + e.name + ">";
    return s + "</a:clrScheme>";
}

std::string FontScheme() {
    return "<a:fontScheme name=\"Office\">"
           "<a:majorFont><a:latin typeface=\"Calibri Light\" panose=\"020F0302020204030204\"/>"
           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
           "<a:minorFont><a:latin typeface=\"Calibri\" panose=\"020F0502020204030204\"/>"
           "<a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
           "</a:fontScheme>";
}

// The position is in thousandths of a percent, so 50000 is the middle of the gradient. The colour
// phClr stands for whatever colour the shape using the style supplies, and the transforms modify
// that colour.
std::string Stop(const char* pos, const char* transforms) {
    return std::string("<a:gs pos=\"") + pos + "\"><a:schemeClr val=\"phClr\">" + transforms + "</a:schemeClr></a:gs>";
}
// Angles are in 60000ths of a degree: 5400000 is 90 degrees, so the stops run from top to bottom.
std::string Gradient(const std::string& stops) {
    return "<a:gradFill rotWithShape=\"1\"><a:gsLst>" + stops +
           "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>";
}
// The width is in EMU, 12700 to the point: the three lines of the format scheme, 6350, 12700 and
// 19050, are 0.5, 1 and 1.5 points thick.
std::string Line(const char* width) {
    return std::string("<a:ln w=\"") + width +
           "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
           "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>";
}

// The schema wants four lists in this order (fills, lines, effects, background fills) with at
// least three entries in each. Shapes refer to an entry by its position, so reordering entries
// changes what existing references mean.
std::string FormatScheme() {
    const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    std::string s = "<a:fmtScheme name=\"Office\"><a:fillStyleLst>" + solid;
    s += Gradient(Stop("0", "<a:lumMod val=\"110000\"/><a:satMod val=\"105000\"/><a:tint val=\"67000\"/>") +
                  Stop("50000", "<a:lumMod val=\"105000\"/><a:satMod val=\"103000\"/><a:tint val=\"73000\"/>") +
                  Stop("100000", "<a:lumMod val=\"105000\"/><a:satMod val=\"109000\"/><a:tint val=\"81000\"/>"));
    s += Gradient(Stop("0", "<a:satMod val=\"103000\"/><a:lumMod val=\"102000\"/><a:tint val=\"94000\"/>") +
                  Stop("50000", "<a:satMod val=\"110000\"/><a:lumMod val=\"100000\"/><a:shade val=\"100000\"/>") +
                  Stop("100000", "<a:lumMod val=\"99000\"/><a:satMod val=\"120000\"/><a:shade val=\"78000\"/>"));
    s += "</a:fillStyleLst><a:lnStyleLst>" + Line("6350") + Line("12700") + Line("19050") + "</a:lnStyleLst>";
    s += "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"57150\" dist=\"19050\" dir=\"5400000\" algn=\"ctr\" "
         "rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"63000\"/></a:srgbClr></a:outerShdw>"
         "</a:effectLst></a:effectStyle></a:effectStyleLst>";
    // Background fills are referred to from 1001 upwards. The masters use 1001, which is this
    // first plain fill, with the colour bg1, which their colour map leads to lt1.
    s += "<a:bgFillStyleLst>" + solid +
         "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"95000\"/><a:satMod val=\"170000\"/></a:schemeClr></a:solidFill>";
    s += Gradient(Stop("0", "<a:tint val=\"93000\"/><a:satMod val=\"150000\"/><a:shade val=\"98000\"/><a:lumMod val=\"102000\"/>") +
                  Stop("50000", "<a:tint val=\"98000\"/><a:satMod val=\"130000\"/><a:shade val=\"90000\"/><a:lumMod val=\"103000\"/>") +
                  Stop("100000", "<a:shade val=\"63000\"/><a:satMod val=\"120000\"/>"));
    return s + "</a:bgFillStyleLst></a:fmtScheme>";
}
}  // namespace

// Holds no relationship ids or deck data, so the writer can store the same text twice, as theme1
// for the slide master and theme2 for the notes master.
std::string Theme() {
    return std::string(kDecl) +
           "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Office Theme\">"
           "<a:themeElements>" + ColourScheme() + FontScheme() + FormatScheme() +
           "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
}

// Returns only the level elements, without a parent: the caller wraps them in the style element it
// needs and adds any defPPr before them. The size is in hundredths of a point, so "4400" is 44
// points.
std::string TextLevels(const char* size, const char* role, bool bullets) {
    std::string s;
    for (int level = 1; level <= 9; ++level) {
        const std::string n = std::to_string(level);
        // Each level moves in by 457200 EMU, half an inch. With bullets the text starts a further
        // 228600 in and the first line hangs back by the same amount: at level 2 the text is at
        // 685800 and its bullet at 457200.
        const long indent = bullets ? 228600 + 457200L * (level - 1) : 457200L * (level - 1);
        s += "<a:lvl" + n + "pPr marL=\"" + std::to_string(indent) + "\"" + (bullets ? " indent=\"-228600\"" : "") +
             " algn=\"l\" defTabSz=\"914400\" rtl=\"0\" eaLnBrk=\"1\" latinLnBrk=\"0\" hangingPunct=\"1\">";
        // Line spacing is 90 percent with 10 points before a paragraph. Spacing, bullet font,
        // bullet character and then the run defaults is the order the schema requires.
        if (bullets)
            s += "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcBef><a:spcPts val=\"1000\"/></a:spcBef>"
                 "<a:buFont typeface=\"Arial\" panose=\"020B0604020202020204\"/><a:buChar char=\"&#8226;\"/>";
        // The role picks a theme font rather than naming one: "mj" gives +mj-lt, the major Latin
        // font of FontScheme, and "mn" gives the minor one.
        s += std::string("<a:defRPr sz=\"") + size + "\" kern=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill>"
             "<a:latin typeface=\"+" + role + "-lt\"/><a:ea typeface=\"+" + role + "-ea\"/><a:cs typeface=\"+" + role +
             "-cs\"/></a:defRPr></a:lvl" + n + "pPr>";
    }
    return s;
}

namespace {
// Where a title goes: the slide's full width, just above its top edge, its text set at the
// bottom of the box so that a title longer than a line grows upwards, away from the slide.
const char* const kTitleFrame =
    "<a:xfrm><a:off x=\"0\" y=\"-1016000\"/><a:ext cx=\"12192000\" cy=\"889000\"/></a:xfrm>";
// Shared by the master, the layout and the slides' own titles, so the three agree on insets and
// anchoring. With normAutofit a viewer may shrink text that does not fit the box.
const char* const kTitleBody = "<a:bodyPr vert=\"horz\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" "
                               "rtlCol=\"0\" anchor=\"b\"><a:normAutofit/></a:bodyPr>";

// The title placeholder of the master and of the layout, with the prompt PowerPoint shows in an
// empty one.
std::string TitlePlaceholder(const char* name) {
    return std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"") + name +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>"
           "<p:spPr>" + kTitleFrame + "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
           "<p:txBody>" + kTitleBody + "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>Click to edit Master title style</a:t>"
           "</a:r><a:endParaRPr lang=\"en-US\"/></a:p></p:txBody></p:sp>";
}

// Inserts the shapes just before the closing tag, found by its length from the end, so they become
// children of the root group. Their ids must differ from the group's 1.
std::string TreeWith(const std::string& shapes) {
    std::string tree = kEmptyTree;
    tree.insert(tree.size() - std::string("</p:spTree>").size(), shapes);
    return tree;
}
}  // namespace

// The layout is referred to as rId1, which SlideMasterRels must define. Layout and master ids
// share one range that starts at 2147483648 and must not repeat: the writer gives the master that
// first value, so the layout takes the next.
std::string SlideMaster() {
    return std::string(kDecl) + "<p:sldMaster " + kNamespaces + "><p:cSld>"
           "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>" +
           TreeWith(TitlePlaceholder("Title Placeholder 1")) + "</p:cSld>"
           "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
           "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
           "folHlink=\"folHlink\"/>"
           "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
           "<p:txStyles>"
           "<p:titleStyle>" + TextLevels("4400", "mj", false) + "</p:titleStyle>"
           "<p:bodyStyle>" + TextLevels("2800", "mn", true) + "</p:bodyStyle>"
           "<p:otherStyle><a:defPPr><a:defRPr lang=\"en-US\"/></a:defPPr>" + TextLevels("1800", "mn", false) +
           "</p:otherStyle></p:txStyles></p:sldMaster>";
}

// Targets are relative to the folder of the part that owns the relationships, hence the step up
// from slideMasters.
std::string SlideMasterRels() {
    return Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
                Rel("rId2", "theme", "../theme/theme1.xml"));
}

// The title placeholder has the same type and frame as the master's and as SlideTitle's; the type
// is what ties a slide's title to it.
std::string TitleOnlyLayout() {
    return std::string(kDecl) + "<p:sldLayout " + kNamespaces + " type=\"titleOnly\" preserve=\"1\">"
           "<p:cSld name=\"Title Only\">" + TreeWith(TitlePlaceholder("Title 1")) + "</p:cSld>"
           "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

// The link back to the master. Master and layout each name the other, so both sides change
// together.
std::string LayoutRels() { return Rels(Rel("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")); }

// The name counts from 1 while ids start at 2, so id 2 is called "Title 1". The geometry is not
// repeated here, since the placeholder inherits it from the layout.
std::string SlideTitle(const std::string& escapedTitle, int id) {
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Title " + std::to_string(id - 1) +
           "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"title\"/></p:nvPr></p:nvSpPr>"
           "<p:spPr>" + kTitleFrame + "</p:spPr><p:txBody>" + kTitleBody +
           "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" dirty=\"0\"/><a:t>" + escapedTitle + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

std::string PresentationProperties() {
    return std::string(kDecl) + "<p:presentationPr " + kNamespaces + "/>";
}

// The restored sizes are thousandths of a percent of the window, and the grid step of 76200 EMU is
// 6 points.
std::string ViewProperties() {
    return std::string(kDecl) + "<p:viewPr " + kNamespaces +
           "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/></p:normalViewPr>"
           "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>";
}

std::string TableStyles() {
    return std::string(kDecl) +
           "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
           "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>";
}

namespace {
// The notes page is portrait, 7.5 x 10 inches (notesSz): the slide's picture in the upper part,
// the notes in the lower.
std::string Placeholder(int id, const char* name, const char* ph, const char* locks, const std::string& spPr,
                        const std::string& body) {
    // The caller passes complete XML for everything but id and name. An empty body leaves out the
    // text element, which is how the slide image is made.
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + "\"/><p:cNvSpPr>" + locks +
           "</p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr>" + spPr + body + "</p:sp>";
}
const char* const kImageLocks = "<a:spLocks noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/>";
const char* const kTextLocks = "<a:spLocks noGrp=\"1\"/>";
std::string Frame(const char* x, const char* y, const char* cx, const char* cy, const char* extra) {
    return std::string("<p:spPr><a:xfrm><a:off x=\"") + x + "\" y=\"" + y + "\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
           "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" + extra + "</p:spPr>";
}
}  // namespace

// The frames are in EMU on a page 6858000 wide: a width of 5486400 leaves 685800 on either side.
// The image is 16:9 and ends at 4229100, above the notes, which start at 4400550.
std::string NotesMaster() {
    const std::string image = Placeholder(
        2, "Slide Image Placeholder 1", "<p:ph type=\"sldImg\" idx=\"2\"/>", kImageLocks,
        Frame("685800", "1143000", "5486400", "3086100",
              "<a:noFill/><a:ln w=\"12700\"><a:solidFill><a:prstClr val=\"black\"/></a:solidFill></a:ln>"),
        "");
    const std::string body = Placeholder(
        3, "Notes Placeholder 2", "<p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/>", kTextLocks,
        Frame("685800", "4400550", "5486400", "3600450", ""),
        "<p:txBody><a:bodyPr vert=\"horz\" lIns=\"91440\" tIns=\"45720\" rIns=\"91440\" bIns=\"45720\" rtlCol=\"0\"/>"
        "<a:lstStyle/><a:p><a:pPr lvl=\"0\"/><a:r><a:rPr lang=\"en-US\"/><a:t>Click to edit Master text styles</a:t></a:r></a:p>"
        "</p:txBody>");
    // The same insertion as in TreeWith; ids 2 and 3 follow the group's 1.
    std::string tree = kEmptyTree;
    tree.insert(tree.size() - std::string("</p:spTree>").size(), image + body);
    return std::string(kDecl) + "<p:notesMaster " + kNamespaces + "><p:cSld>"
           "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>" + tree + "</p:cSld>"
           "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
           "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
           "folHlink=\"folHlink\"/>"
           "<p:notesStyle>" + TextLevels("1200", "mn", false) + "</p:notesStyle></p:notesMaster>";
}

// The notes master points at theme2, a part the writer adds only when some slide has notes.
std::string NotesMasterRels() { return Rels(Rel("rId1", "theme", "../theme/theme2.xml")); }

// Takes finished paragraph elements, at least one, because a text body may not be without a
// paragraph. The empty shape properties leave position and size to the notes master's
// placeholders.
std::string NotesSlide(const std::string& paragraphs) {
    const std::string image =
        Placeholder(2, "Slide Image Placeholder 1", "<p:ph type=\"sldImg\"/>", kImageLocks, "<p:spPr/>", "");
    const std::string body = Placeholder(3, "Notes Placeholder 2", "<p:ph type=\"body\" idx=\"1\"/>", kTextLocks,
                                         "<p:spPr/>", "<p:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + "</p:txBody>");
    std::string tree = kEmptyTree;
    tree.insert(tree.size() - std::string("</p:spTree>").size(), image + body);
    return std::string(kDecl) + "<p:notes " + kNamespaces + "><p:cSld>" + tree +
           "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>";
}

// The number is 1-based and shared with the slide's part: 3 leads to slide3.xml. The slide's own
// relationships point back at the notes page.
std::string NotesSlideRels(int slideNumber) {
    const std::string slide = "../slides/slide" + std::to_string(slideNumber) + ".xml";
    return Rels(Rel("rId1", "notesMaster", "../notesMasters/notesMaster1.xml") + Rel("rId2", "slide", slide.c_str()));
}

}  // namespace Pptx::Parts
