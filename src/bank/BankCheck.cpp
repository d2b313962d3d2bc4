// Checking a bank as the windows will use it. What a window shows is a row whose Available is
// true under an available assessment (deleting an assessment leaves its rows as they were, and a
// failed import leaves its rows under a hidden assessment without pictures): each such question
// must have a picture that decodes, and its topic and subtopic must be shown with it.
#include <map>

#include "bank/BankCommands.h"
#include "bank/BankStatements.h"
#include "platform/JpegProbe.h"
#include "store/PictureStore.h"
#include "store/StoreConnection.h"

namespace Bank {

namespace {

struct Row {
    bool available = false;
    std::int32_t assessment = 0;
    std::int32_t topic = 0;  // subtopics
};

std::int32_t LongOr(const StreamRow& row, std::size_t column, std::int32_t fallback) {
    return row.IsNull(column) ? fallback : row.AsLong(column);
}

using Rows = std::map<std::int32_t, Row>;

// key -> row of a small table (assessments, topics, subtopics), read one row at a time. The
// columns by position: the key, Available, then AssessmentNum and TopicID where asked for.
Rows ReadTable(StoreConnection& store, const std::string& sql, bool withAssessment, bool withTopic) {
    Rows rows;
    StoreConnection::RowStream stream(store, sql, {});
    const StreamRow& r = stream.Row();
    while (stream.Next()) {
        if (r.IsNull(0)) continue;
        Row row;
        row.available = LongOr(r, 1, 0) != 0;
        row.assessment = withAssessment ? LongOr(r, 2, 0) : 0;
        row.topic = withTopic ? LongOr(r, 3, 0) : 0;
        rows[r.AsLong(0)] = row;
    }
    return rows;
}

}  // namespace

std::vector<std::string> Check(const Place& place) {
    std::unique_ptr<StoreConnection> store = OpenBank(place);
    std::vector<std::string> problems;
    try {
        const auto assessments = ReadTable(*store, BankSql::CheckAssessments(), false, false);
        const auto topics = ReadTable(*store, BankSql::CheckTopics(), true, false);
        const auto subtopics = ReadTable(*store, BankSql::CheckSubtopics(), true, true);

        // "missing" when the assessment row is not there; "" when shown; "hidden" otherwise.
        auto assessmentState = [&](std::int32_t a) -> std::string {
            const auto it = assessments.find(a);
            if (it == assessments.end()) return "missing";
            return it->second.available ? "" : "hidden";
        };
        // Why a row named by a shown row is not shown with it; "" when it is.
        auto whyNotShown = [](const Rows& table, std::int32_t key,
                              std::int32_t assessment) -> std::string {
            const auto it = table.find(key);
            if (it == table.end()) return "does not exist";
            if (!it->second.available) return "is deleted";
            if (it->second.assessment != assessment)
                return "belongs to assessment " + std::to_string(it->second.assessment) + ", not " +
                       std::to_string(assessment);
            return {};
        };

        for (const auto& [key, t] : topics) {
            if (t.available && assessmentState(t.assessment) == "missing")
                problems.push_back("topic " + std::to_string(key) + ": its assessment " + std::to_string(t.assessment) +
                                   " does not exist");
        }
        for (const auto& [key, s] : subtopics) {
            if (!s.available) continue;
            const std::string state = assessmentState(s.assessment);
            const std::string who = "subtopic " + std::to_string(key) + ": ";
            if (state == "missing") {
                problems.push_back(who + "its assessment " + std::to_string(s.assessment) + " does not exist");
                continue;
            }
            if (state == "hidden") continue;
            if (std::string why = whyNotShown(topics, s.topic, s.assessment); !why.empty())
                problems.push_back(who + "its topic " + std::to_string(s.topic) + " " + why);
        }

        // The questions are read one at a time; the pictures afterwards (a server's connection
        // serves one query at a time).
        std::vector<std::int32_t> shown;
        {
            StoreConnection::RowStream stream(*store, BankSql::CheckQuestions(), {});
            const StreamRow& r = stream.Row();
            while (stream.Next()) {
                if (r.IsNull(0) || LongOr(r, 4, 0) == 0) continue;
                const std::int32_t sol = r.AsLong(0), topic = LongOr(r, 1, 0), subtopic = LongOr(r, 2, 0),
                                   assessment = LongOr(r, 3, 0);
                const std::string who = "question " + std::to_string(sol) + ": ";
                const std::string state = assessmentState(assessment);
                if (state == "missing") {
                    problems.push_back(who + "its assessment " + std::to_string(assessment) + " does not exist");
                    continue;
                }
                if (state == "hidden") continue;
                shown.push_back(sol);
                if (std::string why = whyNotShown(topics, topic, assessment); !why.empty())
                    problems.push_back(who + "its topic " + std::to_string(topic) + " " + why);
                if (std::string why = whyNotShown(subtopics, subtopic, assessment); !why.empty())
                    problems.push_back(who + "its subtopic " + std::to_string(subtopic) + " " + why);
                else if (const std::int32_t of = subtopics.at(subtopic).topic; of != topic)
                    problems.push_back(who + "its subtopic " + std::to_string(subtopic) + " belongs to topic " +
                                       std::to_string(of) + ", not " + std::to_string(topic));
            }
        }

        std::unique_ptr<PictureStore> pictures = PicturesToReadOf(place, *store);
        for (std::int32_t sol : shown) {
            const std::optional<std::string> bytes = pictures->Read(sol);
            if (!bytes) {
                problems.push_back("question " + std::to_string(sol) + ": its picture is missing");
                continue;
            }
            const JpegProbe::Result probe =
                JpegProbe::ProbeBytes(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
            if (probe.tooLarge)
                problems.push_back("question " + std::to_string(sol) + ": its picture is too large: " + probe.error);
            else if (!probe.ok)
                problems.push_back("question " + std::to_string(sol) + ": its picture does not decode (" +
                                   OneLine(probe.error) + ")");
        }
    } catch (const StoreError& e) {
        throw Failure("cannot read the bank at " + place.Describe() + ": " + OneLine(e.what()));
    }
    return problems;
}

}  // namespace Bank
