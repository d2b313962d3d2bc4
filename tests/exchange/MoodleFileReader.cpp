/*
 * Turns a quiz XML file into plain structs in one forward pass of a QXmlStreamReader, and offers
 * small helpers that pick attributes out of HTML or wrap questions in a quiz frame. The reader's
 * position is the shared state: each helper is entered on a start element and leaves at its
 * matching end, so the loops above it can go straight on to the next sibling. Trouble is reported
 * as a gtest failure, and whatever was read until then is still returned.
 */
#include "MoodleFileReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

std::string S(QStringView s) { return s.toString().toStdString(); }

// The characters of the current element and of everything inside it.
std::string ElementText(QXmlStreamReader& xml) {
    // Starting on the element itself, depth 1 falls to 0 at its own end tag:
    // <text>a<b>c</b></text> gives "ac". CDATA arrives as Characters too, so HTML wrapped in it is
    // kept as written. A parse error makes atEnd() true, which ends the loop.
    std::string text;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: ++depth; break;
        case QXmlStreamReader::EndElement: --depth; break;
        case QXmlStreamReader::Characters: text += S(xml.text()); break;
        default: break;
        }
    }
    return text;
}

// The text of the <text> child of the current element; the element is read to its end.
std::string TextChild(QXmlStreamReader& xml) {
    std::string text;
    while (xml.readNextStartElement()) {
        // ElementText stops on the child's end tag, as readNextStartElement needs. With several
        // <text> children the last one wins.
        if (xml.name() == u"text") text = ElementText(xml);
        else xml.skipCurrentElement();
    }
    return text;
}

}  // namespace

MoodleFile ReadMoodleFile(const std::filesystem::path& file) {
    MoodleFile result;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly)) {
        // ADD_FAILURE rather than ASSERT, which cannot be used in a function that returns a value.
        ADD_FAILURE() << "cannot open " << file;
        return result;
    }
    const QByteArray all = f.readAll();
    result.declaration = all.left(all.indexOf('\n')).toStdString();
    QXmlStreamReader xml(all);
    std::string comment;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Comment) comment = S(xml.text());
        if (token != QXmlStreamReader::StartElement) continue;
        if (result.root.empty()) {
            result.root = S(xml.name());
            // The root is entered, not skipped, so that its children are met by this same loop.
            continue;
        }
        if (xml.name() != u"question") {
            xml.skipCurrentElement();
            continue;
        }
        MoodleQuestion q;
        q.type = S(xml.attributes().value("type"));
        q.comment = comment;
        // Cleared once taken, so that a following question without a comment does not inherit this
        // one.
        comment.clear();
        while (xml.readNextStartElement()) {
            if (xml.name() == u"category") q.category = TextChild(xml);
            else if (xml.name() == u"name") q.name = TextChild(xml);
            else if (xml.name() == u"questiontext") {
                q.textFormat = S(xml.attributes().value("format"));
                while (xml.readNextStartElement()) {
                    if (xml.name() == u"text") q.text = ElementText(xml);
                    else if (xml.name() == u"file") {
                        MoodleFileEntry e;
                        e.name = S(xml.attributes().value("name"));
                        e.path = S(xml.attributes().value("path"));
                        e.encoding = S(xml.attributes().value("encoding"));
                        // fromBase64 skips characters outside its alphabet by default, so line
                        // breaks in the data do no harm.
                        e.bytes = QByteArray::fromBase64(QByteArray::fromStdString(ElementText(xml))).toStdString();
                        q.files.push_back(e);
                    } else xml.skipCurrentElement();
                }
            } else if (xml.name() == u"answer") {
                MoodleAnswer a;
                a.fraction = S(xml.attributes().value("fraction"));
                a.format = S(xml.attributes().value("format"));
                a.text = TextChild(xml);
                q.answers.push_back(a);
            } else xml.skipCurrentElement();
        }
        result.questions.push_back(q);
    }
    // A parse error also ends the loops early, so malformed XML shows up here and not as an
    // endless read.
    EXPECT_FALSE(xml.hasError()) << file << ": " << xml.errorString().toStdString();
    return result;
}

std::vector<std::string> ImageSources(const std::string& html) {
    std::vector<std::string> sources;
    static const QRegularExpression img(R"re(<img\b[^>]*\bsrc="([^"]*)")re", QRegularExpression::CaseInsensitiveOption);
    for (auto it = img.globalMatch(QString::fromStdString(html)); it.hasNext();)
        sources.push_back(it.next().captured(1).toStdString());
    return sources;
}

std::string FirstImageAttribute(const std::string& html, const std::string& attribute) {
    // The attribute name goes into the pattern unescaped, so it must hold no regex metacharacters.
    const QRegularExpression img(QString::fromStdString(R"re(<img\b[^>]*\b)re" + attribute + R"re(="([^"]*)")re"),
                                 QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = img.match(QString::fromStdString(html));
    // An empty value gives "", which stays distinct from "(none)" for no match.
    return m.hasMatch() ? m.captured(1).toStdString() : std::string("(none)");
}

std::string MoodleQuiz(const std::string& questions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n" + questions + "</quiz>";
}
