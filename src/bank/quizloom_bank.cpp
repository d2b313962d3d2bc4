// quizloom-bank: sets up, copies, imports into, exports from and checks a Quizloom question bank,
// for the person who runs the bank and for scripts.
#include <QCoreApplication>
#include <QGuiApplication>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/qt/CommandLine.h"
#include "platform/qt/ProgramFolderResolver.h"
#include "store/StoreConnection.h"
#include "store/StorePassword.h"

namespace fs = std::filesystem;
using Bank::Failure;
using Bank::Place;
using Bank::UsageError;

namespace {

// The text is printed as it stands, so a new command, option or format has to be added here by
// hand as well as in kFormats, kOptions and kCommands. The usage lines in kCommands repeat its
// first line for each command and must agree with it.
const char* const kHelp =
    "Usage: quizloom-bank COMMAND [OPTIONS]\n"
    "\n"
    "Sets up and looks after a Quizloom question bank: a program folder (Quizloom.mdb with its\n"
    "pictures in Files/) or a shared bank on a PostgreSQL server.\n"
    "\n"
    "Commands:\n"
    "  init [--store PLACE]\n"
    "      Set up a new, empty bank. On a server: the tables, the Pictures table, the record of\n"
    "      changes and the roles quizloom_reader and quizloom_writer, in the schema the\n"
    "      connection works in. In a program folder: an empty Quizloom.mdb and Files/. A place\n"
    "      that already holds a bank is refused and left as it is, except a server bank made\n"
    "      before the record of changes: that gets the record (run by the bank's owner).\n"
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
    "  history [--since DATE] [--user ROLE] [--store PLACE]\n"
    "      List the record of changes a server bank keeps, oldest first, one line each: when\n"
    "      (ISO 8601, UTC), which login role, and what it added, changed, hid, restored or\n"
    "      replaced, for instance\n"
    "        2025-03-14T09:26:53Z anna changed question 57 (answer, subtopic)\n"
    "      --since lists from a day (2025-03-14) or a time (2025-03-14T09:30:00Z; UTC unless it\n"
    "      gives its offset, +01:00) on, --user the changes of one role. On a bank made before\n"
    "      the record, `init` run by its owner adds it.\n"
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
    "A value follows its option as the next argument or after \"=\": --store PLACE or\n"
    "--store=PLACE. After --, every argument is a name, also one that starts with a dash:\n"
    "quizloom-bank import -- -old.zip.\n"
    "\n"
    "Exit status: 0 done, 1 failed (the reason on the error stream; for check: problems were\n"
    "found), 2 wrong arguments.\n";

// What Parse hands to Run: checked arguments of one command. The optional members keep "not given"
// apart from "given but empty", which Parse needs to refuse empty values before Run turns missing
// ones into defaults.
struct Arguments {
    std::string command;
    // The arguments besides options, without the command itself; Parse has made sure that their
    // number is the one the command's row asks for.
    std::vector<std::string> positional;
    std::optional<std::string> store, from, to, name, format, since, user;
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

// Returns quietly on a match, else throws with the formats this command could have taken. For
// import with "anki", the row of anki is skipped before it is compared, so the message ends in
// "for import: zip or moodle"; for export, "anki" matches and passes.
void CheckFormat(const std::string& value, const std::string& command) {
    std::string known;
    for (const FormatName& f : kFormats) {
        if (command == "import" && !f.imports) continue;
        if (value == f.name) return;
        known += std::string(known.empty() ? "" : " or ") + f.name;
    }
    throw UsageError("unknown format \"" + value + "\" for " + command + ": " + known);
}

// The options of the commands; each command takes those its row below names. --help, -h and
// --version come with every tool.
const std::vector<CommandLine::Option> kOptions = {
    {"store", true}, {"from", true}, {"to", true}, {"name", true}, {"format", true}, {"force"},
    {"since", true}, {"user", true}, {"quiet"},
};

// The commands: the options each takes, how many arguments it takes besides them, the options it
// cannot do without, and its usage line. A new command is a row here (its options in kOptions)
// and its case in Run.
struct CommandShape {
    const char* name;
    // Names without the dashes, spelled as in kOptions. Parse walks kOptions to find what was
    // given, so a name that stands only here is not checked there.
    std::vector<std::string> options;
    // An exact count: one too many is refused by name, one too few brings up the usage line.
    std::size_t arguments;
    // Each name here must be in options too; otherwise Parse would refuse the option when it is
    // given and ask for it when it is not.
    std::vector<std::string> required;
    const char* usage;
};
const CommandShape kCommands[] = {
    {"init", {"store"}, 0, {}, "init [--store PLACE]"},
    {"copy", {"from", "to", "quiet"}, 0, {"from", "to"}, "copy --from PLACE --to PLACE"},
    {"import", {"name", "format", "store", "quiet"}, 1, {}, "import ARCHIVE [--name NAME] [--format zip|moodle] [--store PLACE]"},
    {"export", {"format", "store", "force", "quiet"}, 2, {}, "export NAME ARCHIVE [--format zip|anki|moodle] [--store PLACE] [--force]"},
    {"check", {"store"}, 0, {}, "check [--store PLACE]"},
    {"backup", {"to", "store", "quiet"}, 0, {"to"}, "backup --to FOLDER [--store PLACE]"},
    {"history", {"since", "user", "store"}, 0, {}, "history [--since DATE] [--user ROLE] [--store PLACE]"},
};

bool Takes(const CommandShape& command, const std::string& option) {
    return std::find(command.options.begin(), command.options.end(), option) != command.options.end();
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& names, const char* last) {
    // The last two names are joined by the word in last, earlier ones by commas. Parse passes "or"
    // to list the commands to choose from and "and" to list the commands an option belongs to.
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? std::string(" ") + last + " " : std::string(", ")) + names[i];
    return text;
}

// Turns the command line into checked Arguments or throws UsageError. The raw args serve to find
// the command, which has to be the very first word; given holds the same line already split into
// options and other arguments. No bank is opened here, so wrong arguments are reported before
// anything is touched.
Arguments Parse(const std::vector<std::string>& args, const CommandLine::Arguments& given) {
    std::vector<std::string> names;
    for (const CommandShape& c : kCommands) names.push_back(c.name);
    if (args.empty()) throw UsageError("a command is needed: " + Listed(names, "or"));
    const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                      [&](const CommandShape& c) { return args.front() == c.name; });
    if (command == std::end(kCommands)) {
        // A first word with a dash is more likely a mistyped option than a command, so an error
        // found in the options is the more useful message.
        if (args.front().rfind("-", 0) == 0 && !given.Error().empty()) throw UsageError(given.Error());
        throw UsageError("unknown command \"" + args.front() + "\"");
    }
    // Option errors wait until the command is known, so a mistyped command is named first, even
    // when its options are wrong too.
    if (!given.Error().empty()) throw UsageError(given.Error());
    for (const CommandLine::Option& option : kOptions) {
        if (!given.Has(option.name)) continue;
        if (!Takes(*command, option.name)) {
            // Collects the commands that do take the option, to point to the right one: --to given
            // to init yields "--to belongs to copy and backup, not to init".
            std::vector<std::string> owners;
            for (const CommandShape& c : kCommands)
                if (Takes(c, option.name)) owners.push_back(c.name);
            throw UsageError("--" + option.name + " belongs to " + Listed(owners, "and") + ", not to " + command->name);
        }
        // A repeated option is refused rather than resolved, so the calls of Last below do not
        // silently drop an earlier value.
        if (given.Values(option.name).size() > 1) throw UsageError("--" + option.name + " is given twice");
    }
    Arguments a;
    a.command = command->name;
    // The command itself is the first of the arguments that are no options.
    a.positional.assign(given.Positional().begin() + 1, given.Positional().end());
    // The index command->arguments is that of the first surplus argument. For "import a.zip b.zip"
    // the count is 1 and two are there, so positional[1], b.zip, is named.
    if (a.positional.size() > command->arguments)
        throw UsageError(CommandLine::UnexpectedArgument(a.positional[command->arguments]));
    // Lacking means that at least one required option was not given; "copy --from A" lacks "to"
    // and gets the usage line of copy.
    const bool lacking = std::any_of(command->required.begin(), command->required.end(),
                                     [&](const std::string& option) { return !given.Has(option); });
    if (a.positional.size() < command->arguments || lacking)
        throw UsageError(std::string("usage: quizloom-bank ") + command->usage);
    a.store = given.Last("store");
    a.from = given.Last("from");
    a.to = given.Last("to");
    a.name = given.Last("name");
    a.format = given.Last("format");
    a.force = given.Has("force");
    a.quiet = given.Has("quiet");
    a.since = given.Last("since");
    a.user = given.Last("user");
    // Run passes a missing role to History as an empty string, so an empty --user would look just
    // like no --user and list more than was asked for.
    if (a.user && a.user->empty()) throw UsageError("--user needs a role name");
    // HistoryMoment serves here as a test alone; Run passes on the text as typed.
    if (a.since && !Bank::HistoryMoment(*a.since))
        throw UsageError("--since needs a day or a time such as 2025-03-14 or 2025-03-14T09:30:00Z");
    // The command matters as well as the value, since import reads fewer formats than export
    // writes.
    if (a.format) CheckFormat(*a.format, a.command);
    // A name left out reaches Import as an empty string, which stands for the archive's own name.
    // A blank one is refused here so that it is not mistaken for that.
    if (a.name && Blanks::Only(*a.name)) throw UsageError("--name needs a name");
    // Pointers to the three optionals let one loop check them; a place not given is passed over,
    // and only one given as an empty string is refused.
    for (const auto* place : {&a.store, &a.from, &a.to})
        if (*place && (*place)->empty()) throw UsageError("a place may not be empty");
    return a;
}

// The password of a server, typed on the terminal without echo; nothing when not at a terminal.
std::optional<std::string> AskOnTerminal(const std::string& address, int attempt) {
    // Tests the input and not the error stream, because the password is read from there. A script
    // with redirected input gets no prompt and does not hang waiting for an answer.
    if (!::isatty(STDIN_FILENO)) return std::nullopt;
    if (attempt > 1) std::fprintf(stderr, "The server did not accept that password.\n");
    // The prompt goes to the error stream, so output redirected to a file, such as that of
    // history, holds results alone.
    std::fprintf(stderr, "Password for %s: ", address.c_str());
    std::fflush(stderr);
    termios old{};
    const bool haveTerm = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerm) {
        termios quiet = old;
        // ECHO off hides the typed characters, while ECHONL still shows the line break of the
        // Enter key, so that the next message starts on a line of its own.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    // The saved settings go back before the result of the read is looked at, so both returns below
    // leave the terminal echoing again. End of input counts as no password, whereas a bare Enter
    // gives an empty one.
    if (haveTerm) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    if (!read) return std::nullopt;
    return password;
}

// The program folder as the program chooses it, made on first use only.
void UseDefaultProgramFolder() {
    // One command can come here twice: an import into a configured server passes through PlaceOf
    // and then OpenForExchange. The flag lets the second call return at once, so the folder is
    // resolved at most once in a run.
    static bool done = false;
    if (done) return;
    done = true;
    const ProgramFolderChoice choice = ResolveProgramFolder();
    Paths::SetProgramFolder(choice.folder);
    // The resolver reports trouble as text; it becomes a Failure here, so main prints it and ends
    // with status 1.
    if (!choice.error.empty()) throw Failure(Bank::OneLine(choice.error));
}

// A place that was given is parsed without looking for the program folder, so --store does not
// depend on one being found at this point. Without it the folder must be set first, because the
// configured bank may be the store in that folder.
Place PlaceOf(const std::optional<std::string>& given) {
    if (given) return Bank::ParsePlace(*given);
    UseDefaultProgramFolder();
    return Bank::ConfiguredPlace();
}

// The program's own store for the exchange engines: Paths on the bank's program folder (for a
// server, the configured one holds the working folders), the store open, Files/ ready.
void OpenForExchange(const Place& place) {
    // Comes before the store is opened and before Paths::PictureFolder is asked for below, since
    // the picture folder belongs to the program folder set here.
    if (place.server) UseDefaultProgramFolder();
    else Paths::SetProgramFolder(place.Folder());
    try {
        OpenStoreAt(place.server ? place.url : place.storeFile.string());
    } catch (const std::exception& e) {
        // Whatever the store throws is wrapped so that the message says which bank was meant,
        // which matters when the place came from the configuration.
        throw Failure("the bank at " + place.Describe() + " cannot be opened: " + Bank::OneLine(e.what()));
    }
    // An empty string means that the folder is ready; any other text is the reason it is not, and
    // is passed on as the failure. A server bank skips this step, its pictures being in a table.
    if (!place.server)
        if (const std::string problem = PreparePictureFolder(Paths::PictureFolder()); !problem.empty())
            throw Failure(problem);
}

// Carries out the one command and returns the exit status. The only status besides 0 that it
// returns is the 1 of check; other trouble leaves as an exception, which main turns into a message
// and a status.
int Run(const Arguments& a) {
    if (a.command == "init") {
        Bank::Init(PlaceOf(a.store), std::cout);
        return 0;
    }
    if (a.command == "copy") {
        // Both values can be taken without a test because the row of copy lists them as required.
        // Neither falls back on the configured bank.
        const Place from = Bank::ParsePlace(*a.from), to = Bank::ParsePlace(*a.to);
        TerminalProgress progress("Copying pictures", a.quiet);
        const Bank::CopyCounts c = Bank::Copy(from, to, &progress);
        progress.Finish();
        std::cout << "Copied " << c.assessments << " assessments, " << c.topics << " topics, " << c.subtopics
                  << " subtopics, " << c.questions << " questions and " << c.pictures << " pictures to "
                  << to.Describe() << ".\n";
        // Missing pictures and removed NUL characters are notes on a copy that was made, so they
        // go to the error stream and the status stays 0.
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
        // A relative folder is taken from the working directory and its dots are resolved by text
        // alone: "../b" typed in /home/anna becomes /home/b. Backup and the closing message thus
        // use the same full path.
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
        // The problems are the result and go to standard output, one a line; their count goes to
        // the error stream. The flush keeps the list ahead of the count when both end up on one
        // terminal or in one file.
        if (!problems.empty()) {
            std::cout.flush();
            std::cerr << "quizloom-bank: " << problems.size() << (problems.size() == 1 ? " problem" : " problems")
                      << " in the bank at " << place.Describe() << "\n";
            return 1;
        }
        std::cout << "No problems in the bank at " << place.Describe() << ".\n";
        return 0;
    }
    if (a.command == "history") {
        // Options left out are passed as empty strings, which Parse keeps apart from real values
        // by refusing an empty --user.
        Bank::History(PlaceOf(a.store), a.since.value_or(""), a.user.value_or(""), std::cout);
        return 0;
    }
    const Place place = PlaceOf(a.store);
    if (a.command == "import") {
        const fs::path archive = fs::absolute(a.positional[0]);
        OpenForExchange(place);
        TerminalProgress progress("Importing", a.quiet);
        // An empty format leaves the choice between zip and Moodle XML to what the file holds.
        // Export below has no file to look at and falls back on "zip" instead.
        const std::string done = Bank::Import(place, archive, a.name.value_or(""), a.format.value_or(""), &progress);
        progress.Finish();
        std::cout << done << "\n";
        return 0;
    }
    // No test for "export" is needed, as Parse lets through only names from kCommands and the
    // other six have returned by now. A new command needs its case above this point, or it would
    // run as an export and read a second argument it may not have.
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
    // The program's own name is left out, so args.front() is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Read before any application is made: --help and --version need none.
    const CommandLine::Arguments given(args, kOptions);
    // The plain word "help" counts only in first place. Help is tested before the version, so it
    // wins when both are asked for.
    if (given.Help() || (!args.empty() && args.front() == "help")) {
        std::cout << kHelp;
        return 0;
    }
    if (given.Version()) {
        // The version is joined to the text by the compiler, so QUIZLOOM_VERSION has to be a
        // string literal.
        std::cout << "quizloom-bank " QUIZLOOM_VERSION "\n";
        return 0;
    }
    // An import may draw a question's text into its picture (a Moodle XML file's questions without
    // one): that takes fonts, and so a graphical application, on the offscreen platform, which
    // needs no display.
    std::unique_ptr<QCoreApplication> app;
    if (!args.empty() && args.front() == "import") {
        // Must be set before the QGuiApplication is made, because its constructor picks and loads
        // the platform plugin.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The error stream carries the tool's own failures, for scripts; the platform's notes
        // (a session without a runtime folder, ...) are not among them.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Debug, info and warning messages are dropped; critical and fatal ones get the same
            // prefix as the tool's own errors.
            if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "quizloom-bank: %s\n", qPrintable(message));
        });
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName("Quizloom");
    QCoreApplication::setOrganizationName("Quizloom");
    ConsoleDialogs dialogs("quizloom-bank");
    // Has to be in place before Run, which may open a server bank that needs a password.
    StorePassword::SetAsker(AskOnTerminal);
    int rc = 0;
    try {
        // Parse finishes before Run starts, so a UsageError from it means that no command has
        // begun.
        rc = Run(Parse(args, given));
    } catch (const UsageError& e) {
        rc = CommandLine::WrongArguments("quizloom-bank", e.what());
    } catch (const Failure& e) {
        // An empty failure was reported already (by an engine, through the dialogs).
        if (*e.what()) std::cerr << "quizloom-bank: " << e.what() << "\n";
        rc = 1;
    } catch (const std::exception& e) {
        // An exception from a library may run over several lines; OneLine keeps the report to one,
        // which scripts can read.
        std::cerr << "quizloom-bank: " << Bank::OneLine(e.what()) << "\n";
        rc = 1;
    }
    // Reached after success and after each failure caught above, while the application object
    // still exists; commands that opened no store come through here too.
    CloseStore();
    return rc;
}
