// quizloom-deck: builds question decks from the command line with the same drawing and slide
// builder as the create window, for scripting and for several versions of one quiz.
#include <QCoreApplication>
#include <QGuiApplication>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "deck/DeckBuilder.h"
#include "deck/DeckDraw.h"
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "deck/pptx/PptxApplication.h"
#include "deck/pptx/PptxWriter.h"
#include "deck/pptx/PresentationFile.h"
#include "deck/PdfHandout.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "platform/SafeFile.h"
#include "store/StoreAddress.h"
#include "store/StoreConnection.h"
#include "store/modMain.h"

namespace fs = std::filesystem;
using namespace modMain;

namespace {
const char* const kHelp =
    "Usage: quizloom-deck --assessment NAME [--topic NAME]... [--count N] [--no-topic] [--no-key]\n"
    "                     [--versions K] [--seed S] [--prefer-unused N] [--home DIR] [--force]\n"
    "                     --output FILE.pptx [--notes] [--layout classic|fit] [--pdf FILE.pdf]\n"
    "\n"
    "Draws questions of one assessment of the Quizloom question bank at random and writes them as a\n"
    "presentation: one slide per question with its number, its topic and its picture, then the\n"
    "answer key.\n"
    "\n"
    "  --assessment NAME  the assessment (question library) to draw from; required\n"
    "  --topic NAME       draw only from this topic; repeat for several (default: every topic)\n"
    "  --count N          number of questions (default: every eligible question)\n"
    "  --no-topic         leave the topic caption off the slides\n"
    "  --no-key           leave the answer-key slides off\n"
    "  --versions K       write K presentations whose draws differ, FILE-1.pptx .. FILE-K.pptx\n"
    "  --seed S           seed of the random draw, for a reproducible deck (default: the clock)\n"
    "  --prefer-unused N  draw first from the questions that were in none of the assessment's\n"
    "                     last N decks, then from the others (default 0: every eligible\n"
    "                     question alike)\n"
    "  --home DIR         the program folder holding Quizloom.mdb and Files (default: as the\n"
    "                     program chooses it, QUIZLOOM_HOME first); a shared bank named by its\n"
    "                     Quizloom.ini or by QUIZLOOM_STORE is used as the program uses it\n"
    "  --output FILE      the presentation to write; required unless --pdf is given. An\n"
    "                     existing file is never replaced without --force; the question store,\n"
    "                     its journal files and the picture folder are never written over, even\n"
    "                     with --force (each draw written is recorded in the bank's history of\n"
    "                     decks, once, whether it gave a deck, a sheet or both)\n"
    "  --force            replace existing files: every presentation and test sheet of the run\n"
    "  --notes            put each question's answer and topic in its slide's speaker notes\n"
    "  --layout NAME      classic (default): number, caption and picture at the top left, the\n"
    "                     picture at its own size; fit: the picture fills the slide below a\n"
    "                     larger number and caption, the answer key in columns\n"
    "  --pdf FILE         also (or, without --output, only) write a printable test sheet of the\n"
    "                     same draw: the questions numbered as on the slides, then the answer key\n"
    "                     unless --no-key; an existing file is replaced only with --force\n"
    "  --help             this text\n"
    "\n"
    "Exit status: 0 done, 1 the deck could not be built, 2 wrong arguments.\n";

struct Arguments {
    std::string assessment;
    std::vector<std::string> topics;
    long long count = -1;
    bool includeTopic = true, includeKey = true;
    long long versions = 1;
    bool seeded = false;
    unsigned long long seed = 0;
    std::string home, output;
    bool force = false;
    std::string pdf;
    bool notes = false;
    DeckBuilder::SlideLayout layout = DeckBuilder::SlideLayout::Classic;
    long long preferUnused = 0;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
class BuildError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

long long Number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) throw UsageError(option + " needs a whole number, not \"" + text + "\"");
    return v;
}

Arguments Parse(const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--assessment") a.assessment = value();
        else if (arg == "--topic") a.topics.push_back(value());
        else if (arg == "--count") a.count = Number(arg, value());
        else if (arg == "--no-topic") a.includeTopic = false;
        else if (arg == "--no-key") a.includeKey = false;
        else if (arg == "--versions") a.versions = Number(arg, value());
        else if (arg == "--seed") a.seed = static_cast<unsigned long long>(Number(arg, value())), a.seeded = true;
        else if (arg == "--home") a.home = value();
        else if (arg == "--output") a.output = value();
        else if (arg == "--force") a.force = true;
        else if (arg == "--pdf") a.pdf = value();
        else if (arg == "--notes") a.notes = true;
        else if (arg == "--layout") {
            const std::string name = value();
            if (name == "classic") a.layout = DeckBuilder::SlideLayout::Classic;
            else if (name == "fit") a.layout = DeckBuilder::SlideLayout::Fit;
            else throw UsageError("--layout is classic or fit, not \"" + name + "\"");
        }
        else if (arg == "--prefer-unused") a.preferUnused = Number(arg, value());
        else throw UsageError("unknown argument \"" + arg + "\"");
    }
    if (a.assessment.empty()) throw UsageError("--assessment is required");
    if (a.output.empty() && a.pdf.empty()) throw UsageError("--output is required (or --pdf)");
    if (a.count != -1 && a.count < 1) throw UsageError("--count must be at least 1");
    if (a.versions < 1 || a.versions > 1000) throw UsageError("--versions must be between 1 and 1000");
    if (a.preferUnused < 0 || a.preferUnused > 1000) throw UsageError("--prefer-unused must be between 0 and 1000");
    return a;
}

void ChooseAssessment(const std::string& name) {
    LoadAssessments();
    std::vector<std::int32_t> matches;
    for (const auto& rec : AssessmentList)
        if (rec.AssessmentName == name) matches.push_back(rec.AssessmentNum);
    if (matches.empty()) {
        std::string known;
        for (const auto& rec : AssessmentList) known += "\n  " + rec.AssessmentName;
        throw BuildError("no assessment is named \"" + name + "\"; the assessments are:" + (known.empty() ? " none" : known));
    }
    if (matches.size() > 1) throw BuildError(std::to_string(matches.size()) + " assessments are named \"" + name + "\"");
    CurrentAssessmentNum = matches.front();
    LoadCurrentAssessment();
}

// The topic choice of the create window: the named topics on (all of them without names).
std::vector<DeckDraw::TopicEntry> TopicChoice(const std::vector<std::string>& names) {
    std::vector<DeckDraw::TopicEntry> entries;
    std::set<std::string> found;
    for (const auto& t : TopicList) {
        const bool named = std::find(names.begin(), names.end(), t.Topic) != names.end();
        if (named) found.insert(t.Topic);
        entries.push_back({t.TopicID, names.empty() || named});
    }
    for (const auto& n : names) {
        if (found.count(n)) continue;
        std::string known;
        for (const auto& t : TopicList) known += "\n  " + t.Topic;
        throw BuildError("the assessment has no topic named \"" + n + "\"; its topics are:" + (known.empty() ? " none" : known));
    }
    return entries;
}

// How many different ordered draws of `count` from `eligible` exist, capped at `cap`.
long long DistinctDraws(long long eligible, long long count, long long cap) {
    long long n = 1;
    for (long long i = 0; i < count && n < cap; ++i) n *= (eligible - i);
    return n;
}

fs::path VersionPath(const fs::path& output, long long version, long long versions) {
    if (versions == 1) return output;
    fs::path p = output;
    p.replace_filename(output.stem().string() + "-" + std::to_string(version) + output.extension().string());
    return p;
}

// Refuses an output that would land on the question store, its journals or the picture folder
// (whatever force says), a folder, and an existing file unless force is given.
void CheckOutput(const fs::path& output, bool force) {
    if (const std::string refusal = Paths::OutputRefusal(output, force); !refusal.empty()) throw BuildError(refusal);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(output, ec))) throw BuildError(output.string() + " is a folder; it is not replaced");
}

// Why an output could not be saved, naming the file asked for (never the temporary one).
std::string CannotSave(const std::string& what, const fs::path& target, const std::exception& error) {
    const std::string head = what + " could not be saved as " + target.string() + ".";
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return head + " " + (SafeFile::IsWriteError(system->code()) ? std::string(SafeFile::kCannotWriteReason)
                                                                    : system->code().message());
    return head + " " + error.what();
}

// The deck's temporary file beside its target: written by the package writer, removed unless it
// was put in place.
class DeckTemp {
public:
    explicit DeckTemp(fs::path target) : target_(std::move(target)) {}
    ~DeckTemp() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    DeckTemp(const DeckTemp&) = delete;
    DeckTemp& operator=(const DeckTemp&) = delete;

    // Never throws: a failure is kept for the caller, who says it naming the target.
    void Write(const PresentationDocument& document) {
        try {
            path_ = SafeFile::ReserveTempBeside(target_);
            ::unlink(path_.c_str());  // the package writer makes it itself, exclusively
            Pptx::WritePackageFile(document, path_.string());
            written_ = true;
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
    // Rethrows what went wrong while writing.
    void ThrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }
    bool Written() const { return written_; }
    const fs::path& Path() const { return path_; }
    void Placed() { path_.clear(); }

private:
    fs::path target_, path_;
    bool written_ = false;
    std::exception_ptr failure_;
};

std::vector<std::int32_t> DrawnKeys() {
    std::vector<std::int32_t> keys;
    for (const auto& q : DeckQuestionList)
        if (q.Selected) keys.push_back(q.SOLIndex);
    return keys;
}

fs::path FolderOf(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = fs::absolute(file, ec).parent_path();
    return fs::weakly_canonical(folder, ec);
}

int Run(const Arguments& a, ConsoleDialogs& dialogs) {
    Paths::SetProgramFolder(a.home.empty() ? ResolveProgramFolder().folder : fs::path(a.home));
    // The program folder's store, or the shared bank its settings (or QUIZLOOM_STORE) name.
    std::string address;
    try {
        address = StoreAddress::Configured();
        OpenStoreAt(address);
    } catch (const std::exception& e) {
        // The address as configured, even when it was refused, and never with a password.
        throw BuildError("the question store " +
                         StoreAddress::Masked(address.empty() ? StoreAddress::ConfiguredAsWritten() : address) +
                         " cannot be opened: " + e.what());
    }
    // Every output of the run, checked before any work: decks and sheets alike.
    std::vector<fs::path> decks, sheets;
    for (long long v = 1; v <= a.versions; ++v) {
        if (!a.output.empty()) decks.push_back(VersionPath(a.output, v, a.versions));
        if (!a.pdf.empty()) sheets.push_back(VersionPath(a.pdf, v, a.versions));
    }
    for (const auto* outputs : {&decks, &sheets})
        for (const fs::path& output : *outputs) CheckOutput(output, a.force);
    if (!decks.empty() && !sheets.empty())
        for (std::size_t v = 0; v < decks.size(); ++v) {
            std::error_code ec;
            if (fs::weakly_canonical(fs::absolute(decks[v]), ec) == fs::weakly_canonical(fs::absolute(sheets[v]), ec))
                throw BuildError(decks[v].string() + " cannot be both the presentation and the test sheet");
        }
    ChooseAssessment(a.assessment);
    if (dialogs.Messages()) return 1;
    DeckDraw::MarkEligibleQuestions(TopicChoice(a.topics));
    SelectedQuestionCount = 0;
    for (const auto& q : QuestionList) SelectedQuestionCount += q.Selected ? 1 : 0;
    if (SelectedQuestionCount == 0) throw BuildError("no question is eligible under this choice of topics");
    const long long count = a.count == -1 ? SelectedQuestionCount : a.count;
    if (count > SelectedQuestionCount)
        throw BuildError("--count " + std::to_string(count) + " is more than the " + std::to_string(SelectedQuestionCount) +
                         " eligible questions");
    if (DistinctDraws(SelectedQuestionCount, count, a.versions) < a.versions)
        throw BuildError("only " + std::to_string(DistinctDraws(SelectedQuestionCount, count, a.versions)) +
                         " different draws are possible, fewer than --versions " + std::to_string(a.versions));

    // This run writes in these folders from now on; what killed runs left there on the way to
    // these very outputs goes first (never what a run still at work is writing).
    std::map<fs::path, std::vector<std::string>> outputsByFolder;
    for (const auto* outputs : {&decks, &sheets})
        for (const fs::path& output : *outputs) outputsByFolder[FolderOf(output)].push_back(output.filename().string());
    std::vector<std::unique_ptr<SafeFile::WriterMark>> marks;
    for (const auto& [folder, names] : outputsByFolder) marks.push_back(std::make_unique<SafeFile::WriterMark>(folder, names));

    if (a.seeded) DeckDraw::Random().Seed(a.seed);
    else DeckDraw::Random().SeedFromClock();
    std::set<std::vector<std::int32_t>> drawn;
    for (long long v = 1; v <= a.versions; ++v) {
        // The preference narrows which draws can come; after many repeats the plain draw, which
        // can give every draw, makes sure the versions still differ.
        long long tries = 0;
        do {
            DeckDraw::FormDraw();
            DeckDraw::ShuffleForAssessment(CurrentAssessmentNum, tries < 1000 ? static_cast<int>(a.preferUnused) : 0);
            DeckDraw::ChooseFirst(static_cast<std::int32_t>(count));
            ++tries;
        } while (!drawn.insert(DrawnKeys()).second);
        // Everything is written under temporary names first and put in place only when all of
        // it is whole: a failure leaves every file that was there as it was.
        std::vector<PresentationFile::Finished> finished;
        const fs::path target = a.output.empty() ? fs::path() : decks[static_cast<std::size_t>(v - 1)];
        const fs::path sheetPath = a.pdf.empty() ? fs::path() : sheets[static_cast<std::size_t>(v - 1)];
        // The sheet of this very draw, checked and written before the deck is built (a picture it
        // cannot use stops the run before anything is in place, and the deck's build does not
        // keep the pictures a server's bank lent the sheet).
        std::optional<SafeFile::Staged> sheet;
        if (!sheetPath.empty()) {
            PdfHandout::Options options;
            options.IncludeKey = a.includeKey;
            options.Title = a.assessment;
            const auto madeBecause = [](const PdfHandout::HandoutError& e) {
                if (e.MissingPicture) return BuildError(std::string(PdfHandout::kMissingPictureMessage) + " (" + e.what() + ")");
                return BuildError(e.what());
            };
            std::optional<PdfHandout::Sheet> drawn;
            try {
                drawn.emplace(PdfHandout::ChosenQuestions(a.includeTopic), options);
            } catch (const PdfHandout::HandoutError& e) {
                throw madeBecause(e);
            }
            try {
                sheet.emplace(sheetPath);
                drawn->Write([&sheet](std::string_view piece) { sheet->Write(piece); });
            } catch (const PdfHandout::HandoutError& e) {
                throw madeBecause(e);
            } catch (const std::exception& e) {
                throw BuildError(CannotSave("The test sheet", sheetPath, e));
            }
        }
        DeckTemp deck(target);
        if (!target.empty()) {
            const std::string title = a.assessment;
            DeckBuilder::SetApplicationFactory([&deck, title] {
                return std::make_shared<PptxApplication>([&deck, title](const PresentationDocument& doc) {
                    PresentationDocument titled = doc;
                    titled.Title = title;
                    deck.Write(titled);
                });
            });
            DeckBuilder::DeckOptions options{a.includeTopic, a.includeKey};
            options.AnswersInNotes = a.notes;
            options.Layout = a.layout;
            const int shown = dialogs.Messages();
            const bool built = DeckBuilder::CreatePresentation(options);
            DeckBuilder::SetApplicationFactory(nullptr);
            // A deck cut short by a missing picture is no deck to hand out (its message is out).
            if (!built || dialogs.Messages() != shown) return 1;
            try {
                deck.ThrowFailure();
            } catch (const std::exception& e) {
                throw BuildError(CannotSave("The presentation", target, e));
            }
            if (!deck.Written()) throw BuildError("The presentation could not be saved as " + target.string() + ".");
            finished.push_back({deck.Path(), target});
        }
        if (sheet) finished.push_back({sheet->TempPath(), sheetPath});
        fs::path taken;
        try {
            taken = PresentationFile::PlaceTogether(finished, a.force);
        } catch (const PresentationFile::PlaceError& e) {
            throw BuildError(CannotSave(e.Target == target ? "The presentation" : "The test sheet", e.Target, e));
        }
        deck.Placed();
        if (!taken.empty()) throw BuildError(taken.string() + " already exists; use --force to replace it");
        // The draw produced its outputs: it is in the history once, whatever they are.
        DeckBuilder::RecordDraw();
        for (const auto& f : finished) std::cout << f.Target.string() << "\n";
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> given(argv + 1, argv + argc);
    // The test sheet is drawn with fonts, which takes a GUI application; the command never shows
    // a window, so it needs no display.
    const bool drawing = std::find(given.begin(), given.end(), "--pdf") != given.end();
    if (drawing && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    if (drawing) application = std::make_unique<QGuiApplication>(argc, argv);
    else application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("Quizloom");
    QCoreApplication::setOrganizationName("Quizloom");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end() || std::find(args.begin(), args.end(), "-h") != args.end()) {
        std::cout << kHelp;
        return 0;
    }
    ConsoleDialogs dialogs("quizloom-deck");
    int rc = 0;
    try {
        rc = Run(Parse(args), dialogs);
    } catch (const UsageError& e) {
        std::cerr << "quizloom-deck: " << e.what() << "\nTry quizloom-deck --help.\n";
        rc = 2;
    } catch (const std::exception& e) {
        std::cerr << "quizloom-deck: " << e.what() << "\n";
        rc = 1;
    }
    DeckBuilder::SetApplicationFactory(nullptr);
    DeckBuilder::PowerPointApp.reset();
    CloseStore();
    return rc;
}
