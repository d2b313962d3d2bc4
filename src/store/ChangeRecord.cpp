#include "store/ChangeRecord.h"

#include <cctype>
#include <string_view>

#include "ChangeRecordSchema.h"
#include "store/StoreConnection.h"
#include "platform/Tr.h"

namespace ChangeRecord {

namespace {

// The server's time of an entry as the record is read everywhere: ISO-8601 in UTC.
constexpr const char* kIsoAt = "to_char(ChangedAt at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')";

std::string Trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t start = 0;
    while (start < s.size() && std::isspace(static_cast<unsigned char>(s[start]))) ++start;
    return s.substr(start);
}

// A "time role" value: the time is 20 characters, the role (which may hold blanks) the rest.
std::optional<Mark> MarkOf(const Field& field) {
    if (field.IsNull()) return std::nullopt;
    const std::string text = field.AsString();
    if (text.size() < 22) return std::nullopt;
    return Mark{text.substr(21), text.substr(0, 20)};
}

bool OnServer(StoreConnection& store) { return store.Kind() == StoreKind::Server; }

}  // namespace

const char* SchemaPart() { return ChangeRecordSchema::kPart; }

std::vector<std::string> SchemaStatements() {
    // Statements end at a semicolon outside texts, quoted names, comments and dollar-quoted
    // function bodies; a piece holding nothing but comments is no statement.
    const std::string_view sql = SchemaPart();
    std::vector<std::string> out;
    std::string current;
    bool meaningful = false;
    std::size_t i = 0;
    const auto takeTo = [&](std::size_t end) {
        if (end == std::string_view::npos || end > sql.size()) end = sql.size();
        current.append(sql.substr(i, end - i));
        i = end;
    };
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            takeTo(sql.find('\n', i));
            continue;
        }
        if (c == '\'' || c == '"') {
            const std::size_t close = sql.find(c, i + 1);
            takeTo(close == std::string_view::npos ? close : close + 1);
            meaningful = true;
            continue;
        }
        if (c == '$') {
            std::size_t j = i + 1;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
            if (j < sql.size() && sql[j] == '$' && !std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
                const std::string_view tag = sql.substr(i, j - i + 1);
                const std::size_t close = sql.find(tag, j + 1);
                takeTo(close == std::string_view::npos ? close : close + tag.size());
                meaningful = true;
                continue;
            }
        }
        if (c == ';') {
            if (meaningful) out.push_back(Trimmed(current));
            current.clear();
            meaningful = false;
            ++i;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) meaningful = true;
        current += c;
        ++i;
    }
    if (meaningful) out.push_back(Trimmed(current));
    return out;
}

const char* CompleteQuery() {
    return "select (select count(*) from pg_catalog.pg_tables where schemaname = current_schema() "
           "and tablename in ('changehistory', 'picturehistory')) = 2 "
           "and (select count(*) from pg_catalog.pg_trigger t join pg_catalog.pg_class c on c.oid = t.tgrelid "
           "join pg_catalog.pg_namespace n on n.oid = c.relnamespace where n.nspname = current_schema() "
           "and c.relname in ('assessments', 'topics', 'subtopics', 'questions', 'pictures') "
           "and t.tgname in ('quizloom_record', 'quizloom_notify') and t.tgenabled <> 'D') = 10 as complete";
}

bool Kept(StoreConnection& store) {
    try {
        if (!OnServer(store)) return false;
        return store
            .Query("select exists (select 1 from pg_catalog.pg_tables where schemaname = current_schema() "
                   "and tablename = 'changehistory') as kept")
            .Fields("kept")
            .AsBool();
    } catch (const std::exception&) {
        return false;
    }
}

bool AddIfOwner(StoreConnection& store) {
    try {
        if (!OnServer(store) || store.InTransaction()) return false;
        Recordset state = store.Query(
            std::string("select (") + CompleteQuery() +
            ") as complete, coalesce((select tableowner = current_user from pg_catalog.pg_tables "
            "where schemaname = current_schema() and tablename = 'questions'), false) as owner");
        if (state.Fields("complete").AsBool() || !state.Fields("owner").AsBool()) return false;
        StoreConnection::Transaction tx(store);
        // What the statements say of objects they find made already is no news to anyone.
        store.Execute("set local client_min_messages = warning");
        // Roles and grants are the whole server's: set-ups take this lock (quizloom-bank init).
        store.Execute("select pg_advisory_xact_lock(7001)");
        for (const std::string& sql : SchemaStatements()) store.Execute(sql);
        tx.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QuestionMarks OfQuestion(std::int32_t solIndex) {
    QuestionMarks marks;
    try {
        if (!StoreIsOpen() || !Kept(Store())) return marks;
        const std::string key = std::to_string(solIndex);
        const std::string at = kIsoAt;
        Recordset rs = Store().Query(
            "select (select " + at + " || ' ' || ChangedBy from ChangeHistory where TableName = 'questions' "
            "and RowKey = " + key + " and Action = 'add' order by ChangedAt limit 1) as added, "
            "(select " + at + " || ' ' || ChangedBy from ChangeHistory where TableName in ('questions', 'pictures') "
            "and RowKey = " + key + " and Action in ('change', 'show', 'replace') order by ChangedAt desc limit 1) as changed");
        marks.added = MarkOf(rs.Fields("added"));
        marks.changed = MarkOf(rs.Fields("changed"));
    } catch (const std::exception&) {
        return {};
    }
    return marks;
}

void List(StoreConnection& store, const std::string& since, const std::string& role,
          const std::function<void(const Entry&)>& each) {
    if (!OnServer(store) || !Kept(store)) throw StoreError(Tr("ChangeRecord", "The bank keeps no record of changes."));
    std::string sql = std::string("select ") + kIsoAt +
                      " as at, ChangedBy, TableName, RowKey, Action, coalesce(Columns, '') as cols from ChangeHistory";
    StoreParams params;
    std::string where;
    if (!since.empty()) {
        where += " ChangedAt >= ?::timestamptz";
        params.emplace_back(since);
    }
    if (!role.empty()) {
        where += std::string(where.empty() ? "" : " and") + " ChangedBy = ?";
        params.emplace_back(role);
    }
    if (!where.empty()) sql += " where" + where;
    sql += " order by ChangedAt";
    StoreConnection::RowStream rows(store, sql, params);
    const StreamRow& row = rows.Row();
    const std::size_t at = row.ColumnIndex("at"), by = row.ColumnIndex("ChangedBy"), table = row.ColumnIndex("TableName"),
                      key = row.ColumnIndex("RowKey"), action = row.ColumnIndex("Action"), cols = row.ColumnIndex("cols");
    Entry e;
    while (rows.Next()) {
        e.at = row.AsString(at);
        e.by = row.AsString(by);
        e.table = row.AsString(table);
        e.key = row.AsLong(key);
        e.action = row.AsString(action);
        e.columns = row.AsString(cols);
        each(e);
    }
}

}  // namespace ChangeRecord
