/*
 * Searches the loaded catalogue without changing it. Find first indexes the topics and subtopics
 * in hash maps, then walks QuestionList once, so each question costs a few lookups plus a text
 * match. The maps also settle which subtopic entry a hit is reported under, which is what lets the
 * manage window browse straight to it.
 */
#include "manage/QuestionSearch.h"

#include <QString>
#include <unordered_map>

#include "store/modMain.h"

using namespace modMain;

namespace QuestionSearch {

namespace {
// Case folding, not lower-casing: "Straße" is found by "STRASSE" and accents keep their letters.
QString Folded(const std::string& s) { return QString::fromStdString(s).toCaseFolded(); }
}  // namespace

std::vector<Hit> Find(const std::string& text) {
    std::vector<Hit> hits;
    const QString wanted = Folded(text).trimmed();
    if (wanted.isEmpty()) return hits;
    const auto holds = [&](const std::string& s) { return Folded(s).contains(wanted); };

    // The topic name is tested once here, not once for each of its questions.
    std::unordered_map<std::int32_t, bool> topicMatches;  // every listed topic, and whether its name matches
    for (const auto& t : TopicList) topicMatches.emplace(t.TopicID, holds(t.Topic));
    std::unordered_map<std::int32_t, std::int32_t> firstSubtopic;  // topic -> its first subtopic entry
    std::unordered_map<std::int64_t, const SubtopicRec*> entries;  // (topic, subtopic) -> first entry
    const auto pair = [](std::int32_t topic, std::int32_t subtopic) {
        // The unsigned cast stops a negative subtopic from spilling sign bits into the topic half.
        // Topic 2, subtopic 3 gives 2 * 2^32 + 3 = 8589934595.
        return (static_cast<std::int64_t>(topic) << 32) | static_cast<std::uint32_t>(subtopic);
    };
    // emplace keeps an existing key, so the first entry wins on duplicates.
    for (const auto& s : SubtopicList) {
        firstSubtopic.emplace(s.TopicID, s.SubtopicNum);
        entries.emplace(pair(s.TopicID, s.SubtopicNum), &s);
    }

    for (const auto& q : QuestionList) {
        const auto topic = topicMatches.find(q.TopicID);
        if (topic == topicMatches.end()) continue;
        const auto entry = entries.find(pair(q.TopicID, q.SubtopicNum));
        const SubtopicRec* own = entry == entries.end() ? nullptr : entry->second;
        std::int32_t listedUnder = 0;
        if (own) {
            listedUnder = own->SubtopicNum;
        } else {
            const auto first = firstSubtopic.find(q.TopicID);
            if (first == firstSubtopic.end()) continue;
            listedUnder = first->second;
        }
        if (holds(q.Answer) || topic->second || (own && holds(own->Subtopic)))
            hits.push_back({q.SOLIndex, q.TopicID, listedUnder});
    }
    return hits;
}

}  // namespace QuestionSearch
