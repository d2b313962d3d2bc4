// quizloom-bank: sets up, copies, imports into, exports from and checks a Quizloom question bank,
// for the person who runs the bank and for scripts.
#include <QCoreApplication>
#include <QGuiApplication>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bank/BankCommands.h"
#include "platform/Blanks.h"
#include "platform/ConsoleDialogs.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/QuizloomConfig.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "store/StoreConnection.h"
#include "store/StorePassword.h"

namespace fs = std::filesystem;
using Bank::Failure;
using Bank::Place;
using Bank::UsageError;

namespace {

const char* const kHelp =
    "Usage: quizloom-bank COMMAND [OPTIONS]\n"
    "\n"
    "Sets up and looks after a Quizloom question bank: a program folder (Quizloom.mdb with its\n"
    "pictures in Files/) or a shared bank on a PostgreSQL server.\n"
    "\n"
    "Commands:\n"
    "  init [--store PLACE]\n"
    "      Set up a new, empty bank. On a server: the tables, the Pictures table and the roles\n"
    "      quizloom_reader and quizloom_writer, in the schema the connection works in. In a\n"
    "      program folder: an empty Quizloom.mdb and Files/. A place that already holds a bank\n"
    "      is refused and left as it is.\n"
    "  copy --from PLACE --to PLACE\n"
    "      Copy a whole bank, every row with its key and every question's picture, into an\n"
    "      empty bank (made with init), in one transaction. A target that holds any assessment,\n"
    "      topic, subtopic, question or picture is refused: banks are never merged.\n"
    "  import ARCHIVE [--name NAME] [--format zip|moodle] [--store PLACE]\n"
    "      Import an exchange archive (.zip) as a new assessment called NAME (default: the\n"
    "      archive's own assessment name). A name already in use is refused. --format moodle\n"
    "      reads a Moodle XML question file instead; without --format, what the file holds\n"
    "      says which of the two it is.\n"
    "  export NAME ARCHIVE [--format zip|anki|moodle] [--store PLACE] [--force]\n"
    "      Export the available assessment called NAME into the exchange archive ARCHIVE. An\n"
    "      existing ARCHIVE is replaced only with --force. --format anki writes an Anki package\n"
    "      (.apkg) instead: a deck of the assessment, a subdeck per topic, a card per question.\n"
    "      --format moodle writes a Moodle XML question file: a category per subtopic, a short\n"
    "      answer question per question.\n"
    "  check [--store PLACE]\n"
    "      Check that every question the program shows has a picture that decodes, and a topic\n"
    "      and subtopic shown with it. Prints each problem on a line of its own.\n"
    "  backup --to FOLDER [--store PLACE]\n"
    "      Write a consistent copy of the bank, as it stood at one moment, while teachers keep\n"
    "      working: a new program folder (Quizloom.mdb and Files/) at FOLDER, which must not exist\n"
    "      or be empty. On a server every row and picture is read in one snapshot; a store file\n"
    "      is copied with SQLite's online backup, then its pictures. Restore it with copy --from\n"
    "      FOLDER into an empty bank.\n"
    "\n"
    "PLACE is a program folder, the path of a store file (its pictures in Files/ beside it), or\n"
    "a server's address as libpq reads it: a URL such as\n"
    "postgresql://db.school.example/quizloom?sslmode=verify-full (several hosts too), or the\n"
    "key=value form (host=db.school.example dbname=quizloom).\n"
    "Without --store: the configured bank (QUIZLOOM_STORE, else the address in Quizloom.ini of\n"
    "the program folder, else the program folder's store; the program folder is QUIZLOOM_HOME\n"
    "or chosen as the program chooses it).\n"
    "\n"
    "Passwords never go on the command line: the server's password comes from ~/.pgpass,\n"
    "PGPASSFILE or PGPASSWORD, or is asked for on the terminal when needed.\n"
    "\n"
    "  --quiet    no progress line (one is shown on a terminal while copy, backup, import or\n"
    "             export work; never when the error stream is not a terminal)\n"
    "  --help     this text\n"
    "  --version  the program's version\n"
    "\n"
    "Exit status: 0 done, 1 failed (the reason on the error stream; for check: problems were\n"
    "found), 2 wrong arguments.\n";

struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::optional<std::string> store, from, to, name, format;
    bool force = false;
    bool quiet = false;
};

// The values of --format, and whether import reads them too. Another program's file type is one
// more line here and its case in Bank::Export (and Bank::Import).
struct FormatName {
    const char* name;
    bool imports;
};
constexpr FormatName kFormats[] = {{"zip", true}, {"anki", false}, {"moodle", true}};

void CheckFormat(const std::string& value, const std::string& command) {
    std::string known;
    for (const FormatName& f : kFormats) {
        if (command == "import" && !f.imports) continue;
        if (value == f.name) return;
        known += std::string(known.empty() ? "" : " or ") + f.name;
    }
    throw UsageError("unknown format \"" + value + "\" for " + command + ": " + known);
}

Arguments Parse(const std::vector<std::string>& args) {
    Arguments a;
    if (args.empty()) throw UsageError("a command is needed: init, copy, import, export, check or backup");
    a.command = args[0];
    if (a.command != "init" && a.command != "copy" && a.command != "import" && a.command != "export" &&
        a.command != "check" && a.command != "backup")
        throw UsageError("unknown command \"" + a.command + "\"");
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        auto once = [&](std::optional<std::string>& slot) {
            if (slot) throw UsageError(arg + " is given twice");
            slot = value();
        };
        if (arg == "--store") once(a.store);
        else if (arg == "--from") once(a.from);
        else if (arg == "--to") once(a.to);
        else if (arg == "--name") once(a.name);
        else if (arg == "--format") once(a.format);
        else if (arg == "--force") a.force = true;
        else if (arg == "--quiet") a.quiet = true;
        else if (arg == "--") {
            for (++i; i < args.size(); ++i) a.positional.push_back(args[i]);
        } else if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option \"" + arg + "\"");
        else a.positional.push_back(arg);
    }
    auto allow = [&](bool store, bool fromTo, bool name, bool force, std::size_t positional, const char* shape) {
        if ((!store && a.store) || (!fromTo && (a.from || a.to)) || (!name && a.name) || (!force && a.force) ||
            a.positional.size() != positional)
            throw UsageError(std::string("usage: quizloom-bank ") + shape);
    };
    if (a.command == "init") allow(true, false, false, false, 0, "init [--store PLACE]");
    else if (a.command == "copy") {
        allow(false, true, false, false, 0, "copy --from PLACE --to PLACE");
        if (!a.from || !a.to) throw UsageError("copy needs --from PLACE and --to PLACE");
    } else if (a.command == "import")
        allow(true, false, true, false, 1, "import ARCHIVE [--name NAME] [--format zip|moodle] [--store PLACE]");
    else if (a.command == "export")
        allow(true, false, false, true, 2, "export NAME ARCHIVE [--format zip|anki|moodle] [--store PLACE] [--force]");
    else if (a.command == "backup") {
        if (a.from || !a.to || a.name || a.force || !a.positional.empty())
            throw UsageError("usage: quizloom-bank backup --to FOLDER [--store PLACE]");
    } else allow(true, false, false, false, 0, "check [--store PLACE]");
    if (a.format && a.command != "export" && a.command != "import")
        throw UsageError("--format belongs to export and import");
    if (a.format) CheckFormat(*a.format, a.command);
    if (a.name && Blanks::Only(*a.name)) throw UsageError("--name needs a name");
    for (const auto* place : {&a.store, &a.from, &a.to})
        if (*place && (*place)->empty()) throw UsageError("a place may not be empty");
    return a;
}

// The password of a server, typed on the terminal without echo; nothing when not at a terminal.
std::optional<std::string> AskOnTerminal(const std::string& address, int attempt) {
    if (!::isatty(STDIN_FILENO)) return std::nullopt;
    if (attempt > 1) std::fprintf(stderr, "The server did not accept that password.\n");
    std::fprintf(stderr, "Password for %s: ", address.c_str());
    std::fflush(stderr);
    termios old{};
    const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerm) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    if (haveTerm) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    if (!read) return std::nullopt;
    return password;
}

// The program folder as the program chooses it, made on first use only.
void UseDefaultProgramFolder() {
    static bool done = false;
    if (done) return;
    done = true;
    const ProgramFolderChoice choice = ResolveProgramFolder();
    Paths::SetProgramFolder(choice.folder);
    if (!choice.error.empty()) throw Failure(Bank::OneLine(choice.error));
}

Place PlaceOf(const std::optional<std::string>& given) {
    if (given) return Bank::ParsePlace(*given);
    UseDefaultProgramFolder();
    return Bank::ConfiguredPlace();
}

// The program's own store for the exchange engines: Paths on the bank's program folder (for a
// server, the configured one holds the working folders), the store open, Files/ ready.
void OpenForExchange(const Place& place) {
    if (place.server) UseDefaultProgramFolder();
    else Paths::SetProgramFolder(place.Folder());
    try {
        OpenStoreAt(place.server ? place.url : place.storeFile.string());
    } catch (const std::exception& e) {
        throw Failure("the bank at " + place.Describe() + " cannot be opened: " + Bank::OneLine(e.what()));
    }
    if (!place.server)
        if (const std::string problem = PreparePictureFolder(Paths::PictureFolder()); !problem.empty())
            throw Failure(problem);
}

int Run(const Arguments& a) {
    if (a.command == "init") {
        Bank::Init(PlaceOf(a.store), std::cout);
        return 0;
    }
    if (a.command == "copy") {
        const Place from = Bank::ParsePlace(*a.from), to = Bank::ParsePlace(*a.to);
        TerminalProgress progress("Copying pictures", a.quiet);
        const Bank::CopyCounts c = Bank::Copy(from, to, &progress);
        progress.Finish();
        std::cout << "Copied " << c.assessments << " assessments, " << c.topics << " topics, " << c.subtopics
                  << " subtopics, " << c.questions << " questions and " << c.pictures << " pictures to "
                  << to.Describe() << ".\n";
        if (c.questionsWithoutPicture > 0)
            std::cerr << "quizloom-bank: " << c.questionsWithoutPicture
                      << " questions of the source have no picture (see quizloom-bank check)\n";
        if (c.textsWithNul > 0)
            std::cerr << "quizloom-bank: " << c.textsWithNul
                      << " texts of the source held NUL characters, which were removed (no bank keeps them)\n";
        return 0;
    }
    if (a.command == "backup") {
        const Place from = PlaceOf(a.store);
        const fs::path folder = fs::absolute(*a.to).lexically_normal();
        TerminalProgress progress("Backing up pictures", a.quiet);
        const Bank::CopyCounts c = Bank::Backup(from, folder, &progress);
        progress.Finish();
        std::cout << "Backed up " << c.assessments << " assessments, " << c.topics << " topics, " << c.subtopics
                  << " subtopics, " << c.questions << " questions and " << c.pictures << " pictures of "
                  << from.Describe() << " to " << folder.string() << ".\n";
        if (c.questionsWithoutPicture > 0)
            std::cerr << "quizloom-bank: " << c.questionsWithoutPicture
                      << " questions of the bank have no picture (see quizloom-bank check)\n";
        if (c.textsWithNul > 0)
            std::cerr << "quizloom-bank: " << c.textsWithNul
                      << " texts of the bank held NUL characters, which were removed (no bank keeps them)\n";
        return 0;
    }
    if (a.command == "check") {
        const Place place = PlaceOf(a.store);
        const std::vector<std::string> problems = Bank::Check(place);
        for (const std::string& p : problems) std::cout << p << "\n";
        if (!problems.empty()) {
            std::cout.flush();
            std::cerr << "quizloom-bank: " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
                      << " in the bank at " << place.Describe() << "\n";
            return 1;
        }
        std::cout << "No problems in the bank at " << place.Describe() << ".\n";
        return 0;
    }
    const Place place = PlaceOf(a.store);
    if (a.command == "import") {
        const fs::path archive = fs::absolute(a.positional[0]);
        OpenForExchange(place);
        TerminalProgress progress("Importing", a.quiet);
        const std::string done = Bank::Import(place, archive, a.name.value_or(""), a.format.value_or(""), &progress);
        progress.Finish();
        std::cout << done << "\n";
        return 0;
    }
    const fs::path archive = fs::absolute(a.positional[1]);
    OpenForExchange(place);
    TerminalProgress progress("Exporting", a.quiet);
    Bank::Export(place, a.positional[0], archive, a.force, a.format.value_or("zip"), &progress);
    progress.Finish();
    std::cout << "Export was successful.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // An import may draw a question's text into its picture (a Moodle XML file's questions without
    // one): that takes fonts, and so a graphical application, on the offscreen platform, which
    // needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && std::string(argv[1]) == "import") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The error stream carries the tool's own failures, for scripts; the platform's notes
        // (a session without a runtime folder, ...) are not among them.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "quizloom-bank: %s\n", qPrintable(message));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("Quizloom");
    QCoreApplication::setOrganizationName("Quizloom");
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h" || (&arg == &args.front() && arg == "help")) {
            std::cout << kHelp;
            return 0;
        }
        if (arg == "--version") {
            std::cout << "quizloom-bank " QUIZLOOM_VERSION "\n";
            return 0;
        }
    }
    ConsoleDialogs dialogs("quizloom-bank");
    StorePassword::SetAsker(AskOnTerminal);
    int rc = 0;
    try {
        rc = Run(Parse(args));
    } catch (const UsageError& e) {
        std::cerr << "quizloom-bank: " << e.what() << "\nTry quizloom-bank --help.\n";
        rc = 2;
    } catch (const Failure& e) {
        // An empty failure was reported already (by an engine, through the dialogs).
        if (*e.what()) std::cerr << "quizloom-bank: " << e.what() << "\n";
        rc = 1;
    } catch (const std::exception& e) {
        std::cerr << "quizloom-bank: " << Bank::OneLine(e.what()) << "\n";
        rc = 1;
    }
    CloseStore();
    return rc;
}
