#pragma once
// Finding questions of the current assessment by their answer or by the name of their topic or
// subtopic, in the loaded catalogue (no store access): for the manage window's search field.
#include <cstdint>
#include <string>
#include <vector>

namespace QuestionSearch {

// A question found, with the topic and subtopic entries under which the question browser lists
// it (a question whose subtopic has no entry of its topic is listed under the topic's first).
struct Hit {
    std::int32_t SOLIndex = 0;
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
};

// The questions of QuestionList, in its order, whose answer, topic name or subtopic name holds
// `text` (case-insensitive; blanks around it ignored). A question the browser cannot list (its
// topic is not in TopicList, or the topic has no subtopic) is left out. Empty text finds nothing.
std::vector<Hit> Find(const std::string& text);

}  // namespace QuestionSearch
