#pragma once
// How an import of a whole new assessment (an exchange archive, a Moodle question file) writes.
#include <cstdint>
#include <functional>

class WrittenPictures;

namespace Exchange {

// Runs the import in one transaction of the open store: addAssessment makes the new assessment
// and gives its key, read(key) brings in its topics, subtopics, questions and pictures (each
// picture noted in written, which this starts). When read fails, the rows inserted so far stay,
// hidden with their assessment in the same write, so that the assessment is never seen half
// imported (if the hiding fails, nothing stays); on a server, where the pictures are rows of the
// transaction that a writer may not delete, the whole import is rolled back instead, as at a
// Cancel. The pictures written go again on any failure: no question shown has them. Rethrows;
// returns the new key.
std::int32_t ImportInOneTransaction(WrittenPictures& written, const std::function<std::int32_t()>& addAssessment,
                                    const std::function<void(std::int32_t)>& read);

}  // namespace Exchange
