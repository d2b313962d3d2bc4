#pragma once
// What is chosen in the manage window's topic and subtopic lists (their item data). The
// edit-question and add-question windows preselect the same topic and subtopic from it.
#include <cstdint>
#include <optional>

struct ManageSelection {
    std::optional<std::int32_t> TopicID;
    std::optional<std::int32_t> SubtopicNum;
};
