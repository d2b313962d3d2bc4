#pragma once
// The catalogue the create window opens on, read on a thread of its own while the program starts
// (the windows toolkit, the frame), through a connection of its own that only reads the program
// folder's store file. The window takes it in place of its own load while it is still what the
// open store holds; in every other case it is dropped without a word and the window loads as it
// always does, with that load's messages.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "store/modMain.h"

namespace CataloguePrefetch {

struct Catalogue {
    OneBasedList<AssessmentRec> Assessments;
    std::int32_t LastAssessmentNum = 0;
    // The assessment the window opens on: the remembered one when it is listed, else the first;
    // 0 when there is none to open, and then the three lists are empty.
    std::int32_t AssessmentNum = 0;
    OneBasedList<TopicRec> Topics;
    OneBasedList<SubtopicRec> Subtopics;
    OneBasedList<QuestionRec> Questions;
};

// Starts reading the store file on a worker thread; a read started before is stopped first.
// Never throws: a read that cannot start is simply not there to take.
void Start(const std::filesystem::path& storeFile) noexcept;
// Waits until the worker has finished reading.
void Wait() noexcept;
// Waits for the worker and hands over what it read, once: only when it read everything and the
// open store is the same file, unchanged since the read. Otherwise nothing.
std::optional<Catalogue> Take() noexcept;
// Stops the worker, waits for it and drops what it read; nothing to do when none is running.
// Runs by itself at exit.
void Stop() noexcept;

}  // namespace CataloguePrefetch
