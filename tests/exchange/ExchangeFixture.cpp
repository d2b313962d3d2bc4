/*
 * Fills the fixture's store with catalogue rows and pictures, and turns record files held in
 * memory into the entry list of a test archive. Rows go in from the top down, because each insert
 * returns the key that the level below needs: assessment, topic, subtopic, question. A question's
 * key then names its picture file. Query results come back as plain strings, so a test can compare
 * whole tables at once.
 */
#include "ExchangeFixture.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "platform/Paths.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"

namespace fs = std::filesystem;

std::string SampleJpeg(int seed) {
    QImage image(64, 48, QImage::Format_RGB32);
    // The hue moves 47 degrees a seed and wraps at 360: seed 1 gives 47, seed 8 gives 376 % 360 =
    // 16.
    image.fill(QColor::fromHsv((seed * 47) % 360, 160, 230));
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes.toStdString();
}

std::int32_t ExchangeFixture::AddAssessmentRow(const std::string& name, bool available) {
    Store().Execute("Insert into Assessments (AssessmentName, Available) Values (?, ?)", {name, available});
    // Read directly after its own insert: another insert in between would change the key returned.
    return Store().LastInsertKey();
}

std::int32_t ExchangeFixture::AddTopicRow(std::int32_t a, const std::string& name, bool available) {
    Store().Execute("Insert into Topics (Topic, AssessmentNum, Available) Values (?, ?, ?)", {name, a, available});
    return Store().LastInsertKey();
}

std::int32_t ExchangeFixture::AddSubtopicRow(std::int32_t t, std::int32_t a, const std::string& name,
                                             bool available) {
    Store().Execute("Insert into Subtopics (TopicID, Subtopic, AssessmentNum, Available) Values (?, ?, ?, ?)",
                    {t, name, a, available});
    return Store().LastInsertKey();
}

std::int32_t ExchangeFixture::AddQuestionRow(std::int32_t t, std::int32_t s, std::int32_t a,
                                             const std::string& answer, bool available) {
    Store().Execute(
        "Insert into Questions (TopicID, SubtopicNum, Answer, AssessmentNum, Available) Values (?, ?, ?, ?, ?)",
        {t, s, answer, a, available});
    return Store().LastInsertKey();
}

std::string ExchangeFixture::AddPicture(std::int32_t sol, int seed, const std::string& ext) {
    const std::string bytes = SampleJpeg(seed);
    WriteFileBytes(Paths::PictureFolder() / (std::to_string(sol) + ext), bytes);
    return bytes;
}

std::vector<std::string> ExchangeFixture::Rows(const std::string& sql) const {
    Recordset rs = Store().Query(sql);
    std::vector<std::string> rows;
    while (!rs.Eof()) {
        std::string row;
        for (const std::string& column : rs.Columns()) {
            if (!row.empty()) row += '|';
            row += rs.Fields(column).IsNull() ? "NULL" : rs.Fields(column).AsString();
        }
        rows.push_back(row);
        rs.MoveNext();
    }
    return rows;
}

std::vector<ZipEntryFixture> ArchiveFixture::Entries() const {
    const std::string prefix = folder.empty() ? "" : folder + "/";
    std::vector<ZipEntryFixture> entries;
    // With the folder "Grade" the list starts with the empty entry "Grade/" and the files become
    // "Grade/topics.txt" and so on; without one the names stay bare.
    if (!prefix.empty()) entries.push_back({prefix, ""});
    entries.push_back({prefix + "topics.txt", topics});
    entries.push_back({prefix + "subtopics.txt", subtopics});
    entries.push_back({prefix + "questions.txt", questions});
    entries.push_back({prefix + "AssessmentInfo.txt", info});
    // The map orders names as text, so "10.jpg" comes before "2.jpg".
    for (const auto& [name, bytes] : pictures) entries.push_back({prefix + name, bytes});
    return entries;
}
