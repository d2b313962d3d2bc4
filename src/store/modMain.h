#pragma once
// The shared in-memory catalogue of the current assessment and the program-wide variables that
// the windows hand results through. The loaders (Load...) and SaveLastAssessment show nothing:
// they return what a failure is to tell, the same for every window that loads, and the window
// shows it (ShowMessages); the Read functions under them throw.
#include <cstdint>
#include <string>

#include "platform/UserMessage.h"
#include "store/OneBasedList.h"

class StoreConnection;

struct AssessmentRec {
    std::int32_t AssessmentNum = 0;
    std::string AssessmentName;
};

struct TopicRec {
    std::int32_t TopicID = 0;
    std::string Topic;
    std::string SelectedSubtopics = "0";  // decimal count of this topic's selected subtopics
    std::int32_t SubtopicCount = 0;
};

struct SubtopicRec {
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::string Subtopic;
    bool Selected = true;
};

struct QuestionRec {
    std::int32_t SOLIndex = 0;
    std::int32_t TopicID = 0;
    std::int32_t SubtopicNum = 0;
    std::string Answer;
    bool Selected = true;
};

namespace modMain {

extern OneBasedList<AssessmentRec> AssessmentList;
extern OneBasedList<TopicRec> TopicList;
extern OneBasedList<SubtopicRec> SubtopicList;
extern OneBasedList<QuestionRec> QuestionList;
extern OneBasedList<QuestionRec> DeckQuestionList;

extern std::int32_t CurrentAssessmentNum;
extern std::int32_t LastAssessmentNum;
extern std::int32_t SelectedQuestionCount;
extern std::int32_t RequestedQuestionCount;
extern std::int32_t BrowsePosition;

extern bool TopicClickEnabled;
extern bool SubtopicClickRecount;
extern bool StartupDone;
extern bool QuestionSaved;
extern bool CatalogueChanged;
extern bool NewInfoSubtopicOnly;
extern bool NewInfoSaved;
extern std::int32_t NewTopicID;
extern std::int32_t NewSubtopicNum;
extern std::string OverlayText;

// Each loader refills its list and returns the messages of a failed load, empty when all was
// read: the engine's text (for the assessments and the topics), then the loader's own under
// "Database Error". The rows read before a failure stay in the list.
[[nodiscard]] UserMessages LoadAssessments();
// Refills AssessmentList as LoadAssessments does, without reading the last assessment (the export
// window's list), with the same messages.
[[nodiscard]] UserMessages LoadAssessmentList();
[[nodiscard]] UserMessages LoadTopics();
[[nodiscard]] UserMessages LoadSubtopics();
[[nodiscard]] UserMessages LoadQuestions();
// The three loaders of the current assessment, in their order, with their messages in that order
// (only when it is greater than 0).
[[nodiscard]] UserMessages LoadCurrentAssessment();

// The listings behind the loaders, on any connection and without messages: a failure throws,
// leaving in the list the rows read before it. Safe on a thread of its own with a connection of
// its own (they touch no shared state but the count below).
void ReadAssessments(StoreConnection& store, OneBasedList<AssessmentRec>& into);
// The program folder's remembered assessment (History.LastID).
std::int32_t ReadLastAssessment(StoreConnection& store);
void ReadTopics(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<TopicRec>& into);
void ReadSubtopics(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<SubtopicRec>& into);
void ReadQuestions(StoreConnection& store, std::int32_t assessmentNum, OneBasedList<QuestionRec>& into);
// How many question listings were started in this process, on any thread (the tests that an
// opening reads its questions once).
std::int64_t QuestionListings();

void SetSubtopicSelected(std::int32_t topicID, std::int32_t subtopicNum, bool selected);
std::string TopicCaption(const QuestionRec& question);
// Remembers CurrentAssessmentNum as the last assessment used; returns the message of a failure.
[[nodiscard]] UserMessages SaveLastAssessment();

// Back to the state at program start (all zero, false or empty); used between tests.
void ResetState();

}  // namespace modMain
