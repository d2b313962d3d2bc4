/*
 * Reads the record of changes a server bank keeps and can add that record to a bank that lacks it.
 * The store's kind is checked before any of this SQL is sent, so a program folder's store is never
 * asked. Kept, AddIfOwner and OfQuestion turn a failure into false or empty marks, while List lets
 * it reach the caller.
 */
#include "store/ChangeRecord.h"

#include "ChangeRecordSchema.h"
#include "store/Statements.h"
#include "store/StoreConnection.h"
#include "platform/Tr.h"

namespace ChangeRecord {

namespace {

// A "time role" value: the time is 20 characters, the role (which may hold blanks) the rest.
std::optional<Mark> MarkOf(const Field& field) {
    if (field.IsNull()) return std::nullopt;
    const std::string text = field.AsString();
    // 22 is 20 for the time, one blank and at least one character of role: "2025-03-14T09:26:53Z
    // anna" gives "anna" from position 21.
    if (text.size() < 22) return std::nullopt;
    return Mark{text.substr(21), text.substr(0, 20)};
}

bool OnServer(StoreConnection& store) { return store.Kind() == StoreKind::Server; }

}  // namespace

const char* SchemaPart() { return ChangeRecordSchema::kPart; }

bool Kept(StoreConnection& store) {
    try {
        if (!OnServer(store)) return false;
        return store.Query(Sql::ChangeRecordKept()).Fields("kept").AsBool();
    } catch (const std::exception&) {
        return false;
    }
}

bool AddIfOwner(StoreConnection& store) {
    try {
        if (!OnServer(store) || store.InTransaction()) return false;
        Recordset state = store.Query(Sql::ChangeRecordState());
        if (state.Fields("complete").AsBool() || !state.Fields("owner").AsBool()) return false;
        StoreConnection::Transaction tx(store);
        store.Execute(Sql::QuietNotices());
        // The state was read before this and is not read again, so the script may meet parts
        // another start has just added; its statements may run again over them.
        store.Query(Sql::SetupLock());
        store.RunScript(SchemaPart());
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
        Recordset rs = Store().Query(Sql::QuestionMarks(solIndex));
        marks.added = MarkOf(rs.Fields("added"));
        marks.changed = MarkOf(rs.Fields("changed"));
    } catch (const std::exception&) {
        // Not marks: added may already be filled when reading changed fails, and half an answer
        // would look whole.
        return {};
    }
    return marks;
}

void List(StoreConnection& store, const std::string& since, const std::string& role,
          const std::function<void(const Entry&)>& each) {
    if (!OnServer(store) || !Kept(store)) throw StoreError(Tr("ChangeRecord", "The bank keeps no record of changes."));
    StoreParams params;
    // The order matters: since comes before role, and with since empty the role is the first
    // parameter. The two flags tell the statement which are there.
    if (!since.empty()) params.emplace_back(since);
    if (!role.empty()) params.emplace_back(role);
    const std::string sql = Sql::ChangeRecordEntries(!since.empty(), !role.empty());
    StoreConnection::RowStream rows(store, sql, params);
    const StreamRow& row = rows.Row();
    const std::size_t at = row.ColumnIndex("at"), by = row.ColumnIndex("ChangedBy"), table = row.ColumnIndex("TableName"),
                      key = row.ColumnIndex("RowKey"), action = row.ColumnIndex("Action"), cols = row.ColumnIndex("cols");
    // One Entry is refilled for each row, so a callback must copy what it wants to keep.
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
