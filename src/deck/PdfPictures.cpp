#include "deck/PdfPictures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>

namespace PdfPictures {

namespace {
// Stand-ins are one-bit images of one row of up to this many pixels, then two rows, ...
constexpr std::size_t kStandInRow = 4096;

[[noreturn]] void Unexpected(const std::string& what) {
    throw Unamendable("The PDF writer's document cannot take the pictures: " + what);
}

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return IsSpace(c) || c == '/' || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' || c == ')'; }

// Reads the few things wanted from the document: numbers and keywords, at an offset.
struct Reader {
    // The position may lie past the end of the text: SkipSpace and Number then read nothing. Word
    // must not be called there, because substr throws for such a position.
    std::string_view text;
    std::size_t at = 0;

    void SkipSpace() {
        while (at < text.size() && IsSpace(text[at])) ++at;
    }
    // Matches a whole word after optional white space and moves past it. On a mismatch only the
    // white space has been consumed, so another word can be tried at the same place.
    bool Word(std::string_view word) {
        SkipSpace();
        if (text.substr(at, word.size()) != word) return false;
        const std::size_t end = at + word.size();
        // The word must end here, so "R" does not match the start of "Root". A word that itself
        // ends in a delimiter, such as "<<", may be followed by anything.
        if (end < text.size() && !IsDelimiter(text[end]) && !IsDelimiter(word.back())) return false;
        at = end;
        return true;
    }
    // Gives nothing when no digit follows the white space. Reading stops after 19 digits, because
    // the largest such number still fits in 64 bits; further digits stay unread.
    std::optional<std::uint64_t> Number() {
        SkipSpace();
        std::uint64_t n = 0;
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 19) n = n * 10 + static_cast<unsigned>(text[at++] - '0');
        if (at == start) return std::nullopt;
        return n;
    }
};

// The number after `key` in a dictionary's text, when there is one.
std::optional<std::uint64_t> NumberAfter(std::string_view dictionary, std::string_view key) {
    // Goes on past names that merely begin with the key. The first whole match decides: when no
    // digits follow it the result is empty, even if the key occurs again later.
    for (std::size_t p = dictionary.find(key); p != std::string_view::npos; p = dictionary.find(key, p + 1)) {
        Reader r{dictionary, p + key.size()};
        if (r.at < dictionary.size() && !IsDelimiter(dictionary[r.at])) continue;  // a longer name
        return r.Number();
    }
    return std::nullopt;
}

// "a b R" after `key`, as written; empty when the key is not there.
std::string ReferenceAfter(std::string_view dictionary, std::string_view key) {
    // A missing key is left to the caller to judge, while a key with a malformed value throws
    // here.
    const std::size_t p = dictionary.find(key);
    if (p == std::string_view::npos) return {};
    Reader r{dictionary, p + key.size()};
    const auto number = r.Number();
    const auto generation = r.Number();
    if (!number || !generation || !r.Word("R")) Unexpected("its trailer's " + std::string(key) + " is no reference");
    return std::to_string(*number) + " " + std::to_string(*generation) + " R";
}

// What the new trailer takes over from the old one. Root, Info and Id are kept as PDF text, ready
// to be written again; Info and Id stay empty when the document has none. XrefOffset becomes the
// new trailer's /Prev.
struct Trailer {
    std::uint64_t XrefOffset = 0;
    std::uint64_t Size = 0;
    std::string Root, Info, Id;
};

// The document's cross-reference table (the objects in use and where they start) and its trailer.
std::map<std::uint64_t, std::uint64_t> ReadTable(std::string_view document, Trailer& trailer) {
    // Searched from the end, because a PDF's closing startxref is the one in force.
    const std::size_t start = document.rfind("startxref");
    if (start == std::string_view::npos) Unexpected("it has no startxref");
    Reader tail{document, start + 9};
    const auto offset = tail.Number();
    if (!offset || *offset >= document.size()) Unexpected("its startxref is no offset");
    trailer.XrefOffset = *offset;
    Reader r{document, *offset};
    if (!r.Word("xref")) Unexpected("it has no cross-reference table");
    std::map<std::uint64_t, std::uint64_t> objects;
    while (true) {
        // Each round reads one section, a first object number and a count, then its entries. Where
        // no number follows, the sections are over and the trailer keyword is expected.
        const std::size_t section = r.at;
        const auto first = r.Number();
        if (!first) {
            r.at = section;
            break;
        }
        const auto count = r.Number();
        if (!count) Unexpected("a cross-reference section has no count");
        for (std::uint64_t i = 0; i < *count; ++i) {
            const auto where = r.Number();
            const auto generation = r.Number();
            r.SkipSpace();
            // A count larger than the entries present ends here too, since the next read finds no
            // number.
            if (!where || !generation || r.at >= document.size()) Unexpected("a cross-reference entry is cut short");
            const char kind = document[r.at++];
            // With a section header of "5 3" the entries belong to objects 5, 6 and 7. Free
            // entries are passed over but still use up their number.
            if (kind == 'n') objects[*first + i] = *where;
            else if (kind != 'f') Unexpected("a cross-reference entry is neither in use nor free");
        }
    }
    if (!r.Word("trailer") || !r.Word("<<")) Unexpected("it has no trailer");
    // The dictionary is taken as everything up to startxref, so nested << >> pairs need no
    // matching.
    const std::size_t end = document.find("startxref", r.at);
    const std::string_view dictionary = document.substr(r.at, end - r.at);
    // Only one table has been read. With a /Prev, objects listed only in earlier tables would be
    // unknown here.
    if (dictionary.find("/Prev") != std::string_view::npos) Unexpected("it was amended before");
    const auto size = NumberAfter(dictionary, "/Size");
    if (!size) Unexpected("its trailer has no size");
    trailer.Size = *size;
    trailer.Root = ReferenceAfter(dictionary, "/Root");
    if (trailer.Root.empty()) Unexpected("its trailer has no root");
    trailer.Info = ReferenceAfter(dictionary, "/Info");
    if (const std::size_t id = dictionary.find("/ID"); id != std::string_view::npos) {
        const std::size_t open = dictionary.find('[', id), close = dictionary.find(']', id);
        if (open == std::string_view::npos || close == std::string_view::npos || close < open) Unexpected("its trailer's ID is no array");
        trailer.Id = std::string(dictionary.substr(open, close - open + 1));
    }
    return objects;
}

// The object number of each stand-in's image, by picture index.
std::vector<std::uint64_t> FindStandIns(std::string_view document, const std::map<std::uint64_t, std::uint64_t>& objects,
                                        std::size_t pictures) {
    // Zero means not found yet; in PDF, object 0 heads the free list and is no real object.
    std::vector<std::uint64_t> found(pictures, 0);
    for (const auto& [number, offset] : objects) {
        Reader r{document, offset};
        const auto n = r.Number(), generation = r.Number();
        // An offset beyond the document yields no number and so ends here, before Word is reached.
        if (!n || *n != number || !generation || !r.Word("obj")) Unexpected("object " + std::to_string(number) + " is not where its entry says");
        r.SkipSpace();
        if (document.substr(r.at, 2) != "<<") continue;
        const std::size_t endobj = document.find("endobj", r.at);
        std::string_view head = document.substr(r.at, endobj == std::string_view::npos ? std::string_view::npos : endobj - r.at);
        // Cut before the stream data, whose bytes could happen to look like dictionary keys.
        head = head.substr(0, head.find("stream"));
        const std::size_t subtype = head.find("/Subtype");
        if (subtype == std::string_view::npos) continue;
        Reader kind{head, subtype + 8};
        if (!kind.Word("/Image")) continue;
        // Stand-ins are one bit a pixel; pictures drawn as pixels (those that cannot go in as they
        // are) never are.
        if (NumberAfter(head, "/BitsPerComponent") != 1u) continue;
        const auto width = NumberAfter(head, "/Width"), height = NumberAfter(head, "/Height");
        if (!width || !height || *width == 0 || *height == 0 || *width > kStandInRow) continue;
        // The inverse of StandInSize, so the two must change together: 5 pixels wide and 2 high
        // gives 1 * 4096 + 4 = 4100. The width limit above keeps two sizes from giving the same
        // index.
        const std::uint64_t index = (*height - 1) * kStandInRow + (*width - 1);
        if (index >= pictures) continue;  // an image of the document's own
        // The replacement object and its table entry are both written with generation 0.
        if (*generation != 0) Unexpected("a stand-in is not of generation 0");
        if (found[index] != 0) Unexpected("the stand-in of picture " + std::to_string(index + 1) + " is there twice");
        found[index] = number;
    }
    for (std::size_t i = 0; i < pictures; ++i)
        if (found[i] == 0) Unexpected("the stand-in of picture " + std::to_string(i + 1) + " is missing");
    return found;
}

// Everything of the image object up to its data. /Length is stated before the data is written, so
// Bytes must be exact; WriteWithPictures checks it afterwards.
std::string ImageHead(std::uint64_t number, const Picture& p) {
    using Colours = JpegProbe::Result::Colours;
    std::string head = std::to_string(number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                       std::to_string(p.Width) + "\n/Height " + std::to_string(p.Height) + "\n/BitsPerComponent 8\n";
    switch (p.Colours) {
    case Colours::Grey: head += "/ColorSpace /DeviceGray\n"; break;
    case Colours::YCbCr:
    case Colours::Rgb: head += "/ColorSpace /DeviceRGB\n"; break;
    case Colours::Cmyk:
    case Colours::Ycck:
        // Four channels are stored inverted, as Photoshop writes them and as Qt (the review
        // window, the question browser) reads every such picture.
        head += "/ColorSpace /DeviceCMYK\n/Decode [1 0 1 0 1 0 1 0]\n";
        break;
    case Colours::Unknown: Unexpected("a picture has no colours a PDF can show");
    }
    // Whether the channels were transformed as libjpeg read the header (from the Adobe marker or
    // the channels' names), said outright: a reader guessing from the channel count alone would
    // take an RGB picture for YCbCr.
    if (p.Colours == Colours::Rgb || p.Colours == Colours::Cmyk) head += "/DecodeParms << /ColorTransform 0 >>\n";
    // Grey gets no entry, as a single channel has nothing to transform.
    if (p.Colours == Colours::YCbCr || p.Colours == Colours::Ycck) head += "/DecodeParms << /ColorTransform 1 >>\n";
    return head + "/Filter /DCTDecode\n/Length " + std::to_string(p.Bytes) + "\n>>\nstream\n";
}

// PDF fixes a table entry at 20 bytes, which is why a space stands before the line feed. Offset
// 1234 becomes "0000001234 00000 n".
std::string Entry(std::uint64_t offset) {
    char line[24];
    std::snprintf(line, sizeof line, "%010llu 00000 n \n", static_cast<unsigned long long>(offset));
    return line;
}
}  // namespace

// Index 0 gives 1 x 1, 4095 gives 4096 x 1 and 4096 gives 1 x 2. FindStandIns turns the size back
// into the index.
std::pair<int, int> StandInSize(std::size_t index) {
    return {static_cast<int>(index % kStandInRow) + 1, static_cast<int>(index / kStandInRow) + 1};
}

// Unknown colours are refused here because ImageHead throws on them.
bool CanEmbed(const JpegProbe::Result& checked) {
    return checked.ok && !checked.arithmetic && checked.colours != JpegProbe::Result::Colours::Unknown;
}

void WriteWithPictures(std::string_view document, const std::vector<Picture>& pictures,
                       const std::function<void(std::size_t, const Sink&)>& bytes, const Sink& out) {
    Trailer trailer;
    const auto objects = ReadTable(document, trailer);
    const std::vector<std::uint64_t> standIns = FindStandIns(document, objects, pictures.size());

    std::uint64_t written = 0;
    // All output goes through this, the caller's picture bytes included; anything sent straight to
    // out would make the offsets that follow wrong.
    const Sink counted = [&](std::string_view piece) {
        out(piece);
        written += piece.size();
    };
    counted(document);
    if (!document.empty() && document.back() != '\n') counted("\n");
    std::map<std::uint64_t, std::uint64_t> placed;  // object number -> offset
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Taken before the head is written, as the entry must point at the object's number. The
        // map also sorts the objects by number, whatever the order of the pictures.
        placed[standIns[i]] = written;
        counted(ImageHead(standIns[i], pictures[i]));
        const std::uint64_t before = written;
        bytes(i, counted);
        // By now the head has promised this length and the bytes are out, so a mismatch leaves the
        // output unfinished.
        if (written - before != pictures[i].Bytes) Unexpected("picture " + std::to_string(i + 1) + " is not the size it was");
        counted("\nendstream\nendobj\n");
    }
    const std::uint64_t xref = written;
    std::string table = "xref\n";
    // Consecutive object numbers share a section: objects 7, 8 and 12 give the sections "7 2" and
    // "12 1".
    for (auto it = placed.begin(); it != placed.end();) {
        auto run = it;
        std::uint64_t count = 0;
        while (run != placed.end() && run->first == it->first + count) ++run, ++count;
        table += std::to_string(it->first) + " " + std::to_string(count) + "\n";
        for (; it != run; ++it) table += Entry(it->second);
    }
    // The size stays the same because the update reuses existing object numbers and adds none.
    table += "trailer\n<<\n/Size " + std::to_string(trailer.Size) + "\n/Root " + trailer.Root + "\n";
    if (!trailer.Info.empty()) table += "/Info " + trailer.Info + "\n";
    if (!trailer.Id.empty()) table += "/ID " + trailer.Id + "\n";
    // Through /Prev a reader finds the objects that the new table does not list.
    table += "/Prev " + std::to_string(trailer.XrefOffset) + "\n>>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    counted(table);
}

}  // namespace PdfPictures
