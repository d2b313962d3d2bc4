// A department's shared bank on a PostgreSQL server, through libpq. The same statements as the
// program folder's store run here: placeholders "?" become "$n", yes/no columns are booleans and
// read as 1/0, and new keys come from the insert itself.
#include <libpq-fe.h>
#include <poll.h>

#include <cstring>
#include <memory>
#include <optional>

#include "platform/AsciiCase.h"
#include "store/LibPq.h"
#include "store/StoreAddress.h"
#include "store/StoreEngine.h"
#include "store/StorePassword.h"
#include "platform/Tr.h"

using namespace StoreConvert;

namespace {

// SQLSTATE codes for what libpq itself found: a server that cannot be reached, a connection lost.
constexpr const char* kCannotConnect = "08001";
constexpr const char* kConnectionLost = "08006";

// Type numbers of the built-in types the bank uses (pg_type.oid; fixed across servers).
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// Results belong to the client and not to the connection, so one can still be read and freed after
// PQfinish. unique_ptr skips the deleter for a null result.
struct ResultDeleter {
    void operator()(PGresult* r) const { Pq().PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The condition's code of a failed result ("42501" for a write the role may not make).
std::string SqlStateOf(const PGresult* r) {
    // A failure that libpq reports itself, such as a dropped connection, carries no SQLSTATE; the
    // code is then empty.
    const char* state = r ? Pq().PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

// libpq ends its messages with a line break. A null or blank message comes out empty, which is
// what the callers test before falling back to the connection's own message.
std::string Trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// "?" outside quoted texts and names becomes "$1", "$2", ... in order.
std::string Placeholders(const std::string& sql) {
    // For example, "a = ? and b = 'why?'" becomes "a = $1 and b = 'why?'". The numbers count from
    // 1 in the order of the parameters, so the n-th "?" takes the n-th value.
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    char quote = 0;
    for (char c : sql) {
        if (quote) {
            // A doubled quote needs no case of its own: in 'it''s ?' the second quote ends the
            // text and the third opens it again at once, so the "?" is still inside.
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// Parameters go as text; the server gives each the type its place in the statement calls for.
// libpq reads a text parameter up to its first NUL: StoreConnection has left every NUL out.
struct TextParams {
    // values points into the strings of texts, so this object must outlive the libpq call that
    // reads it and must not be copied for use elsewhere.
    std::vector<std::string> texts;
    std::vector<const char*> values;
    explicit TextParams(const StoreParams& params) {
        texts.reserve(params.size());
        values.reserve(params.size());
        for (const auto& p : params) {
            const auto& v = p.Raw();
            if (std::holds_alternative<std::monostate>(v)) {
                // A null keeps an empty text as its place holder so that both lists share one
                // index. The null pointer in values is what libpq sends as SQL NULL; an empty
                // string has a pointer and stays an empty string.
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            texts.push_back(p.AsString());
            values.push_back(nullptr);
        }
        // The pointers are taken only once the list of texts is complete, because a string that
        // moves while the list grows can take its characters with it.
        for (std::size_t i = 0; i < params.size(); ++i)
            if (!std::holds_alternative<std::monostate>(params[i].Raw())) values[i] = texts[i].c_str();
    }
};

// Decides which member of a cell is filled and how the text from the server is parsed. Booleans
// count as integers so that they read as 1/0; types not named here, dates among them, stay as the
// server's text.
Field::Kind KindOf(Oid type) {
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8: return Field::Kind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric: return Field::Kind::Real;
    default: return Field::Kind::Text;
    }
}

// Results asked for in text form spell a boolean "t" or "f", which strtoll would read as 0 both
// times, so it is handled first.
std::int64_t IntegerOf(const char* text, Oid type) {
    if (type == kBool) return text[0] == 't' ? 1 : 0;
    return std::strtoll(text, nullptr, 10);
}

// A streamed query in libpq's single-row mode: one row in memory at a time. The first result is
// read at once so that the columns are known before the first row is asked for.
class PgCursor final : public StoreCursor {
public:
    explicit PgCursor(PGconn* conn) : conn_(conn) {
        pending_ = Fetch();
        current_ = pending_.get();
    }

    // A cursor dropped halfway leaves its query running on the connection. libpq takes no new
    // command until PQgetResult has returned null, hence the reading to the end. The outcome of
    // the cancel is ignored: if it comes too late, the remaining rows are simply read and thrown
    // away.
    ~PgCursor() override {
        if (!finished_) {
            // Stop the server sending the rest, then read what is already on the way.
            if (PGcancel* cancel = Pq().PQgetCancel(conn_)) {
                char err[256];
                Pq().PQcancel(cancel, err, sizeof err);
                Pq().PQfreeCancel(cancel);
            }
            while (PGresult* r = Pq().PQgetResult(conn_)) Pq().PQclear(r);
        }
    }

    // The first call hands out the result the constructor fetched; later calls fetch their own.
    // After the end, further calls go on returning false without touching the connection.
    bool Next() override {
        if (pending_) {
            row_ = std::move(pending_);
        } else if (finished_) {
            row_.reset();
        } else {
            row_ = Fetch();
        }
        current_ = row_ ? row_.get() : current_;
        if (!row_) return false;
        if (Pq().PQresultStatus(row_.get()) == PGRES_SINGLE_TUPLE) return true;
        // The closing result carries no row.
        keep_ = std::move(row_);
        // The closing result has no row but still describes the columns, so ColumnIndex works for
        // an empty answer and after the last row. Moving it out of row_ makes the readers throw
        // through Row() instead of reading a row that is not there.
        current_ = keep_.get();
        return false;
    }

    std::size_t ColumnIndex(std::string_view name) const override {
        const int n = Pq().PQnfields(current_);
        for (int c = 0; c < n; ++c)
            if (AsciiCase::Equal(Pq().PQfname(current_, c), name)) return static_cast<std::size_t>(c);
        NoSuchColumn();
    }

    bool IsNull(std::size_t column) const override { return Pq().PQgetisnull(Row(), 0, static_cast<int>(column)); }

    // The value arrives as text and is parsed by the column's type: "t" in a boolean column gives
    // 1, while numeric and float columns go through a double before ToLong. A null ends in
    // NullUsed() rather than counting as 0.
    std::int32_t AsLong(std::size_t column) const override {
        const int c = static_cast<int>(column);
        if (Pq().PQgetisnull(Row(), 0, c)) NullUsed();
        const char* text = Pq().PQgetvalue(Row(), 0, c);
        switch (KindOf(Pq().PQftype(Row(), c))) {
        case Field::Kind::Integer: return ToLong(IntegerOf(text, Pq().PQftype(Row(), c)));
        case Field::Kind::Real: return ToLong(std::strtod(text, nullptr));
        default: return ToLong(std::string_view(text, static_cast<std::size_t>(Pq().PQgetlength(Row(), 0, c))));
        }
    }

    std::string AsString(std::size_t column) const override {
        const int c = static_cast<int>(column);
        if (Pq().PQgetisnull(Row(), 0, c)) NullUsed();
        const char* text = Pq().PQgetvalue(Row(), 0, c);
        // Only booleans are respelled; numbers keep the digits the server wrote.
        if (Pq().PQftype(Row(), c) == kBool) return text[0] == 't' ? "1" : "0";
        return std::string(text, static_cast<std::size_t>(Pq().PQgetlength(Row(), 0, c)));
    }

private:
    // row_ is empty before the first Next() and after the end, so reading a column at either point
    // throws here.
    PGresult* Row() const {
        if (!row_) throw StoreError("Either BOF or EOF is True, or the current record has been deleted.");
        return row_.get();
    }

    // The next result of the query; after the last row the closing result, then nothing.
    Result Fetch() {
        Result r(Pq().PQgetResult(conn_));
        if (!r) {
            finished_ = true;
            return nullptr;
        }
        const ExecStatusType status = Pq().PQresultStatus(r.get());
        if (status == PGRES_SINGLE_TUPLE) return r;
        if (status == PGRES_TUPLES_OK) {
            while (PGresult* rest = Pq().PQgetResult(conn_)) Pq().PQclear(rest);
            finished_ = true;
            return r;
        }
        std::string message = Trimmed(Pq().PQresultErrorMessage(r.get()));
        if (message.empty()) message = Trimmed(Pq().PQerrorMessage(conn_));
        std::string state = SqlStateOf(r.get());
        while (PGresult* rest = Pq().PQgetResult(conn_)) Pq().PQclear(rest);
        finished_ = true;
        if (state.empty() && Pq().PQstatus(conn_) != CONNECTION_OK) state = kConnectionLost;
        throw StoreError(message, state);
    }

    PGconn* conn_;
    Result pending_, row_, keep_;
    PGresult* current_ = nullptr;
    bool finished_ = false;
};

// What a failed operation says when the connection was lost inside a transaction: the server
// has rolled the transaction back, so nothing more of it can run.
constexpr const char* kLostInTransaction = QT_TRANSLATE_NOOP(
    "PostgresEngine", "The session ended while a change was under way; the server rolled the change back.");

// The channel the bank's triggers notify on; the payload names the bank's schema.
constexpr const char* kChangesChannel = "quizloom_bank";

// Notices (and the reason an idle connection is about to be closed, which libpq hands on as one)
// are nobody's business on the terminal: what matters reaches the caller as a failure.
void IgnoreNotice(void*, const char*) {}

class PostgresEngine final : public StoreEngine {
public:
    PostgresEngine(const std::string& url, bool setUp) : url_(url) {
        Connect();
        try {
            if (!setUp) CheckTables();
        } catch (...) {
            Pq().PQfinish(conn_);
            conn_ = nullptr;
            throw;
        }
    }

    ~PostgresEngine() override { Pq().PQfinish(conn_); }

    StoreKind Kind() const override { return StoreKind::Server; }

    Recordset Query(const std::string& sql, const StoreParams& params) override {
        Result r = Run(sql, params, Repeat::Read);
        const int rows = Pq().PQntuples(r.get()), cols = Pq().PQnfields(r.get());
        std::vector<std::string> columns;
        std::vector<Field::Kind> kinds;
        for (int c = 0; c < cols; ++c) {
            columns.emplace_back(Pq().PQfname(r.get(), c));
            kinds.push_back(KindOf(Pq().PQftype(r.get(), c)));
        }
        std::vector<Field::Cell> cells;
        cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
        std::string texts;
        for (int row = 0; row < rows; ++row) {
            for (int c = 0; c < cols; ++c) {
                Field::Cell& cell = cells.emplace_back();
                if (Pq().PQgetisnull(r.get(), row, c)) continue;
                const char* text = Pq().PQgetvalue(r.get(), row, c);
                cell.kind = kinds[static_cast<std::size_t>(c)];
                if (cell.kind == Field::Kind::Integer) cell.integer = IntegerOf(text, Pq().PQftype(r.get(), c));
                else if (cell.kind == Field::Kind::Real) cell.real = std::strtod(text, nullptr);
                else {
                    cell.offset = texts.size();
                    cell.length = static_cast<std::uint32_t>(Pq().PQgetlength(r.get(), row, c));
                    texts.append(text, cell.length);
                }
            }
        }
        return Recordset(std::move(columns), std::move(cells), std::move(texts));
    }

    void Execute(const std::string& sql, const StoreParams& params) override { Run(sql, params, Repeat::Never); }

    // A read: when the connection is lost before its first row, it is sent once more on a new one.
    std::unique_ptr<StoreCursor> Stream(const std::string& sql, const StoreParams& params) override {
        const std::string text = Placeholders(sql);
        const TextParams p(params);
        for (int attempt = 1;; ++attempt) {
            Ready();
            try {
                if (!Pq().PQsendQueryParams(conn_, text.c_str(), static_cast<int>(p.values.size()), nullptr,
                                            p.values.data(), nullptr, nullptr, 0))
                    throw Failure(nullptr);
                Pq().PQsetSingleRowMode(conn_);
                return std::make_unique<PgCursor>(conn_);
            } catch (const StoreError&) {
                if (attempt == 1 && MayRepeat()) continue;
                throw;
            }
        }
    }

    std::int32_t LastInsertKey() override {
        Result r = Run("select lastval()", {}, Repeat::Never);  // the session's own: never on another
        return ToLong(static_cast<std::int64_t>(std::strtoll(Pq().PQgetvalue(r.get(), 0, 0), nullptr, 10)));
    }

    std::int32_t InsertKey(const std::string& insertSql, const StoreParams& params,
                           std::string_view keyColumn) override {
        Result r = Run(insertSql + " returning " + std::string(keyColumn), params, Repeat::Never);
        if (Pq().PQntuples(r.get()) != 1 || Pq().PQgetisnull(r.get(), 0, 0))
            throw StoreError(Tr("PostgresEngine", "The store gave the new row no key."));
        return ToLong(static_cast<std::int64_t>(std::strtoll(Pq().PQgetvalue(r.get(), 0, 0), nullptr, 10)));
    }

    // "begin" changes nothing, so it may be sent again on a new connection.
    void Begin() override {
        Run("begin", {}, Repeat::Read);
        inTransaction_ = true;
    }
    // Every statement of it sees the snapshot of its first one.
    void BeginSnapshot() override {
        Run("begin isolation level repeatable read, read only", {}, Repeat::Read);
        inTransaction_ = true;
    }
    // Whatever happens, the transaction is over afterwards: committed, rolled back by the server,
    // or lost with the connection (in which case the failure says so).
    void Commit() override {
        struct End {
            bool& open;
            ~End() { open = false; }
        } end{inTransaction_};
        Result r = Run("commit", {}, Repeat::Never);
        // A commit of a transaction the server had already failed reports ROLLBACK.
        if (std::strcmp(Pq().PQcmdStatus(r.get()), "ROLLBACK") == 0) throw StoreError("The transaction was rolled back.");
    }
    void Rollback() noexcept override {
        inTransaction_ = false;
        if (conn_ && Pq().PQstatus(conn_) == CONNECTION_OK && Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE)
            Pq().PQclear(Pq().PQexec(conn_, "rollback"));
    }
    // Open from Begin until Commit or Rollback, also when the connection was lost meanwhile: the
    // caller's failure path still has to roll it back.
    bool InTransaction() const override { return inTransaction_; }

    void* Native() const override { return conn_; }

    void RunScript(const std::string& sql) override {
        Send(Repeat::Never, [&] { return Pq().PQexec(conn_, sql.c_str()); });
    }

    int ChangesDescriptor() override {
        if (Broken() || (!Listened() && !Listen())) return -1;
        return Pq().PQsocket(conn_);
    }

    bool TakeChanges() override {
        if (Broken() || !Listened()) return false;
        // Nothing to read is no failure; a connection that broke is found by the next statement.
        if (!Pq().PQconsumeInput(conn_)) return false;
        bool changed = false;
        while (PGnotify* n = Pq().PQnotifies(conn_)) {
            if (std::strcmp(n->relname, kChangesChannel) == 0 && n->be_pid != listenedPid_ &&
                listenedSchema_ == (n->extra ? n->extra : ""))
                changed = true;
            Pq().PQfreemem(n);
        }
        if (replaced_) {
            replaced_ = false;
            changed = true;
        }
        return changed;
    }

    void BackupTo(const std::filesystem::path&) override {
        throw StoreError("A server's bank is backed up by reading it in one snapshot, not copied as a file.");
    }

    bool HasPicture(std::int32_t num) override {
        Result r = Run("select 1 from Pictures where PictureNum = " + std::to_string(num), {}, Repeat::Read);
        return Pq().PQntuples(r.get()) > 0;
    }

    // Pictures travel in binary form both ways (no hex text doubling them on the wire).
    std::optional<std::string> ReadPicture(std::int32_t num) override {
        const std::string key = std::to_string(num);
        const char* values[] = {key.c_str()};
        Result r = Send(Repeat::Read, [&] {
            return Pq().PQexecParams(conn_, "select Picture from Pictures where PictureNum = $1", 1, nullptr, values,
                                     nullptr, nullptr, 1);
        });
        if (Pq().PQntuples(r.get()) == 0 || Pq().PQgetisnull(r.get(), 0, 0)) return std::nullopt;
        return std::string(Pq().PQgetvalue(r.get(), 0, 0), static_cast<std::size_t>(Pq().PQgetlength(r.get(), 0, 0)));
    }

    void WritePicture(std::int32_t num, std::string_view bytes) override {
        const std::string key = std::to_string(num);
        const char* values[] = {key.c_str(), bytes.data()};
        const int lengths[] = {0, static_cast<int>(bytes.size())};
        const int formats[] = {0, 1};
        Send(Repeat::Never, [&] {
            return Pq().PQexecParams(conn_,
                                     "insert into Pictures (PictureNum, Picture) values ($1, $2) "
                                     "on conflict (PictureNum) do update set Picture = excluded.Picture",
                                     2, nullptr, values, lengths, formats, 0);
        });
    }

    void DiscardPicture(std::int32_t num) override {
        Run("delete from Pictures where PictureNum = " + std::to_string(num), {}, Repeat::Never);
    }

private:
    // Whether a statement whose connection was lost under it may be sent again on a new one: a
    // read may; a write may have reached the server and been done, so it never is.
    enum class Repeat { Read, Never };

    // The failure of the last statement (r, or the connection's own message), with its SQLSTATE;
    // a lost connection is marked as such when the server had no time to say why.
    StoreError Failure(const PGresult* r) {
        std::string message = r ? Trimmed(Pq().PQresultErrorMessage(r)) : "";
        if (message.empty()) message = Trimmed(Pq().PQerrorMessage(conn_));
        std::string state = SqlStateOf(r);
        if (state.empty() && Broken()) state = kConnectionLost;
        return StoreError(message, state);
    }

    bool Broken() const { return !conn_ || Pq().PQstatus(conn_) != CONNECTION_OK; }

    // A read that failed because its connection went may be run again: not inside a transaction,
    // which the server has rolled back with the connection.
    bool MayRepeat() const { return !inTransaction_ && Broken(); }

    // Runs one statement through exec (a libpq call on conn_ returning its result) when the
    // connection is ready; a read whose connection was lost under it is run once more.
    template <typename Exec>
    Result Send(Repeat repeat, Exec exec) {
        for (int attempt = 1;; ++attempt) {
            Ready();
            Result r(exec());
            const ExecStatusType status = r ? Pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return r;
            if (attempt == 1 && repeat == Repeat::Read && MayRepeat()) continue;
            throw Failure(r.get());
        }
    }

    Result Run(const std::string& sql, const StoreParams& params, Repeat repeat) {
        const std::string text = Placeholders(sql);
        const TextParams p(params);
        return Send(repeat, [&] {
            return Pq().PQexecParams(conn_, text.c_str(), static_cast<int>(p.values.size()), nullptr, p.values.data(),
                                     nullptr, nullptr, 0);
        });
    }

    // The connection as an operation finds it. Whatever the server sent while we were idle is
    // read first: a server that restarted or stopped has ended the session (its last word and
    // the closed socket are waiting there), and libpq learns of it only by reading. A connection
    // found lost is made again, unless a transaction was open on it: that is gone with it.
    void Ready() {
        if (!Broken()) {
            // Each round either reads something or finds nothing waiting; a few are plenty.
            for (int round = 0; round < 4; ++round) {
                pollfd waiting{Pq().PQsocket(conn_), POLLIN, 0};
                if (::poll(&waiting, 1, 0) <= 0 || !Pq().PQconsumeInput(conn_)) break;
            }
            if (!Broken()) return;
        }
        if (inTransaction_) throw StoreError(Tr::Of("PostgresEngine", kLostInTransaction), kConnectionLost);
        Pq().PQfinish(conn_);
        conn_ = nullptr;
        Connect();
    }

    // One connection attempt, with the password when there is one.
    PGconn* Attempt(const std::optional<std::string>& password) const {
        const char* keys[] = {"dbname", "application_name", "client_encoding", password ? "password" : nullptr, nullptr};
        const char* values[] = {url_.c_str(), "Quizloom", "UTF8", password ? password->c_str() : nullptr, nullptr};
        return Pq().PQconnectdbParams(keys, values, 1);
    }

    // A connection with the password that worked before, if any. When the server wants a
    // password that neither the address, the environment nor ~/.pgpass gave, or did not take the
    // one sent, the person is asked (three tries); a password that works is kept only in memory,
    // for reconnecting.
    void Connect() {
        conn_ = Attempt(password_);
        for (int attempt = 1; attempt <= StorePassword::kTries && Broken(); ++attempt) {
            const bool wantsOne = Pq().PQconnectionNeedsPassword(conn_) || Pq().PQconnectionUsedPassword(conn_);
            if (!wantsOne) break;
            std::optional<std::string> typed = StorePassword::Ask(StoreAddress::Masked(url_), attempt);
            if (!typed) break;
            Pq().PQfinish(conn_);
            conn_ = Attempt(typed);
            if (!Broken()) password_ = std::move(typed);
        }
        if (Broken()) {
            std::string message = conn_ ? Trimmed(Pq().PQerrorMessage(conn_)) : "out of memory";
            Pq().PQfinish(conn_);
            conn_ = nullptr;
            throw StoreError(message, kCannotConnect);
        }
        Pq().PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    }

    // Every table and column the statements use must be there, and the keys must be assigned by
    // the server; otherwise this is not a Quizloom bank.
    void CheckTables() {
        static const struct {
            const char* table;
            const char* key;
            std::vector<const char*> columns;
        } kTables[] = {
            {"assessments", "assessmentnum", {"assessmentname", "available"}},
            {"topics", "topicid", {"topic", "assessmentnum", "available"}},
            {"subtopics", "subtopicnum", {"topicid", "subtopic", "assessmentnum", "available"}},
            {"questions", "solindex", {"topicid", "subtopicnum", "answer", "assessmentnum", "available"}},
            {"history", nullptr, {"lastid"}},
            {"pictures", "picturenum", {"picture"}},
        };
        Recordset rs = Query(
            "select lower(table_name) as t, lower(column_name) as c, "
            "coalesce(is_identity = 'YES' or column_default like 'nextval(%', false) as assigned "
            "from information_schema.columns where table_schema = current_schema()",
            {});
        struct Col {
            std::string table, column;
            bool assigned;
        };
        std::vector<Col> cols;
        while (!rs.Eof()) {
            cols.push_back({rs.Fields("t").AsString(), rs.Fields("c").AsString(), rs.Fields("assigned").AsBool()});
            rs.MoveNext();
        }
        auto find = [&](const char* t, const char* c) -> const Col* {
            for (const auto& col : cols)
                if (col.table == t && col.column == c) return &col;
            return nullptr;
        };
        for (const auto& t : kTables) {
            if (t.key) {
                const Col* key = find(t.table, t.key);
                const bool mustBeAssigned = std::strcmp(t.table, "pictures") != 0;
                if (!key || (mustBeAssigned && !key->assigned))
                    throw StoreError(
                        Tr("PostgresEngine", "Key column missing or not assigned by the server: %1")(t.table));
            }
            for (const char* c : t.columns)
                if (!find(t.table, c)) throw StoreError(Tr("PostgresEngine", "Column missing: %1.%2")(t.table, c));
        }
    }

    // The connection listened on, told apart from a later one by its server process.
    bool Listened() const { return listenedConn_ == conn_ && Pq().PQbackendPID(conn_) == listenedPid_; }

    // LISTEN on the connection, only between statements (never inside a transaction, whose
    // rollback would undo it, nor while a result is on its way). A connection listened on before
    // this one went away: what happened meanwhile went unheard, which is news itself.
    bool Listen() {
        if (Pq().PQtransactionStatus(conn_) != PQTRANS_IDLE) return false;
        const Result r(Pq().PQexec(conn_, (std::string("listen ") + kChangesChannel + "; select current_schema()").c_str()));
        if (!r || Pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK || Pq().PQntuples(r.get()) != 1) return false;
        if (listenedConn_) replaced_ = true;
        listenedConn_ = conn_;
        listenedPid_ = Pq().PQbackendPID(conn_);
        listenedSchema_ = Pq().PQgetvalue(r.get(), 0, 0);
        return true;
    }

    std::string url_;
    PGconn* conn_ = nullptr;
    std::optional<std::string> password_;
    bool inTransaction_ = false;
    const PGconn* listenedConn_ = nullptr;
    int listenedPid_ = 0;
    std::string listenedSchema_;  // as the bank's notifications name it
    bool replaced_ = false;
};

}  // namespace

std::unique_ptr<StoreEngine> OpenPostgresEngine(const std::string& url, bool setUp) {
    return std::make_unique<PostgresEngine>(url, setUp);
}
