#include "exchange/MoodleImport.h"


#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "exchange/ArchiveLimits.h"
#include "exchange/ImportTransaction.h"
#include "exchange/MoodlePictures.h"
#include "exchange/MoodleXml.h"
#include "exchange/WorkFolder.h"
#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "store/BankWrites.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"
#include "store/StoreSession.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// The bytes every text of a question other than its question text may have: a name, an
// answer, a category path.
constexpr std::uint64_t kShortTextBytes = 64 << 10;
// Elements inside elements: deeper than any question file goes.
constexpr int kMaxDepth = 64;

// The names of a category path under Moodle's context ("$course$", ...) and its "top" category.
std::vector<std::string> CategoryNames(const std::string& path) {
    std::vector<std::string> names = Moodle::SplitCategoryPath(path);
    static const QRegularExpression context(R"(^\$[a-z]+\$$)");
    if (!names.empty() && context.match(QString::fromStdString(names.front())).hasMatch()) names.erase(names.begin());
    if (!names.empty() && names.front() == "top") names.erase(names.begin());
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

// The few character references an attribute of HTML holds in practice.
QString UnescapeHtml(QString s) {
    static const QRegularExpression reference(R"(&(#[0-9]+|#[xX][0-9a-fA-F]+|amp|lt|gt|quot|apos);)");
    QString out;
    qsizetype from = 0;
    for (auto it = reference.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += s.mid(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else {
            bool ok = false;
            const uint code = name[1] == 'x' || name[1] == 'X' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        from = m.capturedEnd();
    }
    return out + s.mid(from);
}

// The src of each <img> of an HTML text, in order.
std::vector<QString> ImageSources(const QString& html) {
    static const QRegularExpression img(R"re(<img\b[^>]*?\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re",
                                        QRegularExpression::CaseInsensitiveOption);
    std::vector<QString> sources;
    for (auto it = img.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (int group = 1; group <= 3; ++group)
            if (m.capturedStart(group) >= 0) sources.push_back(UnescapeHtml(m.captured(group)).trimmed());
    }
    return sources;
}

std::optional<std::string> FromBase64(QByteArray text) {
    text.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r) return std::nullopt;
    return r.decoded.toStdString();
}

}  // namespace

// The XML of a question file, read token by token. A document type declaration and entity
// references are refused the moment they show; so is anything that is not well-formed.
class cMoodleImport::Reader {
public:
    explicit Reader(QIODevice* device) : xml_(device) {}

    // The next token of the element structure (start, end, characters); throws on the others
    // that matter and on errors.
    QXmlStreamReader::TokenType Next() {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml_.readNext();
            switch (token) {
            case QXmlStreamReader::DTD:
                throw MoodleFormatError(Tr("cMoodleImport",
                                           "the file declares a document type (<!DOCTYPE>), which Quizloom does not "
                                           "read: nothing in it is fetched or expanded"));
            case QXmlStreamReader::EntityReference:
                throw MoodleFormatError(Where() + Tr("cMoodleImport",
                                                     "the file refers to the entity &%1; which "
                                                     "Quizloom does not expand")(xml_.name().toString())
                                                      .S());
            case QXmlStreamReader::Invalid: throw MoodleFormatError(Where() + S(xml_.errorString()));
            case QXmlStreamReader::StartElement:
                if (++depth_ > kMaxDepth)
                    throw MoodleFormatError(Where() + Tr("cMoodleImport", "elements are nested too deeply").S());
                return token;
            case QXmlStreamReader::EndElement: --depth_; return token;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EndDocument: return token;
            default: break;  // the declaration, comments, processing instructions
            }
        }
    }

    // Up to the root element; throws unless it is <quiz>.
    void Root() {
        for (QXmlStreamReader::TokenType t = Next(); t != QXmlStreamReader::StartElement; t = Next())
            if (t == QXmlStreamReader::EndDocument) throw MoodleFormatError("the file holds no XML element");
        if (xml_.name() != u"quiz")
            throw MoodleNotAQuizError("the file is no Moodle XML question file: its root element is <" +
                                      S(xml_.name().toString()) + ">, not <quiz>");
    }

    // Inside the current element: true at the start of its next child, false at its end.
    bool NextChild() {
        for (;;) {
            const QXmlStreamReader::TokenType t = Next();
            if (t == QXmlStreamReader::StartElement) return true;
            if (t == QXmlStreamReader::EndElement) return false;
            if (t == QXmlStreamReader::EndDocument) throw MoodleFormatError("the file ends inside an element");
        }
    }
    QStringView Name() const { return xml_.name(); }
    QString Attribute(const char* name) const { return xml_.attributes().value(QLatin1String(name)).toString(); }

    // The characters of the current element and of all inside it, to its end.
    QString Text(std::uint64_t limit, const char* what) {
        QString text;
        for (int depth = 1; depth > 0;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters:
                text += xml_.text();
                if (static_cast<std::uint64_t>(text.size()) > limit) throw TooLong(what);
                break;
            default:
                throw MoodleFormatError(Tr("cMoodleImport", "the file ends inside an element"));
            }
        }
        return text;
    }
    // The same for data that is ASCII (base64), kept one byte a character while it is no longer
    // than limit; *tooLong says when it was longer (and read on, to its end, without keeping it).
    QByteArray Data(std::uint64_t limit, bool* tooLong) {
        QByteArray data;
        *tooLong = false;
        for (int depth = 1; depth > 0;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters:
                if (*tooLong) break;
                data += xml_.text().toLatin1();
                if (static_cast<std::uint64_t>(data.size()) > limit) {
                    *tooLong = true;
                    data = QByteArray();
                }
                break;
            default:
                throw MoodleFormatError(Tr("cMoodleImport", "the file ends inside an element"));
            }
        }
        return data;
    }
    // The text of the <text> child of the current element (or, as older files write it, of the
    // element itself), to its end.
    QString TextChild(std::uint64_t limit, const char* what) {
        QString own, child;
        bool hasChild = false;
        for (int depth = 1; depth > 0;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement:
                if (depth == 1 && xml_.name() == u"text" && !hasChild) {
                    hasChild = true;
                    child = Text(limit, what);
                } else {
                    ++depth;
                }
                break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters:
                if (depth == 1) {
                    own += xml_.text();
                    if (static_cast<std::uint64_t>(own.size()) > limit) throw TooLong(what);
                }
                break;
            default:
                throw MoodleFormatError(Tr("cMoodleImport", "the file ends inside an element"));
            }
        }
        return hasChild ? child : own;
    }
    // Reads the current element to its end, keeping nothing.
    void Skip() {
        for (int depth = 1; depth > 0;) {
            switch (Next()) {
            case QXmlStreamReader::StartElement: ++depth; break;
            case QXmlStreamReader::EndElement: --depth; break;
            case QXmlStreamReader::Characters: break;
            default:
                throw MoodleFormatError(Tr("cMoodleImport", "the file ends inside an element"));
            }
        }
    }

    std::string Where() const { return Tr("cMoodleImport", "line %1: ")(xml_.lineNumber()); }

private:
    MoodleFormatError TooLong(const char* what) const {
        return MoodleFormatError(
            Where() + Tr("cMoodleImport", "%1 is longer than Quizloom takes")(Tr::Of("cMoodleImport", what)).S());
    }

    QXmlStreamReader xml_;
    int depth_ = 0;
};

struct cMoodleImport::Question {
    struct File {
        QString fullPath;  // path and name: "/picture.png"
        QByteArray base64;
        bool tooLarge = false;  // its data is not kept
    };
    QString type, name, text, category;
    Moodle::TextFormat format = Moodle::TextFormat::Html;
    std::vector<File> files;
    std::optional<QString> answer;  // the first fully correct one
};

namespace {

Moodle::TextFormat FormatNamed(const QString& name) {
    const QString n = name.trimmed();
    if (n == "moodle_auto_format") return Moodle::TextFormat::MoodleAuto;
    if (n == "plain_text") return Moodle::TextFormat::Plain;
    if (n == "markdown") return Moodle::TextFormat::Markdown;
    return Moodle::TextFormat::Html;  // as Moodle takes a format it does not know
}

bool FullyCorrect(const QString& fraction) {
    bool ok = false;
    const double value = fraction.trimmed().toDouble(&ok);
    return ok && std::abs(value - 100.0) < 1e-6;
}

}  // namespace

bool cMoodleImport::LooksLikeXml(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char head[512] = {};
    in.read(head, sizeof head);
    std::string_view s(head, static_cast<std::size_t>(in.gcount()));
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    const auto first = s.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && s[first] == '<';
}

std::string cMoodleImport::SuggestedName(const fs::path& file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        throw MoodleFormatError(Tr("cMoodleImport", "the file cannot be read: %1")(f.errorString()));
    Reader reader(&f);
    reader.Root();
    while (reader.NextChild()) {
        if (reader.Name() != u"question") {
            reader.Skip();
            continue;
        }
        if (reader.Attribute("type") != "category") return {};  // a question before any category
        QString path;
        while (reader.NextChild()) {
            if (reader.Name() == u"category")
                path = reader.TextChild(kShortTextBytes, QT_TRANSLATE_NOOP("cMoodleImport", "a category"));
            else reader.Skip();
        }
        const std::vector<std::string> names = CategoryNames(S(path));
        if (!names.empty()) return names.front();
    }
    return {};
}

std::int32_t cMoodleImport::NotImportedCount() const {
    std::int32_t n = 0;
    for (const auto& [reason, count] : NotImported) n += count;
    return n;
}

std::string cMoodleImport::NotImportedLine() const {
    if (NotImported.empty()) return {};
    std::string kinds;
    for (std::size_t i = 0; i < NotImported.size(); ++i)
        kinds += (i ? ", " : "") + NotImported[i].first + " " + std::to_string(NotImported[i].second);
    return Tr("cMoodleImport", "Questions Not Imported: %1 (%2)")(NotImportedCount(), kinds);
}

void cMoodleImport::NoteNotImported(const std::string& reason) {
    for (auto& [known, count] : NotImported)
        if (known == reason) {
            ++count;
            return;
        }
    NotImported.emplace_back(reason, 1);
}

void cMoodleImport::WritePicture(std::int32_t pictureNum, const std::string& bytes) {
    if (bytes.size() > writeBudget_)
        throw std::runtime_error(Tr("cMoodleImport", "not enough space left for the pictures"));
    writeBudget_ -= bytes.size();
    // In the picture folder: flushed all at once before the rows that name them are committed.
    // On a server: a row of the import's transaction.
    Pictures().WriteUnflushed(pictureNum, bytes);
    // Every picture that comes this far passed the full check or was written by our encoder.
    Pictures().NoteChecked(pictureNum, PictureMark::Of(bytes));
    written_.Note(pictureNum);
}

std::string cMoodleImport::PictureOf(const Question& q, const std::function<fs::path()>& scratch) {
    std::optional<std::string> bytes;  // the picture the text shows; empty when unreadable
    bool tooLarge = false;
    for (const QString& src : ImageSources(q.text)) {
        if (src.startsWith("data:", Qt::CaseInsensitive)) {
            const qsizetype comma = src.indexOf(',');
            if (comma > 0 && src.left(comma).endsWith(";base64", Qt::CaseInsensitive))
                bytes = FromBase64(src.mid(comma + 1).toLatin1());
            if (!bytes) bytes = std::string();
            break;
        }
        static const QString kPluginFile = "@@PLUGINFILE@@/";
        if (!src.startsWith(kPluginFile)) continue;  // a web address is never fetched
        const QString wanted = "/" + QUrl::fromPercentEncoding(src.mid(kPluginFile.size()).toUtf8());
        const auto file = std::find_if(q.files.begin(), q.files.end(), [&](const Question::File& f) { return f.fullPath == wanted; });
        if (file == q.files.end()) continue;
        tooLarge = file->tooLarge;
        bytes = tooLarge ? std::string() : FromBase64(file->base64).value_or(std::string());
        break;
    }
    if (!bytes) {
        // No picture of its own: the text drawn.
        const QImage drawn = Moodle::DrawQuestionText(q.text, q.format, q.name);
        return Moodle::EncodeJpeg(drawn, scratch());
    }
    if (tooLarge || bytes->size() > limits_.maxPictureBytes) {
        NoteNotImported(Tr("cMoodleImport", "%1 whose picture is too large")(q.type));
        return {};
    }
    switch (Moodle::KindOf(*bytes)) {
    case Moodle::PictureKind::Jpeg:
        if (JpegProbe::ProbeBytes(*bytes).ok) return *std::move(bytes);  // byte for byte
        break;
    case Moodle::PictureKind::Png:
    case Moodle::PictureKind::Gif: {
        bool tooManyPixels = false;
        const QImage image = Moodle::DecodePicture(*bytes, Moodle::KindOf(*bytes), &tooManyPixels);
        if (!image.isNull()) return Moodle::EncodeJpeg(image, scratch());
        if (tooManyPixels) {
            NoteNotImported(Tr("cMoodleImport", "%1 whose picture is too large")(q.type));
            return {};
        }
        break;
    }
    case Moodle::PictureKind::Other:
        if (bytes->empty()) break;  // named, but its data is no base64
        NoteNotImported(Tr("cMoodleImport", "%1 whose picture is not JPEG, PNG or GIF")(q.type));
        return {};
    }
    NoteNotImported(Tr("cMoodleImport", "%1 whose picture does not decode")(q.type));
    return {};
}

cMoodleImport::Question cMoodleImport::ReadQuestion(Reader& reader, std::int64_t pictureText) {
    Question q;
    q.type = reader.Attribute("type").trimmed();
    std::int64_t kept = 0;  // bytes of the question's files
    while (reader.NextChild()) {
        const QStringView element = reader.Name();
        if (element == u"category")
            q.category = reader.TextChild(kShortTextBytes, QT_TRANSLATE_NOOP("cMoodleImport", "a category"));
        else if (element == u"name")
            q.name = reader.TextChild(kShortTextBytes, QT_TRANSLATE_NOOP("cMoodleImport", "a question's name"));
        else if (element == u"questiontext") {
            q.format = FormatNamed(reader.Attribute("format"));
            while (reader.NextChild()) {
                if (reader.Name() == u"text") {
                    q.text = reader.Text(limits_.maxTextBytes, QT_TRANSLATE_NOOP("cMoodleImport", "a question's text"));
                } else if (reader.Name() == u"file" && reader.Attribute("encoding").trimmed() == "base64") {
                    QString path = reader.Attribute("path").trimmed();
                    if (!path.startsWith('/')) path.prepend('/');
                    if (!path.endsWith('/')) path.append('/');
                    Question::File entry{path + reader.Attribute("name").trimmed(), {}};
                    // A question's files are kept while they are what one picture may be, twice.
                    const std::int64_t room = std::max<std::int64_t>(0, 2 * pictureText - kept);
                    entry.base64 = reader.Data(static_cast<std::uint64_t>(std::min(pictureText, room)), &entry.tooLarge);
                    kept += entry.base64.size();
                    q.files.push_back(std::move(entry));
                } else {
                    reader.Skip();
                }
            }
        } else if (element == u"answer" && !q.answer) {
            const bool correct = FullyCorrect(reader.Attribute("fraction"));
            const QString text = reader.TextChild(kShortTextBytes, QT_TRANSLATE_NOOP("cMoodleImport", "an answer"));
            if (correct) q.answer = text;
        } else {
            reader.Skip();  // feedback, hints, options, other answers ...
        }
    }
    return q;
}

namespace {

// Where a category puts the questions after it: the bank's own category (the first name) is the
// assessment, then come the topic, then the subtopic and what is below it.
void PlaceCategory(const std::vector<std::string>& names, const std::string& assessment, std::string& topic,
                   std::string& subtopic) {
    if (names.empty()) {
        topic = subtopic = assessment;
    } else if (names.size() == 1) {
        topic = subtopic = names[0];
    } else {
        topic = names[1];
        subtopic = names.size() == 2 ? names[1] : names[2];
        for (std::size_t i = 3; i < names.size(); ++i) subtopic += " / " + names[i];
    }
}

}  // namespace

void cMoodleImport::ReadQuiz(const fs::path& file, std::int32_t assessmentNum, const std::string& name) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        throw MoodleFormatError(Tr("cMoodleImport", "the file cannot be read: %1")(f.errorString()));
    // Our encoder writes into a file: a folder of this run's own for them.
    std::optional<cWorkFolder> scratchFolder;
    std::int32_t scratchCount = 0;
    const auto scratch = [&] {
        constexpr const char* kTag = "moodle-import";
        if (!scratchFolder) {
            cWorkFolder::RemoveAbandoned(Paths::ProgramFolder(), kTag);  // of runs that were killed
            scratchFolder.emplace(Paths::ProgramFolder(), kTag);
        }
        return scratchFolder->Path() / (std::to_string(++scratchCount) + ".jpg");
    };

    std::unordered_map<std::string, std::int32_t> topics;
    std::map<std::pair<std::int32_t, std::string>, std::int32_t> subtopics;
    std::string topic = name, subtopic = name;  // before any category
    const std::int64_t pictureText = static_cast<std::int64_t>(limits_.maxPictureBytes / 3 * 4 + 1024);  // in base64
    Reader reader(&f);
    reader.Root();
    const std::int64_t bytes = f.size();
    Progress::Step(progress_, 0, bytes);
    while (reader.NextChild()) {
        Progress::Step(progress_, f.pos(), bytes);  // the question before is in
        if (reader.Name() != u"question") {
            reader.Skip();
            continue;
        }
        Question q = ReadQuestion(reader, pictureText);
        if (q.type == "category") {
            PlaceCategory(CategoryNames(Moodle::TrimText(S(q.category))), name, topic, subtopic);
            continue;
        }
        if (q.type != "shortanswer" && q.type != "numerical") {
            NoteNotImported(q.type.isEmpty() ? Tr("cMoodleImport", "question without a type").S() : S(q.type));
            continue;
        }
        if (!q.answer) {
            NoteNotImported(Tr("cMoodleImport", "%1 without a fully correct answer")(q.type));
            continue;
        }
        q.name = QString::fromStdString(Moodle::TrimText(S(q.name)));
        const std::string picture = PictureOf(q, scratch);
        if (picture.empty()) continue;  // noted

        auto t = topics.find(topic);
        if (t == topics.end()) t = topics.emplace(topic, BankWrites::AddTopic(assessmentNum, topic)).first;
        auto s = subtopics.find({t->second, subtopic});
        if (s == subtopics.end())
            s = subtopics.emplace(std::make_pair(t->second, subtopic), BankWrites::AddSubtopic(t->second, assessmentNum, subtopic))
                    .first;
        const std::int32_t key = BankWrites::AddQuestion({t->second, s->second, assessmentNum, Moodle::TrimText(S(*q.answer))});
        WritePicture(key, picture);
        ++QuestionsImported;
    }
    Progress::Step(progress_, bytes, bytes);
    TopicsImported = static_cast<std::int32_t>(topics.size());
    SubtopicsImported = static_cast<std::int32_t>(subtopics.size());
    if (QuestionsImported == 0)
        throw MoodleFormatError(
            NotImported.empty()
                ? Tr("cMoodleImport", "none of the file's questions has a single short answer").S()
                : Tr("cMoodleImport", "none of the file's questions has a single short answer (%1)")(NotImportedLine())
                      .S());
}

std::int32_t cMoodleImport::ImportAssessment(const std::string& name, const fs::path& file) {
    TopicsImported = SubtopicsImported = QuestionsImported = 0;
    NotImported.clear();
    return Exchange::ImportInOneTransaction(
        written_,
        [&] {
            // A server keeps its own disk: it refuses what does not fit, and the transaction goes.
            writeBudget_ = StoreOnServer() ? std::numeric_limits<std::uint64_t>::max()
                                           : Exchange::ImportBudget(Paths::PictureFolder(), limits_.minSpareBytes);
            return BankWrites::AddAssessment(name);
        },
        [&](std::int32_t assessmentNum) { ReadQuiz(file, assessmentNum, name); });
}
