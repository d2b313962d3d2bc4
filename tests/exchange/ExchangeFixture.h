#pragma once
// A program folder with an open store, scripted dialogs, and helpers to fill the store and to
// build exchange archives the way other installations make them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ScriptedDialogs.h"
#include "TestFolder.h"
#include "ZipFixtures.h"

// Messages in test failures as their title and text.
inline void PrintTo(const RecordedMessage& m, std::ostream* os) { *os << "\"" << m.title << ": " << m.text << "\""; }

// A small real JPEG (Qt's encoder) whose content depends on the seed.
std::string SampleJpeg(int seed);

class ExchangeFixture : public ::testing::Test {
protected:
    TestFolder tf{true, true};
    ScriptedDialogs dialogs;
    std::filesystem::path archives = tf.Path() / "archives";

    ExchangeFixture() { std::filesystem::create_directory(archives); }

    std::int32_t AddAssessmentRow(const std::string& name, bool available = true);
    std::int32_t AddTopicRow(std::int32_t a, const std::string& name, bool available = true);
    std::int32_t AddSubtopicRow(std::int32_t t, std::int32_t a, const std::string& name, bool available = true);
    std::int32_t AddQuestionRow(std::int32_t t, std::int32_t s, std::int32_t a, const std::string& answer,
                                bool available = true);
    // Writes the picture of a question into Files under the given extension.
    std::string AddPicture(std::int32_t sol, int seed, const std::string& ext = ".jpg");

    std::string Scalar(const std::string& sql) const { return QueryScalar(tf.Store(), sql); }
    int Count(const std::string& sql) const { return std::stoi(Scalar(sql)); }
    // Rows of a query, each row's columns joined by '|'.
    std::vector<std::string> Rows(const std::string& sql) const;
};

// The record files and pictures of an archive, as raw bytes.
struct ArchiveFixture {
    std::string topics, subtopics, questions, info;
    std::map<std::string, std::string> pictures;  // entry name -> bytes
    std::string folder;  // a common top-level folder, as zipping a folder gives
    std::vector<ZipEntryFixture> Entries() const;
};
