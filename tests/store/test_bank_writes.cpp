// The bank's writes on both engines: each returns the key of its own row and has its effect, and
// a write the store refuses for want of rights is told apart from any other failure.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/BankWrites.h"
#include "EngineBank.h"
#include "store/StoreConnection.h"

namespace {

class BankWritesOn : public ::testing::TestWithParam<std::string> {};

std::string N(std::int32_t n) { return std::to_string(n); }

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, BankWritesOn, ::testing::ValuesIn(EngineNames()),
                         [](const auto& info) { return info.param; });

TEST_P(BankWritesOn, EachWriteReturnsItsRowsKeyAndHasItsEffect) {
    EngineBank bank(GetParam());
    const std::int32_t a = BankWrites::AddAssessment("Grade 5 'B'");
    const std::int32_t b = BankWrites::AddAssessment("Grade 6");
    EXPECT_NE(a, b);
    const std::int32_t t = BankWrites::AddTopic(a, "Fractions");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "Halves; \"quoted\"");
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "1/2"});
    const std::int32_t q2 = BankWrites::AddQuestion({t, s, a, "3/4"});
    EXPECT_NE(q, q2);

    EXPECT_EQ(bank.Scalar("select AssessmentName from Assessments where AssessmentNum = " + N(a)), "Grade 5 'B'");
    EXPECT_EQ(bank.Scalar("select Topic || '|' || AssessmentNum from Topics where TopicID = " + N(t)),
              "Fractions|" + N(a));
    EXPECT_EQ(bank.Scalar("select Available from Topics where TopicID = " + N(t)), "1");
    EXPECT_EQ(bank.Scalar("select Subtopic || '|' || TopicID || '|' || AssessmentNum from Subtopics where "
                          "SubtopicNum = " + N(s)),
              "Halves; \"quoted\"|" + N(t) + "|" + N(a));
    EXPECT_EQ(bank.Scalar("select Answer || '|' || TopicID || '|' || SubtopicNum || '|' || AssessmentNum from "
                          "Questions where SOLIndex = " + N(q)),
              "1/2|" + N(t) + "|" + N(s) + "|" + N(a));
    EXPECT_EQ(BankWrites::NewestQuestionKey(a), q2);

    EXPECT_FALSE(BankWrites::AssessmentNameFree("Grade 6"));
    EXPECT_TRUE(BankWrites::AssessmentNameFree("Grade 7"));

    BankWrites::UpdateQuestion(q, t, 0, "one half");
    EXPECT_EQ(bank.Scalar("select Answer || '|' || SubtopicNum from Questions where SOLIndex = " + N(q)), "one half|0");

    BankWrites::HideQuestion(q2);
    BankWrites::HideSubtopic(s);
    BankWrites::HideTopic(t);
    BankWrites::HideAssessment(b);
    EXPECT_EQ(bank.Scalar("select Available from Questions where SOLIndex = " + N(q2)), "0");
    EXPECT_EQ(bank.Scalar("select Available from Questions where SOLIndex = " + N(q)), "1");
    EXPECT_EQ(bank.Scalar("select Available from Subtopics where SubtopicNum = " + N(s)), "0");
    EXPECT_EQ(bank.Scalar("select Available from Topics where TopicID = " + N(t)), "0");
    EXPECT_EQ(bank.Scalar("select Available from Assessments where AssessmentNum = " + N(b)), "0");
    EXPECT_EQ(bank.Scalar("select Available from Assessments where AssessmentNum = " + N(a)), "1");
    // Nothing is removed.
    EXPECT_EQ(bank.Scalar("select count(*) from Questions"), "2");
    // A hidden assessment's name is free again.
    EXPECT_TRUE(BankWrites::AssessmentNameFree("Grade 6"));
}

TEST_P(BankWritesOn, TheKeyIsTheInsertsOwnWhenAnotherRowFollowsAtOnce) {
    // Another writer's row lands right after ours, inside our statement (a trigger stands in for
    // that writer). The newest row, and on a server the session's last sequence value, are then
    // theirs; the key returned must still be ours.
    EngineBank bank(GetParam());
    if (bank.OnServer()) {
        bank.Exec(
            "create function other_writer() returns trigger language plpgsql as $$ begin "
            "insert into Assessments (AssessmentName) values ('theirs'); return null; end $$; "
            "create trigger other_writer after insert on Assessments for each row "
            "when (new.AssessmentName = 'mine') execute function other_writer(); "
            "create function other_question() returns trigger language plpgsql as $$ begin "
            "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum) values (0, 0, 'theirs', new.AssessmentNum); "
            "return null; end $$; "
            "create trigger other_question after insert on Questions for each row "
            "when (new.Answer = 'mine') execute function other_question();");
    } else {
        bank.Exec(
            "create trigger other_writer after insert on Assessments when new.AssessmentName = 'mine' begin "
            "insert into Assessments (AssessmentName, Available) values ('theirs', 1); end; "
            "create trigger other_question after insert on Questions when new.Answer = 'mine' begin "
            "insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) "
            "values (0, 0, 'theirs', new.AssessmentNum, 1); end;");
    }
    const std::int32_t a = BankWrites::AddAssessment("mine");
    EXPECT_EQ(bank.Scalar("select AssessmentName from Assessments where AssessmentNum = " + N(a)), "mine");
    const std::int32_t q = BankWrites::AddQuestion({0, 0, a, "mine"});
    EXPECT_EQ(bank.Scalar("select Answer from Questions where SOLIndex = " + N(q)), "mine");
    // The listing way names their row here, which is why the save checks it only where the insert
    // holds the store's write lock (and no trigger of another writer runs inside it).
    EXPECT_NE(BankWrites::NewestQuestionKey(a), q);
}

TEST_P(BankWritesOn, AStoreThatMayOnlyBeReadRefusesEveryWriteAndSaysSo) {
    EngineBank bank(GetParam());
    const std::int32_t a = BankWrites::AddAssessment("Shared");
    const std::int32_t t = BankWrites::AddTopic(a, "T");
    const std::int32_t s = BankWrites::AddSubtopic(t, a, "S");
    const std::int32_t q = BankWrites::AddQuestion({t, s, a, "x"});
    // A role that may only read on the server; a connection that may only read on the file (the
    // tests run as root, to whom a read-only file is writable).
    if (bank.OnServer()) OpenStoreAt(bank.AddressAsNewMemberOf("quizloom_reader"));
    else Store().Execute("PRAGMA query_only = 1");

    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"AddAssessment", [] { BankWrites::AddAssessment("Mine"); }},
        {"AddTopic", [&] { BankWrites::AddTopic(a, "Mine"); }},
        {"AddSubtopic", [&] { BankWrites::AddSubtopic(t, a, "Mine"); }},
        {"AddQuestion", [&] { BankWrites::AddQuestion({t, s, a, "Mine"}); }},
        {"HideAssessment", [&] { BankWrites::HideAssessment(a); }},
        {"HideTopic", [&] { BankWrites::HideTopic(t); }},
        {"HideSubtopic", [&] { BankWrites::HideSubtopic(s); }},
        {"HideQuestion", [&] { BankWrites::HideQuestion(q); }},
        {"UpdateQuestion", [&] { BankWrites::UpdateQuestion(q, t, s, "Mine"); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        try {
            write();
            ADD_FAILURE() << "the write was taken";
        } catch (const std::exception& e) {
            EXPECT_TRUE(BankWrites::WriteRefused(e)) << e.what();
        }
    }
    // Reads go on, and nothing changed.
    EXPECT_FALSE(BankWrites::AssessmentNameFree("Shared"));
    EXPECT_EQ(bank.Scalar("select count(*) from Assessments"), "1");
    EXPECT_EQ(bank.Scalar("select count(*) from Questions where Available = true and Answer = 'x'"), "1");

    // Other failures are not refusals.
    try {
        Store().Query("Select * from NoSuchTable");
        ADD_FAILURE() << "a missing table went unnoticed";
    } catch (const std::exception& e) {
        EXPECT_FALSE(BankWrites::WriteRefused(e)) << e.what();
    }
    EXPECT_FALSE(BankWrites::WriteRefused(std::runtime_error("disk full")));
}
