// The record of changes of a server bank, as lines for people and scripts.
#include <map>
#include <regex>

#include "bank/BankCommands.h"
#include "store/ChangeRecord.h"
#include "store/StoreConnection.h"

namespace Bank {

namespace {

struct TableWords {
    const char* thing;  // singular
    const char* key;    // its key column, as the server names it
};

// Keyed by lower-case table names, which Line looks up without folding case; a name not in the map
// is printed as it stands.
const std::map<std::string, TableWords>& Tables() {
    static const std::map<std::string, TableWords> tables = {
        {"assessments", {"assessment", "assessmentnum"}}, {"topics", {"topic", "topicid"}},
        {"subtopics", {"subtopic", "subtopicnum"}},       {"questions", {"question", "solindex"}},
        {"pictures", {"picture", "picturenum"}},
    };
    return tables;
}

// Gives null for an action it does not know; Line then prints the action's own text, so such an
// entry still gets its line.
const char* Verb(const std::string& action) {
    if (action == "add") return "added";
    if (action == "change") return "changed";
    if (action == "hide") return "hid";
    if (action == "show") return "restored";
    if (action == "replace") return "replaced";
    if (action == "delete") return "deleted";
    return nullptr;
}

// A column as a teacher names what it holds.
std::string ColumnWord(const std::string& column, const char* key) {
    static const std::map<std::string, std::string> words = {
        {"assessmentname", "name"}, {"topic", "name"},           {"subtopic", "name"},
        {"topicid", "topic"},       {"subtopicnum", "subtopic"}, {"assessmentnum", "assessment"},
    };
    // The key test comes before the word list because one column can be either: topicid is "key"
    // in a topics row but "topic" in a questions row.
    if (column == key) return "key";
    const auto found = words.find(column);
    return found == words.end() ? column : found->second;
}

std::string Line(const ChangeRecord::Entry& e) {
    const auto table = Tables().find(e.table);
    const char* verb = Verb(e.action);
    std::string line = e.at + " " + e.by + " " + (verb ? verb : e.action) + " " +
                       (table == Tables().end() ? e.table : table->second.thing) + " " + std::to_string(e.key);
    if (!e.columns.empty()) {
        std::string words;
        std::size_t start = 0;
        // Splits at each ", ". For a topics entry with "topicid, topic", end is 7 and start moves
        // to 9; then end is 14 and start becomes 16, past the length, which ends the loop. The
        // line gets " (key, name)".
        while (start <= e.columns.size()) {
            std::size_t end = e.columns.find(", ", start);
            if (end == std::string::npos) end = e.columns.size();
            if (!words.empty()) words += ", ";
            words += ColumnWord(e.columns.substr(start, end - start), table == Tables().end() ? "" : table->second.key);
            start = end + 2;
        }
        line += " (" + words + ")";
    }
    return line;
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

// Brings a day or a time to one form with a T and a zone, or gives nullopt: 2025-03-14 becomes
// 2025-03-14T00:00:00Z, and 2025-03-14 09:30 becomes 2025-03-14T09:30Z.
std::optional<std::string> HistoryMoment(const std::string& text) {
    static const std::regex form(
        R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d{1,6})?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?)");
    std::smatch m;
    // The whole text must match, so the groups handed to std::stoi below hold only digits, at most
    // four.
    if (!std::regex_match(text, m, form)) return std::nullopt;
    const int year = std::stoi(m[1]), month = std::stoi(m[2]), day = std::stoi(m[3]);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first because it indexes days; February gets its 29th only in a leap
    // year, as in 2024 but not 2023.
    if (month < 1 || month > 12 || day < 1 || day > days[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0))
        return std::nullopt;
    if (!m[4].matched) return text + "T00:00:00Z";
    if (std::stoi(m[4]) > 23 || std::stoi(m[5]) > 59 || (m[6].matched && std::stoi(m[6]) > 59)) return std::nullopt;
    std::string moment = text;
    moment[10] = 'T';
    if (!m[7].matched) moment += "Z";
    return moment;
}

void History(const Place& place, const std::string& since, const std::string& role, std::ostream& out) {
    if (!place.server)
        throw Failure("the bank at " + place.Describe() +
                      " keeps no record of changes (only a shared bank on a server does)");
    std::string moment;
    // Read before the bank is opened, so a bad argument fails without a connection. An empty since
    // leaves moment empty for List.
    if (!since.empty()) {
        const auto read = HistoryMoment(since);
        if (!read) throw UsageError("--since needs a day or a time such as 2025-03-14 or 2025-03-14T09:30:00Z");
        moment = *read;
    }
    const std::unique_ptr<StoreConnection> store = OpenBank(place);
    if (!ChangeRecord::Kept(*store))
        throw Failure("the bank at " + place.Describe() +
                      " keeps no record of changes yet; its owner adds it with quizloom-bank init");
    try {
        // Each entry is written as List hands it over, so lines already in out stay there if a
        // later one fails.
        ChangeRecord::List(*store, moment, role, [&](const ChangeRecord::Entry& e) { out << Line(e) << "\n"; });
    } catch (const StoreError& e) {
        throw Failure("the record of changes of " + place.Describe() + " cannot be read: " + OneLine(e.what()));
    }
}

}  // namespace Bank
