// The answer key on the object model: an answer too wide for its line goes on as many lines as it
// needs, each a one-line box like a short answer's, at the key's size; the answers after it move
// down and the key takes further slides as needed. Short answers keep their boxes as always.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "DeckFixtures.h"
#include "KeyPages.h"
#include "deck/pptx/TextFit.h"
#include "platform/Paths.h"
#include "ScriptedDialogs.h"
#include "TestFolder.h"

using namespace modMain;
using DeckBuilder::SlideLayout;

namespace {
constexpr double kInsets = 2 * 7.2;  // a text box's left and right inset


std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    return out;
}

struct KeyBox {
    std::size_t slide;  // index into the document's slides
    std::size_t shape;  // index into that slide's shapes
    const SlideShape* box;
};

// The key read back from the slides after the question slides: the heading is left out; a box
// starting "a) " with the next answer's number starts that answer, any other box continues the
// answer before it.
std::vector<std::vector<KeyBox>> ReadKey(const PresentationDocument& doc, std::size_t questions) {
    std::vector<std::vector<KeyBox>> answers;
    for (std::size_t s = questions; s < doc.Slides.size(); ++s) {
        const auto& shapes = doc.Slides[s].Shapes;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            if (s == questions && i == 0) continue;
            const std::string next = std::to_string(answers.size() + 1) + ") ";
            if (shapes[i].Text.rfind(next, 0) == 0 || answers.empty()) answers.emplace_back();
            answers.back().push_back({s, i, &shapes[i]});
        }
    }
    return answers;
}

struct Deck {
    TestFolder folder{true, false};
    RecorderInstall recorder;
    const PresentationDocument& Build(const std::vector<std::string>& answers, SlideLayout layout) {
        TopicList.Append({1, "History", "0", 0});
        SubtopicList.Append({1, 10, "Treaties", true});
        for (std::size_t i = 0; i < answers.size(); ++i) {
            const int sol = static_cast<int>(i) + 1;
            WriteTestJpeg(Paths::NewPictureFile(sol), 8, 8);
            DeckQuestionList.Append(MakeQuestion(sol, 1, 10, answers[i]));
            DeckQuestionList[sol].Selected = true;
        }
        DeckBuilder::DeckOptions options{false, true};
        options.Layout = layout;
        ScriptedDialogs dialogs;
        EXPECT_EQ(DeckBuilder::CreatePresentation(CurrentDeck(), options), UserMessages{});
        EXPECT_TRUE(dialogs.Messages().empty());
        return recorder.Last()->Document();
    }
};

struct AnswerSet {
    const char* name;
    std::vector<std::string> answers;
};

std::vector<AnswerSet> AnswerSets() {
    std::vector<std::string> many;
    for (int i = 1; i <= 40; ++i) many.push_back(LongAnswer(150 + (i * 13) % 60, i));
    std::string longerThanASlide;
    while (longerThanASlide.size() < 5000) longerThanASlide += "Wellington Mountain Rideau Canal ";
    return {
        {"mixed",
         {"Ottawa", LongAnswer(185, 1), LongWord(120), LongWord(260), LongAnswer(140, 2), "line one\r\nline two\tend",
          "Z\xC3\xBCrich \xE2\x80\x93 Gen\xC3\xA8ve \xE2\x80\x93 \xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 " + LongAnswer(120, 4),
          LongAnswer(185, 3) + " " + LongWord(150), "42"}},
        {"many", many},
        {"longer than a slide", {"Ottawa", longerThanASlide, "Cairo"}},
    };
}

// Every answer whole and in order; every word that fits a line unbroken on one line.
void ExpectWhole(const std::vector<std::vector<KeyBox>>& shown, const std::vector<std::string>& answers, double lineWidth) {
    ASSERT_EQ(shown.size(), answers.size());
    for (std::size_t a = 0; a < answers.size(); ++a) {
        const std::string full = std::to_string(a + 1) + ") " + TextFit::OneLine(answers[a]);
        std::string joined;
        std::vector<std::string> words;
        for (const KeyBox& k : shown[a]) {
            joined += k.box->Text;
            std::istringstream in(k.box->Text);
            for (std::string w; in >> w;) words.push_back(w);
        }
        EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(full)) << full;
        std::istringstream in(full);
        for (std::string w; in >> w;)
            if (TextFit::EstimatedWidth(w, 15) < lineWidth * 0.8) {
                EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << "\"" << w << "\" is broken in " << full;
            }
    }
}
}  // namespace

// The classic key: answers that fit stay one box each at the key's size, at the left edge, 20 pt
// apart; a longer one is set on several lines at the same size, the lines after the first
// indented under the answer's text; every line of a slide 20 pt below the one before, 25 lines
// to a slide below the heading; an answer's lines stay on one slide unless it is longer than a
// slide, and a slide ends early only for an answer that no longer fits.
TEST(AnswerKey, ClassicKeyWrapsLongAnswersOntoLinesOfTheirOwn) {
    for (const AnswerSet& set : AnswerSets()) {
        SCOPED_TRACE(set.name);
        ResetState();
        Deck deck;
        const PresentationDocument& doc = deck.Build(set.answers, SlideLayout::Classic);
        const std::size_t n = set.answers.size();
        ASSERT_GT(doc.Slides.size(), n);
        const auto shown = ReadKey(doc, n);
        ExpectWhole(shown, set.answers, 960 - kInsets);
        const std::size_t lastSlide = doc.Slides.size() - 1;
        for (std::size_t a = 0; a < shown.size(); ++a) {
            const auto& lines = shown[a];
            ASSERT_FALSE(lines.empty());
            const std::string label = std::to_string(a + 1) + ") ";
            for (std::size_t l = 0; l < lines.size(); ++l) {
                const SlideShape& box = *lines[l].box;
                const bool first = lines[l].slide == n;
                EXPECT_FALSE(box.WordWrap) << box.Text;
                EXPECT_EQ(box.FontSize, 15) << box.Text;
                EXPECT_LE(TextFit::EstimatedWidth(box.Text, box.FontSize), 960 - box.Left - kInsets) << box.Text;
                EXPECT_EQ(box.Top, 20.0f * lines[l].shape) << box.Text;  // the heading is line 1 of the first slide
                EXPECT_LE(box.Top, first ? 500 : 480) << box.Text;
                EXPECT_EQ(box.Width, 100);
                EXPECT_EQ(box.Height, 100);
                if (l == 0) {
                    EXPECT_EQ(box.Left, 0);
                    EXPECT_EQ(box.Text.rfind(label, 0), 0u) << box.Text;
                    EXPECT_GT(box.Text.size(), label.size()) << "the number alone on its line";
                } else {
                    EXPECT_GT(box.Left, 0) << box.Text;
                    EXPECT_LE(box.Left, TextFit::EstimatedWidth(label, 15)) << box.Text;
                }
            }
            const bool fitsOnASlide = lines.size() <= 25;
            if (fitsOnASlide) {
                EXPECT_EQ(lines.front().slide, lines.back().slide) << label << "is split over two slides";
            }
            // A slide that ends before its last line: the next answer did not fit in the rest.
            if (a + 1 < shown.size() && shown[a + 1].front().slide != lines.back().slide) {
                const std::size_t used = lines.back().shape + (lines.back().slide == n ? 0 : 1);
                const std::size_t room = 25 - used;
                if (room > 0) {
                    EXPECT_GT(shown[a + 1].size(), room) << "answer " << a + 2 << " moved to a new slide though it fitted";
                }
            }
            // Answers that fit one line are exactly as they always were.
            const std::string full = label + TextFit::OneLine(set.answers[a]);
            if (TextFit::EstimatedWidth(full, 15) <= 960 - kInsets) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].box->Text, full);
            } else {
                EXPECT_GT(lines.size(), 1u) << full;
            }
        }
        // Key slides are added as needed, and none is left without a line (but the one the
        // 25th line of a slide starts).
        for (std::size_t s = n; s < lastSlide; ++s) EXPECT_FALSE(doc.Slides[s].Shapes.empty()) << "slide " << s + 1;
    }
}

// The fit layout's key: the same for its columns. Every line a box inside its column and the
// slide, no two boxes overlapping, each line fitting its box at the key's one size (12 pt or
// more); an answer's lines one below the other in one column (an answer longer than a column
// goes on in the next).
TEST(AnswerKey, FitKeyWrapsLongAnswersWithinTheirColumn) {
    for (const AnswerSet& set : AnswerSets()) {
        SCOPED_TRACE(set.name);
        ResetState();
        Deck deck;
        const PresentationDocument& doc = deck.Build(set.answers, SlideLayout::Fit);
        const std::size_t n = set.answers.size();
        ASSERT_GT(doc.Slides.size(), n);
        const auto shown = ReadKey(doc, n);
        ExpectWhole(shown, set.answers, 936 - kInsets);
        for (std::size_t s = n; s < doc.Slides.size(); ++s) {
            const auto& shapes = doc.Slides[s].Shapes;
            EXPECT_FALSE(shapes.empty()) << "empty key slide " << s + 1;
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                const SlideShape& a = shapes[i];
                EXPECT_TRUE(a.Left >= 0 && a.Top >= 0 && a.Left + a.Width <= 960 && a.Top + a.Height <= 540) << a.Text;
                EXPECT_FALSE(a.WordWrap) << a.Text;
                EXPECT_GE(a.FontSize, 12) << a.Text;
                if (s > n || i > 0) {
                    EXPECT_EQ(a.FontSize, shapes.back().FontSize) << "one size for the whole key: " << a.Text;
                }
                EXPECT_LE(TextFit::EstimatedWidth(a.Text, a.FontSize) + kInsets, a.Width + 0.01) << a.Text;
                for (std::size_t j = i + 1; j < shapes.size(); ++j) {
                    const SlideShape& b = shapes[j];
                    EXPECT_FALSE(a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
                                 b.Top < a.Top + a.Height)
                        << a.Text << " overlaps " << b.Text;
                }
            }
        }
        for (const auto& lines : shown) {
            const SlideShape& head = *lines.front().box;
            for (std::size_t l = 1; l < lines.size(); ++l) {
                const SlideShape &above = *lines[l - 1].box, &box = *lines[l].box;
                if (lines[l].slide != lines[l - 1].slide || box.Top < above.Top) continue;  // on in the next column
                EXPECT_EQ(box.Top, above.Top + above.Height) << box.Text;
                if (lines[l].slide != lines.front().slide || box.Top < head.Top) continue;
                // Indented under the answer's text, inside the answer's column.
                EXPECT_GT(box.Left, head.Left) << box.Text;
                EXPECT_NEAR(box.Left + box.Width, head.Left + head.Width, 0.01) << box.Text;
            }
        }
    }
}
