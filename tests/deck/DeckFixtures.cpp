/*
 * Gives the deck tests their inputs and the means to check what was written: generated JPEG
 * pictures, question and deck values, a recording application, and readers for the package. Both
 * picture writers go through one libjpeg routine and differ in the pixel function they hand it.
 * RecorderInstall replaces the builder's application factory for as long as it lives.
 * PackageProblems rests on ZipNames and ZipEntry, which open the archive afresh on each call. An
 * archive or entry that cannot be read throws, while faults in the package's contents come back as
 * text.
 */
#include "DeckFixtures.h"

#include <jpeglib.h>
#include <zip.h>

#include <QByteArray>
#include <QXmlStreamReader>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <functional>
#include <stdexcept>

namespace {
// Calls pixel once for each pixel, rows from the top and left to right, with a pointer to the
// three bytes it must fill in red, green, blue order. One row is held at a time, so a tall picture
// needs no more memory than a low one.
void WriteJpeg(const std::filesystem::path& path, int width, int height, int densityUnit, int xDensity, int yDensity,
               const std::function<void(int x, int y, unsigned char* rgb)>& pixel) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path.string());
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the density fields, so the colour
    // space is set before this call and the density and quality after it.
    jpeg_set_defaults(&c);
    c.write_JFIF_header = TRUE;
    // In JFIF, unit 0 makes the two densities a mere pixel aspect ratio, 1 means dots per inch and
    // 2 dots per centimetre.
    c.density_unit = static_cast<UINT8>(densityUnit);
    c.X_density = static_cast<UINT16>(xDensity);
    c.Y_density = static_cast<UINT16>(yDensity);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        const int y = static_cast<int>(c.next_scanline);
        for (int x = 0; x < width; ++x) pixel(x, y, &row[static_cast<std::size_t>(x) * 3]);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    // Writes out the buffered rest and the end marker, so it has to come before the file is
    // closed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}
}  // namespace

// The pattern depends on position and seed alone, so reruns give the same picture and different
// seeds tell pictures apart: pixel (0, 0) is 31, 17, 1 for seed 1 and 62, 34, 2 for seed 2. The
// masks wrap values past 255, so seeds 256 apart give the same pattern.
void WriteTestJpeg(const std::filesystem::path& path, int width, int height, int densityUnit, int xDensity,
                   int yDensity, int seed) {
    WriteJpeg(path, width, height, densityUnit, xDensity, yDensity, [seed](int x, int y, unsigned char* rgb) {
        rgb[0] = static_cast<unsigned char>((x * 7 + seed * 31) & 0xFF);
        rgb[1] = static_cast<unsigned char>((y * 5 + seed * 17) & 0xFF);
        rgb[2] = static_cast<unsigned char>(((x ^ y) + seed) & 0xFF);
    });
}

// A red border of the given thickness around white. With width 10 and frame 2, columns 0, 1, 8 and
// 9 are red; a frame of 0 leaves the picture all white. JPEG compression is lossy, so colours
// close to the border are only approximate.
void WriteFramedTestJpeg(const std::filesystem::path& path, int width, int height, int frame) {
    WriteJpeg(path, width, height, 0, 1, 1, [=](int x, int y, unsigned char* rgb) {
        const bool edge = x < frame || y < frame || x >= width - frame || y >= height - frame;
        rgb[0] = 255;
        rgb[1] = rgb[2] = edge ? 0 : 255;
    });
}

// Each call of the factory makes a fresh recorder, and last_ shares ownership of the newest. The
// lambda holds this object's address, so the object must stay where it is while installed.
RecorderInstall::RecorderInstall() {
    DeckBuilder::SetApplicationFactory([this] {
        last_ = std::make_shared<PresentationRecorder>();
        ++created_;
        return last_;
    });
}
// Removes the factory that points at this object and drops the builder's held application, so that
// no recorder stays in use by a later test.
RecorderInstall::~RecorderInstall() {
    DeckBuilder::SetApplicationFactory(nullptr);
    DeckBuilder::PowerPointApp.reset();
}

namespace {
zip_t* OpenZip(const std::filesystem::path& zipFile) {
    int error = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so a damaged archive can fail here
    // too. The caller closes the handle.
    zip_t* z = zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!z) throw std::runtime_error("not a zip file: " + zipFile.string());
    return z;
}
}  // namespace

std::string ZipEntry(const std::filesystem::path& zipFile, const std::string& name) {
    zip_t* z = OpenZip(zipFile);
    zip_stat_t st;
    if (zip_stat(z, name.c_str(), 0, &st) != 0) {
        zip_close(z);
        throw std::runtime_error("no entry " + name);
    }
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    std::string data(static_cast<std::size_t>(st.size), '\0');
    const zip_int64_t n = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    zip_close(z);
    // Checked only after both handles are closed, so the throw leaves nothing open.
    if (n != static_cast<zip_int64_t>(st.size)) throw std::runtime_error("short read of " + name);
    return data;
}

std::vector<std::string> ZipNames(const std::filesystem::path& zipFile) {
    zip_t* z = OpenZip(zipFile);
    std::vector<std::string> names;
    // Names come in archive order, directory entries included. They are copied into strings
    // because libzip's pointers end with the archive.
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, static_cast<zip_uint64_t>(i), 0));
    zip_close(z);
    return names;
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". The needle must not be empty, or
// the search would never advance.
int CountOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t p = text.find(needle); p != std::string::npos; p = text.find(needle, p + needle.size())) ++n;
    return n;
}

// The name is looked up at the time of the call, so the assessment list and current number must be
// set first. It stays empty when no number matches; with duplicates the last one wins.
DeckDraw::Deck CurrentDeck() {
    std::string name;
    for (const AssessmentRec& a : modMain::AssessmentList)
        if (a.AssessmentNum == modMain::CurrentAssessmentNum) name = a.AssessmentName;
    return {modMain::DeckQuestionList, modMain::TopicCaption, modMain::CurrentAssessmentNum, name};
}

// Selected is not set here; a test that wants the question in the deck sets it after appending.
QuestionRec MakeQuestion(int solIndex, int topicID, int subtopicNum, const std::string& answer) {
    QuestionRec q;
    q.SOLIndex = solIndex;
    q.TopicID = topicID;
    q.SubtopicNum = subtopicNum;
    q.Answer = answer;
    return q;
}

namespace {
const char* const kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "ppt/slides/../media/image1.jpeg" -> "ppt/media/image1.jpeg"; empty when it climbs out.
std::string Normalise(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // Without a further slash, find gives npos and min turns it into the path's length; start
        // then passes the end and the loop stops.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string piece = path.substr(start, end - start);
        if (piece == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// The content type a relationship of this type must point at (empty: not checked).
std::string ExpectedType(const std::string& relType) {
    // Without a slash, npos + 1 wraps to 0 and the whole string is kept.
    const std::string last = relType.substr(relType.find_last_of('/') + 1);
    static const std::map<std::string, std::string> kTypes = {
        {"officeDocument", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
        {"slide", "application/vnd.openxmlformats-officedocument.presentationml.slide+xml"},
        {"slideLayout", "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"},
        {"slideMaster", "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"},
        {"notesSlide", "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml"},
        {"notesMaster", "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml"},
        {"theme", "application/vnd.openxmlformats-officedocument.theme+xml"},
        {"image", "image/jpeg"},
    };
    const auto it = kTypes.find(last);
    return it == kTypes.end() ? std::string() : it->second;
}
}  // namespace

// Collects every problem it meets instead of stopping at the first; an empty result means none was
// found.
std::vector<std::string> PackageProblems(const std::filesystem::path& package) {
    std::vector<std::string> problems;
    const std::vector<std::string> names = ZipNames(package);
    const std::set<std::string> parts(names.begin(), names.end());
    std::map<std::string, std::string> defaults, overrides;
    {
        QXmlStreamReader xml(QByteArray::fromStdString(ZipEntry(package, "[Content_Types].xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const auto a = xml.attributes();
            // Extensions are lower-cased here and in typeOf, so "JPEG" matches "jpeg"; override
            // names are compared as written.
            if (xml.name() == u"Default") defaults[Lower(a.value("Extension").toString().toStdString())] = a.value("ContentType").toString().toStdString();
            if (xml.name() == u"Override") overrides[a.value("PartName").toString().toStdString()] = a.value("ContentType").toString().toStdString();
        }
        if (xml.hasError()) problems.push_back("[Content_Types].xml: " + xml.errorString().toStdString());
    }
    // An override for the exact part wins over the default for its extension; empty means neither
    // exists.
    auto typeOf = [&](const std::string& part) -> std::string {
        const auto o = overrides.find("/" + part);
        if (o != overrides.end()) return o->second;
        const std::size_t dot = part.find_last_of('.');
        if (dot == std::string::npos) return {};
        const auto d = defaults.find(Lower(part.substr(dot + 1)));
        return d == defaults.end() ? std::string() : d->second;
    };
    for (const auto& [name, type] : overrides)
        if (!parts.count(name.substr(1))) problems.push_back("override for a missing part " + name);
    std::map<std::string, std::set<std::string>> relIds;  // source part -> its relationship ids
    for (const auto& name : names) {
        if (name == "[Content_Types].xml" || name.back() == '/') continue;
        const std::string type = typeOf(name);
        if (type.empty()) problems.push_back(name + ": no content type");
        const bool isXml = name.size() > 4 && (name.substr(name.size() - 4) == ".xml" || name.substr(name.size() - 5) == ".rels");
        if (!isXml) continue;
        QXmlStreamReader xml(QByteArray::fromStdString(ZipEntry(package, name)));
        const bool isRels = name.size() > 5 && name.substr(name.size() - 5) == ".rels";
        // "a/b/_rels/c.xml.rels" describes "a/b/c.xml"; "_rels/.rels" the package.
        std::string source, folder;
        if (isRels) {
            const std::size_t cut = name.rfind("_rels/");
            folder = name.substr(0, cut);
            // For "ppt/slides/_rels/slide1.xml.rels" cut is 11, the folder "ppt/slides/" and the
            // source "ppt/slides/slide1.xml". For "_rels/.rels" both are empty.
            source = folder + name.substr(cut + 6, name.size() - cut - 6 - 5);
            if (!source.empty() && !parts.count(source)) problems.push_back(name + ": describes a missing part " + source);
        }
        std::set<std::string> ids;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            const auto a = xml.attributes();
            if (isRels && xml.name() == u"Relationship") {
                const std::string id = a.value("Id").toString().toStdString();
                // The id is recorded even if its target proves missing, so the later reference
                // check does not report it again.
                if (!ids.insert(id).second) problems.push_back(name + ": relationship id " + id + " twice");
                if (a.value("TargetMode") == u"External") continue;
                const std::string target = a.value("Target").toString().toStdString();
                // A leading slash counts from the package root; other targets start from the
                // source part's folder.
                const std::string resolved = Normalise(target.front() == '/' ? target.substr(1) : folder + target);
                if (resolved.empty() || !parts.count(resolved)) {
                    problems.push_back(name + ": " + id + " points at a missing part " + target);
                    continue;
                }
                const std::string expected = ExpectedType(a.value("Type").toString().toStdString());
                if (!expected.empty() && typeOf(resolved) != expected)
                    problems.push_back(name + ": " + id + " -> " + resolved + " has content type " + typeOf(resolved) + ", not " + expected);
            }
        }
        if (xml.hasError()) problems.push_back(name + ": not well-formed: " + xml.errorString().toStdString());
        if (isRels) relIds[source] = ids;
    }
    // Every relationship a part refers to is one its relationships part defines.
    for (const auto& name : names) {
        // This needs a second pass because a relationships part may come after its source in the
        // archive.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".xml" || name == "[Content_Types].xml") continue;
        QXmlStreamReader xml(QByteArray::fromStdString(ZipEntry(package, name)));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement) continue;
            for (const auto& attr : xml.attributes()) {
                if (attr.namespaceUri() != QLatin1String(kRelationshipsNs)) continue;
                const std::string id = attr.value().toString().toStdString();
                // A part without a relationships part gets an empty set here, so each r: attribute
                // in it is reported.
                if (!relIds[name].count(id)) problems.push_back(name + ": r:" + attr.name().toString().toStdString() + "=\"" + id + "\" is not among its relationships");
            }
        }
    }
    return problems;
}
