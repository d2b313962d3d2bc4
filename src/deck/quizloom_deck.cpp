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
#include "platform/AsciiCase.h"
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/QuizloomConfig.h"
#include "deck/pptx/PptxApplication.h"
#include "deck/pptx/PptxWriter.h"
#include "deck/pptx/PresentationFile.h"
#include "deck/PdfHandout.h"
#include "platform/qt/CommandLine.h"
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
    "                     [--quiet]\n"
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
    "  --output FILE      the presentation to write; required unless --pdf is given. .pptx is\n"
    "                     added to a name without it; a name of another file type (.txt) is\n"
    "                     refused. An existing file is never replaced without --force; the\n"
    "                     question store, its journal files and the picture folder are never\n"
    "                     written over, even with --force (each draw written is recorded in the\n"
    "                     bank's history of decks, once, whether it gave a deck, a sheet or both)\n"
    "  --force            replace existing files: every presentation and test sheet of the run\n"
    "  --notes            put each question's answer and topic in its slide's speaker notes\n"
    "  --layout NAME      classic (default): number, caption and picture at the top left, the\n"
    "                     picture at its own size; fit: the picture fills the slide below a\n"
    "                     larger number and caption, the answer key in columns\n"
    "  --pdf FILE         also (or, without --output, only) write a printable test sheet of the\n"
    "                     same draw: the questions numbered as on the slides, then the answer key\n"
    "                     unless --no-key; .pdf is added to a name without it, a name of another\n"
    "                     file type is refused; an existing file is replaced only with --force\n"
    "  --quiet            no progress lines (on a terminal each deck and sheet shows how far it\n"
    "                     has got; never when the error stream is not a terminal)\n"
    "  --help             this text\n"
    "  --version          the program's version\n"
    "\n"
    "A value follows its option as the next argument or after \"=\": --count 10 or --count=10.\n"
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
    bool quiet = false;
};

// Thrown for a command line that cannot be used as given. It is a type of its own so that main can
// answer with a hint at --help and exit status 2.
class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Thrown when the arguments are well formed but the decks cannot be made from them. main catches
// it as a std::exception and ends with status 1.
class BuildError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Converts the whole text or throws: "12" gives 12, while "12x" stops at the x and is refused. A
// sign is accepted, so the callers check the range themselves.
long long Number(const std::string& option, const std::string& text) {
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an ERANGE left
    // by an earlier call would refuse a good number.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // An empty text needs its own test: nothing is converted, yet end already points at the
    // terminating zero and would pass as a complete number.
    if (text.empty() || *end != '\0' || errno == ERANGE) throw UsageError(option + " needs a whole number, not \"" + text + "\"");
    return v;
}

// An output's name as it is written: ending in the extension it needs. A name without one (or
// whose last dot does not start a file type, as in "Unit 3.2") gets it added; a name ending in
// another file type (.txt, the other output's) is refused: most likely a slip, and a deck under
// another type's name would open in the wrong program. A folder's name is left as it is, for the
// output check to say so.
std::string WithExtension(const std::string& option, const std::string& name, const std::string& extension,
                          const std::string& what) {
    if (name.empty() || name.back() == '/') return name;
    std::error_code ec;
    if (fs::is_directory(fs::path(name), ec)) return name;
    const std::string given = AsciiCase::Lower(fs::path(name).extension().string());
    if (given == extension) return name;
    const bool fileType = given.size() >= 2 && given.size() <= 5 &&
                          std::all_of(given.begin() + 1, given.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (fileType)
        throw UsageError(option + " " + name + ": " + what + " is a " + extension + " file; give a name ending in " + extension +
                         ", or none");
    return given == "." ? name + extension.substr(1) : name + extension;
}

// The tool's options; --help, -h and --version come with every tool.
const std::vector<CommandLine::Option> kOptions = {
    {"assessment", true}, {"topic", true}, {"count", true},  {"no-topic"},        {"no-key"},
    {"versions", true},   {"seed", true},  {"home", true},   {"output", true},     {"force"},
    {"pdf", true},        {"notes"},       {"layout", true}, {"prefer-unused", true}, {"quiet"},
};

// An option given more than once counts as given last; every value is checked.
Arguments Parse(const CommandLine::Arguments& given) {
    if (!given.Error().empty()) throw UsageError(given.Error());
    if (!given.Positional().empty()) throw UsageError(CommandLine::UnexpectedArgument(given.Positional().front()));
    Arguments a;
    a.assessment = given.Last("assessment").value_or("");
    a.topics = given.Values("topic");
    for (const std::string& v : given.Values("count")) a.count = Number("--count", v);
    a.includeTopic = !given.Has("no-topic");
    a.includeKey = !given.Has("no-key");
    for (const std::string& v : given.Values("versions")) a.versions = Number("--versions", v);
    for (const std::string& v : given.Values("seed")) a.seed = static_cast<unsigned long long>(Number("--seed", v)), a.seeded = true;
    a.home = given.Last("home").value_or("");
    a.output = given.Last("output").value_or("");
    a.force = given.Has("force");
    a.pdf = given.Last("pdf").value_or("");
    a.notes = given.Has("notes");
    a.quiet = given.Has("quiet");
    for (const std::string& name : given.Values("layout")) {
        if (name == "classic") a.layout = DeckBuilder::SlideLayout::Classic;
        else if (name == "fit") a.layout = DeckBuilder::SlideLayout::Fit;
        else throw UsageError("--layout is classic or fit, not \"" + name + "\"");
    }
    for (const std::string& v : given.Values("prefer-unused")) a.preferUnused = Number("--prefer-unused", v);
    if (a.assessment.empty()) throw UsageError("--assessment is required");
    if (a.output.empty() && a.pdf.empty()) throw UsageError("--output is required (or --pdf)");
    if (a.count != -1 && a.count < 1) throw UsageError("--count must be at least 1");
    if (a.versions < 1 || a.versions > 1000) throw UsageError("--versions must be between 1 and 1000");
    if (a.preferUnused < 0 || a.preferUnused > 1000) throw UsageError("--prefer-unused must be between 0 and 1000");
    return a;
}

void ChooseAssessment(const std::string& name) {
    ShowMessages(LoadAssessments());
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
    ShowMessages(LoadCurrentAssessment());
}

// The topic choice of the create window: the named topics on (all of them without names).
std::vector<DeckDraw::TopicEntry> TopicChoice(const std::vector<std::string>& names) {
    // One entry is made for every topic, switched on or off, not just for the named ones. Two
    // topics sharing a given name are both switched on.
    std::vector<DeckDraw::TopicEntry> entries;
    std::set<std::string> found;
    for (const auto& t : TopicList) {
        const bool named = std::find(names.begin(), names.end(), t.Topic) != names.end();
        if (named) found.insert(t.Topic);
        entries.push_back({t.TopicID, names.empty() || named});
    }
    for (const auto& n : names) {
        // A name that matched nothing is an error rather than ignored, because a misspelt topic
        // would otherwise quietly narrow the draw.
        if (found.count(n)) continue;
        std::string known;
        for (const auto& t : TopicList) known += "\n  " + t.Topic;
        throw BuildError("the assessment has no topic named \"" + n + "\"; its topics are:" + (known.empty() ? " none" : known));
    }
    return entries;
}

// How many different ordered draws of `count` from `eligible` exist, capped at `cap`.
long long DistinctDraws(long long eligible, long long count, long long cap) {
    // Multiplies eligible * (eligible - 1) * ... for count factors and stops once the cap is
    // reached, so the product cannot run away. With 5 eligible, a count of 2 and a cap of 10 it
    // goes 1, 5, 20; the result can thus exceed the cap, and callers may only compare it with the
    // cap.
    long long n = 1;
    for (long long i = 0; i < count && n < cap; ++i) n *= (eligible - i);
    return n;
}

// A single version keeps the given name. Otherwise the number goes between stem and extension:
// version 2 of 3 for out/quiz.pptx is out/quiz-2.pptx. The checks and the writing both use this
// function, so they agree on the names.
fs::path VersionPath(const fs::path& output, long long version, long long versions) {
    if (versions == 1) return output;
    fs::path p = output;
    p.replace_filename(output.stem().string() + "-" + std::to_string(version) + output.extension().string());
    return p;
}

// Refuses an output that would land on the question store, its journals or the picture folder
// (whatever force says), a folder (said as one, with or without force), and an existing file
// unless force is given.
void CheckOutput(const fs::path& output, bool force) {
    if (const std::string refusal = Paths::OutputRefusal(output, true); !refusal.empty()) throw BuildError(refusal);
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(output, ec))) throw BuildError(output.string() + " is a folder; it is not replaced");
    if (const std::string refusal = Paths::OutputRefusal(output, force); !refusal.empty()) throw BuildError(refusal);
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

std::vector<std::int32_t> DrawnKeys(const OneBasedList<QuestionRec>& draw) {
    std::vector<std::int32_t> keys;
    for (const auto& q : draw)
        if (q.Selected) keys.push_back(q.SOLIndex);
    return keys;
}

fs::path FolderOf(const fs::path& file) {
    std::error_code ec;
    const fs::path folder = fs::absolute(file, ec).parent_path();
    return fs::weakly_canonical(folder, ec);
}

// The program folder (--home, or the one the program itself would use) and its store, or the
// shared bank its settings (or QUIZLOOM_STORE) name.
void OpenStore(const std::string& home) {
    Paths::SetProgramFolder(home.empty() ? ResolveProgramFolder().folder : fs::path(home));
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
}

// Every file the run writes, by version (empty lists for an output not asked for).
struct Outputs {
    std::vector<fs::path> decks, sheets;
};

// The names of every output of the run, with their extensions, checked before any work: decks
// and sheets alike. The store and its pictures are refused under the very names given, before
// an extension makes another name of them.
Outputs PlanOutputs(Arguments& a) {
    for (const std::string* given : {&a.output, &a.pdf})
        if (!given->empty())
            if (const std::string refusal = Paths::OutputRefusal(*given, true); !refusal.empty()) throw BuildError(refusal);
    a.output = WithExtension("--output", a.output, ".pptx", "a presentation");
    a.pdf = WithExtension("--pdf", a.pdf, ".pdf", "a test sheet");
    Outputs outputs;
    for (long long v = 1; v <= a.versions; ++v) {
        if (!a.output.empty()) outputs.decks.push_back(VersionPath(a.output, v, a.versions));
        if (!a.pdf.empty()) outputs.sheets.push_back(VersionPath(a.pdf, v, a.versions));
    }
    for (const auto* files : {&outputs.decks, &outputs.sheets})
        for (const fs::path& output : *files) CheckOutput(output, a.force);
    if (!outputs.decks.empty() && !outputs.sheets.empty())
        for (std::size_t v = 0; v < outputs.decks.size(); ++v) {
            std::error_code ec;
            if (fs::weakly_canonical(fs::absolute(outputs.decks[v]), ec) ==
                fs::weakly_canonical(fs::absolute(outputs.sheets[v]), ec))
                throw BuildError(outputs.decks[v].string() + " cannot be both the presentation and the test sheet");
        }
    return outputs;
}

// How many questions are eligible, and how many each draw takes.
struct DrawSize {
    std::int32_t eligible = 0;
    long long count = 0;
};

// Marks the chosen assessment's eligible questions and says how many each draw takes, refusing a
// count or a number of versions the eligible questions cannot give.
DrawSize EligibleDrawSize(const Arguments& a) {
    DeckDraw::MarkEligibleQuestions(TopicChoice(a.topics), SubtopicList, QuestionList);
    std::int32_t eligible = 0;
    for (const auto& q : QuestionList) eligible += q.Selected ? 1 : 0;
    if (eligible == 0) throw BuildError("no question is eligible under this choice of topics");
    const long long count = a.count == -1 ? eligible : a.count;
    if (count > eligible)
        throw BuildError("--count " + std::to_string(count) + " is more than the " + std::to_string(eligible) +
                         " eligible questions");
    if (DistinctDraws(eligible, count, a.versions) < a.versions)
        throw BuildError("only " + std::to_string(DistinctDraws(eligible, count, a.versions)) +
                         " different draws are possible, fewer than --versions " + std::to_string(a.versions));
    return {eligible, count};
}

// This run writes in these folders from now on; what killed runs left there on the way to these
// very outputs goes first (never what a run still at work is writing).
std::vector<std::unique_ptr<SafeFile::WriterMark>> MarkOutputFolders(const Outputs& outputs) {
    std::map<fs::path, std::vector<std::string>> outputsByFolder;
    for (const auto* files : {&outputs.decks, &outputs.sheets})
        for (const fs::path& output : *files) outputsByFolder[FolderOf(output)].push_back(output.filename().string());
    std::vector<std::unique_ptr<SafeFile::WriterMark>> marks;
    for (const auto& [folder, names] : outputsByFolder) marks.push_back(std::make_unique<SafeFile::WriterMark>(folder, names));
    return marks;
}

// A draw of count questions that none of the earlier versions had. The preference narrows which
// draws can come; after many repeats the plain draw, which can give every draw, makes sure the
// versions still differ.
void DrawAnother(OneBasedList<QuestionRec>& draw, const DrawSize& size, std::set<std::vector<std::int32_t>>& drawn,
                 long long preferUnused) {
    long long tries = 0;
    do {
        DeckDraw::FormDraw(QuestionList, draw);
        DeckDraw::ShuffleForAssessment(draw, size.eligible, CurrentAssessmentNum,
                                       tries < 1000 ? static_cast<int>(preferUnused) : 0);
        DeckDraw::ChooseFirst(draw, static_cast<std::int32_t>(size.count));
        ++tries;
    } while (!drawn.insert(DrawnKeys(draw)).second);
}

// The sheet of the draw, checked and written into its temporary file, a piece at a time (after the
// deck, whose build lets go of the pictures a server's bank lent it): a picture it cannot use
// stops the run before anything is in place.
void WriteSheet(const Arguments& a, const DeckDraw::Deck& chosen, const fs::path& sheetPath,
                std::optional<SafeFile::Staged>& staged) {
    PdfHandout::Options options;
    options.IncludeKey = a.includeKey;
    options.Title = a.assessment;
    const auto madeBecause = [](const PdfHandout::HandoutError& e) {
        if (e.MissingPicture) return BuildError(std::string(PdfHandout::kMissingPictureMessage) + " (" + e.what() + ")");
        return BuildError(e.what());
    };
    TerminalProgress progress("Making the test sheet", a.quiet);
    std::optional<PdfHandout::Sheet> sheet;
    try {
        sheet.emplace(PdfHandout::ChosenQuestions(chosen, a.includeTopic), options, &progress);
    } catch (const PdfHandout::HandoutError& e) {
        throw madeBecause(e);
    }
    try {
        staged.emplace(sheetPath);
        sheet->Write([&staged](std::string_view piece) { staged->Write(piece); }, &progress);
    } catch (const PdfHandout::HandoutError& e) {
        throw madeBecause(e);
    } catch (const std::exception& e) {
        throw BuildError(CannotSave("The test sheet", sheetPath, e));
    }
}

// Builds the draw's deck into deck's temporary file with the create window's slide builder.
// False when the builder stopped, said as the window says it (a missing picture: a deck cut short
// is no deck to hand out).
bool BuildDeck(const Arguments& a, const DeckDraw::Deck& chosen, DeckTemp& deck, const fs::path& target) {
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
    TerminalProgress progress("Building the presentation", a.quiet);
    const UserMessages failures = DeckBuilder::CreatePresentation(chosen, options, &progress);
    progress.Finish();
    DeckBuilder::SetApplicationFactory(nullptr);
    ShowMessages(failures);
    if (!failures.empty()) return false;
    try {
        deck.ThrowFailure();
    } catch (const std::exception& e) {
        throw BuildError(CannotSave("The presentation", target, e));
    }
    if (!deck.Written()) throw BuildError("The presentation could not be saved as " + target.string() + ".");
    return true;
}

// One version: its draw's deck and sheet written under temporary names first and put in place
// only when all of it is whole, so that a failure leaves every file that was there as it was.
// False when the deck builder stopped with a message of its own.
bool WriteVersion(const Arguments& a, const DeckDraw::Deck& chosen, const fs::path& target, const fs::path& sheetPath) {
    std::vector<PresentationFile::Finished> finished;
    DeckTemp deck(target);
    if (!target.empty()) {
        if (!BuildDeck(a, chosen, deck, target)) return false;
        finished.push_back({deck.Path(), target});
    }
    std::optional<SafeFile::Staged> sheet;
    if (!sheetPath.empty()) {
        WriteSheet(a, chosen, sheetPath, sheet);
        finished.push_back({sheet->TempPath(), sheetPath});
    }
    fs::path taken;
    try {
        taken = PresentationFile::PlaceTogether(finished, a.force);
    } catch (const PresentationFile::PlaceError& e) {
        throw BuildError(CannotSave(e.Target == target ? "The presentation" : "The test sheet", e.Target, e));
    }
    deck.Placed();
    if (!taken.empty()) throw BuildError(taken.string() + " already exists; use --force to replace it");
    // The draw produced its outputs: it is in the history once, whatever they are.
    DeckBuilder::RecordDraw(chosen);
    for (const auto& f : finished) std::cout << f.Target.string() << "\n";
    return true;
}

int Run(Arguments a, ConsoleDialogs& dialogs) {
    OpenStore(a.home);
    const Outputs outputs = PlanOutputs(a);
    ChooseAssessment(a.assessment);
    if (dialogs.Messages()) return 1;
    const DrawSize size = EligibleDrawSize(a);
    const auto marks = MarkOutputFolders(outputs);

    if (a.seeded) DeckDraw::Random().Seed(a.seed);
    else DeckDraw::Random().SeedFromClock();
    // The run's own draw, handed to the builders with the loaded catalogue's captions.
    OneBasedList<QuestionRec> draw;
    const DeckDraw::Deck chosen{draw, TopicCaption, CurrentAssessmentNum, a.assessment};
    std::set<std::vector<std::int32_t>> drawn;
    for (std::size_t v = 0; v < static_cast<std::size_t>(a.versions); ++v) {
        DrawAnother(draw, size, drawn, a.preferUnused);
        const fs::path target = outputs.decks.empty() ? fs::path() : outputs.decks[v];
        const fs::path sheet = outputs.sheets.empty() ? fs::path() : outputs.sheets[v];
        if (!WriteVersion(a, chosen, target, sheet)) return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    // Read before any application is made: --help and --version need none, and --pdf decides
    // which one the run needs.
    const CommandLine::Arguments given(std::vector<std::string>(argv + 1, argv + argc), kOptions);
    if (given.Help()) {
        std::cout << kHelp;
        return 0;
    }
    if (given.Version()) {
        std::cout << "quizloom-deck " QUIZLOOM_VERSION "\n";
        return 0;
    }
    // The test sheet is drawn with fonts, which takes a GUI application; the command never shows
    // a window, so it needs no display.
    const bool drawing = given.Has("pdf");
    if (drawing && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    if (drawing) application = std::make_unique<QGuiApplication>(argc, argv);
    else application = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName("Quizloom");
    QCoreApplication::setOrganizationName("Quizloom");
    ConsoleDialogs dialogs("quizloom-deck");
    int rc = 0;
    try {
        rc = Run(Parse(given), dialogs);
    } catch (const UsageError& e) {
        rc = CommandLine::WrongArguments("quizloom-deck", e.what());
    } catch (const std::exception& e) {
        std::cerr << "quizloom-deck: " << e.what() << "\n";
        rc = 1;
    }
    DeckBuilder::SetApplicationFactory(nullptr);
    DeckBuilder::PowerPointApp.reset();
    CloseStore();
    return rc;
}
