#include "exchange/MoodleExport.h"

#include <QIODevice>
#include <QXmlStreamWriter>
#include <algorithm>
#include <exception>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "exchange/ExchangeArchive.h"
#include "exchange/MoodleXml.h"
#include "platform/Progress.h"
#include "platform/SafeFile.h"
#include "platform/Tr.h"

namespace fs = std::filesystem;

namespace Moodle {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The writer's output into a temporary file beside the target, in blocks. A failed write (a full
// disk) is kept and thrown again by the caller, outside Qt's code.
class StagedDevice final : public QIODevice {
public:
    explicit StagedDevice(SafeFile::Staged& staged) : staged_(staged) { open(QIODevice::WriteOnly); }

    // Writes what is buffered; throws what failed.
    void Flush() {
        if (!failure_ && !buffer_.empty()) {
            try {
                staged_.Write(buffer_);
            } catch (...) {
                failure_ = std::current_exception();
            }
            buffer_.clear();
        }
        if (failure_) std::rethrow_exception(failure_);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failure_) return -1;
        buffer_.append(data, static_cast<std::size_t>(size));
        if (buffer_.size() >= kBlock) {
            try {
                staged_.Write(buffer_);
            } catch (...) {
                failure_ = std::current_exception();
                return -1;
            }
            buffer_.clear();
        }
        return size;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    SafeFile::Staged& staged_;
    std::string buffer_;
    std::exception_ptr failure_;
};

// A text as it is: a carriage return, which a reader of XML would turn into a line feed, goes
// as a character reference.
void WriteText(QXmlStreamWriter& xml, const std::string& text) {
    std::size_t from = 0;
    for (std::size_t cr; (cr = text.find('\r', from)) != std::string::npos; from = cr + 1) {
        xml.writeCharacters(Q(text.substr(from, cr - from)));
        xml.writeEntityReference("#13");
    }
    xml.writeCharacters(Q(text.substr(from)));
}

// <name><text>...</text></name> and the like.
void WriteTextIn(QXmlStreamWriter& xml, const char* element, const std::string& text, const char* format = nullptr) {
    xml.writeStartElement(element);
    if (format) xml.writeAttribute("format", format);
    xml.writeStartElement("text");
    WriteText(xml, text);
    xml.writeEndElement();
    xml.writeEndElement();
}

std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A question's picture as the archive's export takes it: checked as an import checks one, and in
// Files/ never read through a link.
std::string CheckedPicture(std::int32_t num) {
    Exchange::PictureToPack picture = Exchange::ReadPictureToPack(num);
    if (!picture.problem.empty()) throw PictureMissing(num, picture.problem);
    return std::move(picture.bytes);
}

void CheckText(const std::string& text, const std::string& what) {
    if (const std::string why = XmlRefusal(text); !why.empty())
        throw std::runtime_error(Tr("Moodle", "%1 cannot be written as Moodle XML: %2")(what, why));
}

void WriteCategory(QXmlStreamWriter& xml, const std::vector<std::string>& path) {
    xml.writeComment(" question: 0  ");
    xml.writeStartElement("question");
    xml.writeAttribute("type", "category");
    WriteTextIn(xml, "category", JoinCategoryPath(path));
    WriteTextIn(xml, "info", "", "html");
    xml.writeTextElement("idnumber", "");
    xml.writeEndElement();
}

void WriteQuestion(QXmlStreamWriter& xml, const QuestionRec& q, const std::string& topic, const std::string& subtopic,
                   const std::string& picture) {
    const std::string key = std::to_string(q.SOLIndex);
    const std::string fileName = key + ".jpg";
    xml.writeComment(" question: " + Q(key) + "  ");
    xml.writeStartElement("question");
    xml.writeAttribute("type", "shortanswer");
    WriteTextIn(xml, "name", QuestionName(q.SOLIndex, topic));
    xml.writeStartElement("questiontext");
    xml.writeAttribute("format", "html");
    // As Moodle writes HTML: in a CDATA section (the HTML escapes its own "&", "<", ">" and quotes,
    // so "]]>" never occurs in it).
    xml.writeStartElement("text");
    xml.writeCDATA(Q("<p><img src=\"@@PLUGINFILE@@/" + fileName + "\" alt=\"" +
                     EscapeHtml(PictureText(q.SOLIndex, topic, subtopic)) + "\"></p>"));
    xml.writeEndElement();
    xml.writeStartElement("file");
    xml.writeAttribute("name", Q(fileName));
    xml.writeAttribute("path", "/");
    xml.writeAttribute("encoding", "base64");
    xml.writeCharacters(QString::fromLatin1(QByteArray::fromRawData(picture.data(), static_cast<qsizetype>(picture.size()))
                                                .toBase64()));
    xml.writeEndElement();
    xml.writeEndElement();
    WriteTextIn(xml, "generalfeedback", "", "html");
    xml.writeTextElement("defaultgrade", "1");
    xml.writeTextElement("penalty", "0.3333333");
    xml.writeTextElement("hidden", "0");
    xml.writeTextElement("idnumber", "");
    xml.writeTextElement("usecase", "0");  // answers match without regard to case
    xml.writeStartElement("answer");
    xml.writeAttribute("fraction", "100");
    xml.writeAttribute("format", "moodle_auto_format");
    xml.writeStartElement("text");
    WriteText(xml, q.Answer);
    xml.writeEndElement();
    WriteTextIn(xml, "feedback", "", "html");
    xml.writeEndElement();
    xml.writeEndElement();
}

}  // namespace

std::string QuestionName(std::int32_t solIndex, const std::string& topic) {
    return "Question " + std::to_string(solIndex) + " (" + topic + ")";
}

std::string PictureText(std::int32_t solIndex, const std::string& topic, const std::string& subtopic) {
    return "Question " + std::to_string(solIndex) + " (" + topic + ", " + subtopic + ")";
}

void WriteQuiz(const fs::path& file, const std::string& assessmentName, const OneBasedList<TopicRec>& topics,
               const OneBasedList<SubtopicRec>& subtopics, const OneBasedList<QuestionRec>& questions, IProgress* progress) {
    CheckText(assessmentName, Tr("Moodle", "The assessment's name"));
    std::unordered_map<std::int32_t, const TopicRec*> topicOf;
    for (const TopicRec& t : topics) topicOf.emplace(t.TopicID, &t);
    std::unordered_map<std::int32_t, const SubtopicRec*> subtopicOf;
    for (const SubtopicRec& s : subtopics) subtopicOf.emplace(s.SubtopicNum, &s);
    // A question whose topic or subtopic is not listed (hidden, or missing) still goes, as into
    // an archive, under a name that says so.
    const auto topicName = [&](const QuestionRec& q) -> std::string {
        const auto t = topicOf.find(q.TopicID);
        return t == topicOf.end() ? "Without topic" : t->second->Topic;
    };
    const auto subtopicName = [&](const QuestionRec& q) -> std::string {
        const auto s = subtopicOf.find(q.SubtopicNum);
        return s == subtopicOf.end() ? "Without subtopic" : s->second->Subtopic;
    };

    // Subtopic by subtopic, each after its category; topics, subtopics and questions in the order
    // of their keys, the ones not listed last.
    std::vector<const QuestionRec*> order;
    for (const QuestionRec& q : questions) order.push_back(&q);
    const auto rank = [&](const QuestionRec* q) {
        return std::make_tuple(!topicOf.count(q->TopicID), q->TopicID, !subtopicOf.count(q->SubtopicNum),
                               q->SubtopicNum, q->SOLIndex);
    };
    std::stable_sort(order.begin(), order.end(), [&](const QuestionRec* a, const QuestionRec* b) { return rank(a) < rank(b); });

    SafeFile::Staged staged(file);
    StagedDevice device(staged);
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement("quiz");
    std::optional<std::pair<std::int32_t, std::int32_t>> category;
    const auto steps = static_cast<std::int64_t>(order.size());
    std::int64_t done = 0;
    Progress::Step(progress, done, steps);
    for (const QuestionRec* q : order) {
        const std::string topic = topicName(*q), subtopic = subtopicName(*q);
        CheckText(topic, Tr("Moodle", "The topic of question %1")(q->SOLIndex));
        CheckText(subtopic, Tr("Moodle", "The subtopic of question %1")(q->SOLIndex));
        CheckText(q->Answer, Tr("Moodle", "The answer of question %1")(q->SOLIndex));
        const std::string picture = CheckedPicture(q->SOLIndex);
        if (category != std::make_pair(q->TopicID, q->SubtopicNum)) {
            WriteCategory(xml, {"$course$", "top", assessmentName, topic, subtopic});
            category = std::make_pair(q->TopicID, q->SubtopicNum);
        }
        WriteQuestion(xml, *q, topic, subtopic, picture);
        device.Flush();  // one picture in memory at a time, also in the writer's buffer
        Progress::Step(progress, ++done, steps);
    }
    xml.writeEndDocument();
    device.Flush();
    if (xml.hasError()) throw std::runtime_error(Tr("Moodle", "the Moodle XML file could not be written"));
    staged.Commit();
}

}  // namespace Moodle
