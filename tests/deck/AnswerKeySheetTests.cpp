// The test sheet's answer key holds every answer whole, read back from the PDF with poppler.
#include <gtest/gtest.h>

#include <fstream>

#include "DeckFixtures.h"
#include "KeyPages.h"
#include "deck/PdfHandout.h"
#include "TestFolder.h"

namespace fs = std::filesystem;

// Short and long answers, one 120-character word, non-ASCII text, and enough long answers to
// fill several key pages, on A4 and on Letter: every answer whole and in order, lines apart and
// inside the page, nothing smaller than the key's 12 pt.
TEST(AnswerKeySheet, SheetKeyHoldsEveryAnswerWholeInsideThePage) {
    if (std::system("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null") != 0)
        GTEST_FAIL() << "poppler-utils are needed for this test";
    TestFolder folder(true, false);
    std::vector<std::string> answers = {
        "Ottawa",
        LongAnswer(185, 1),
        LongWord(120),
        LongWord(400),
        "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve \xE2\x80\x93 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1, "
        "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0, \xC5\x81\xC3\xB3\x64\xC5\xBA " + LongAnswer(150, 2),
        LongAnswer(185, 3) + " " + LongWord(150),
        "line one\r\nline two\tend"};
    for (int i = 1; i <= 60; ++i) answers.push_back(LongAnswer(150 + (i * 13) % 60, i + 3));
    std::vector<PdfHandout::Question> questions;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        PdfHandout::Question q;
        q.Number = static_cast<int>(i) + 1;
        q.Answer = answers[i];
        q.PicturePath = (folder.Files() / (std::to_string(q.Number) + ".jpg")).string();
        WriteTestJpeg(q.PicturePath, 200, 40, 0, 1, 1, q.Number);
        questions.push_back(q);
    }
    std::vector<std::string> expected;
    for (const std::string& a : answers) {
        std::string one;
        for (char c : a) one += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
        expected.push_back(one);
    }
    for (PdfHandout::Paper paper : {PdfHandout::Paper::A4, PdfHandout::Paper::Letter}) {
        SCOPED_TRACE(paper == PdfHandout::Paper::A4 ? "A4" : "Letter");
        PdfHandout::Options options;
        options.PaperSize = paper;
        PdfHandout::Plan plan;
        const std::string bytes = PdfHandout::Render(questions, options, &plan);
        const fs::path pdf = folder.Path() / "sheet.pdf";
        std::ofstream(pdf, std::ios::binary | std::ios::trunc) << bytes;
        if (const char* keep = std::getenv("QUIZLOOM_KEEP_PDF"))
            fs::copy_file(pdf, fs::path(keep) / (paper == PdfHandout::Paper::A4 ? "sheet-a4.pdf" : "sheet-letter.pdf"),
                          fs::copy_options::overwrite_existing);
        const int first = static_cast<int>(plan.Pages.size()) + 1, last = PdfPageCount(pdf);
        ASSERT_GE(last - first + 1, 3) << "the long answers fill several key pages";
        for (const std::string& problem : KeyProblems(pdf, first, last, expected, 18, 12)) ADD_FAILURE() << problem;
    }
}
