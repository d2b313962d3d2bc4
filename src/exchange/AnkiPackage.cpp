/*
 * Turns an assessment into the entries of an Anki package and has them zipped. WritePackage takes
 * the time once and passes it to StagePackage, which lays out the decks, then takes the questions
 * one by one: the picture is read, checked and written as a numbered entry, and a note and its
 * card go into the SQLite collection. Tags and the next card position build up during that loop,
 * so the collection's settings row can only be written after it. The collection is then committed
 * and closed, the list of pictures is written last, and the finished entries go to cZip. Errors
 * travel as exceptions, and the statements and the database handle belong to one CollectionFile.
 */
#include "exchange/AnkiPackage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/JpegProbe.h"
#include "platform/Paths.h"
#include "store/PictureStore.h"

namespace fs = std::filesystem;

namespace Anki {

namespace {

// The note type is ours and keeps its id in every package, so that Anki maps the notes of each new
// package onto the note type (and the notes) it already has. Its mod changes only with its fields,
// templates or styling.
constexpr std::int64_t kModelId = 1612300800551;
constexpr std::int64_t kModelMod = 1767225600;
constexpr const char* kModelName = "Quizloom question";
// Stands between the two fields in a note's flds column. FieldHtml turns controls into blanks, so
// an answer cannot contain it and split into an extra field.
constexpr const char* kFieldSeparator = "\x1f";
// 32 MiB, or 33554432 bytes. A file of exactly this size still passes; the limit is checked before
// the buffer is allocated, and only for pictures read from Files/.
constexpr std::uint64_t kMaxPictureBytes = 32ull << 20;

// The INSERT statements below name no columns, so their values follow the column order given here;
// moving or adding a column means changing them too. sfld is declared integer although it receives
// text: SQLite's column affinity stores an answer "42" as the number 42, which sorts as a number,
// while "Paris" stays text.
constexpr const char* kSchema = R"(
CREATE TABLE col (id integer primary key, crt integer not null, mod integer not null, scm integer not null,
  ver integer not null, dty integer not null, usn integer not null, ls integer not null, conf text not null,
  models text not null, decks text not null, dconf text not null, tags text not null);
CREATE TABLE notes (id integer primary key, guid text not null, mid integer not null, mod integer not null,
  usn integer not null, tags text not null, flds text not null, sfld integer not null, csum integer not null,
  flags integer not null, data text not null);
CREATE TABLE cards (id integer primary key, nid integer not null, did integer not null, ord integer not null,
  mod integer not null, usn integer not null, type integer not null, queue integer not null, due integer not null,
  ivl integer not null, factor integer not null, reps integer not null, lapses integer not null,
  left integer not null, odue integer not null, odid integer not null, flags integer not null, data text not null);
CREATE TABLE revlog (id integer primary key, cid integer not null, usn integer not null, ease integer not null,
  ivl integer not null, lastIvl integer not null, factor integer not null, time integer not null,
  type integer not null);
CREATE TABLE graves (usn integer not null, oid integer not null, type integer not null);
CREATE INDEX ix_notes_usn on notes (usn);
CREATE INDEX ix_cards_usn on cards (usn);
CREATE INDEX ix_revlog_usn on revlog (usn);
CREATE INDEX ix_cards_nid on cards (nid);
CREATE INDEX ix_cards_sched on cards (did, queue, due);
CREATE INDEX ix_revlog_cid on revlog (cid);
CREATE INDEX ix_notes_csum on notes (csum);
)";

// The card: the picture alone on the front; the back repeats it with the answer under a rule.
constexpr const char* kFront = "<div class=\"picture\">{{Picture}}</div>";
// The names in double braces must match the field names given in ModelJson. FrontSide is Anki's
// own placeholder for the rendered front, and the id "answer" marks where Anki scrolls to when the
// back is shown.
constexpr const char* kBack = "{{FrontSide}}\n\n<hr id=answer>\n\n<div class=\"answer\">{{Answer}}</div>";
constexpr const char* kCss =
    ".card { font-family: Arial, Helvetica, sans-serif; font-size: 22px; text-align: center; color: black; "
    "background-color: white; }\n"
    ".picture img { max-width: 100%; height: auto; }\n"
    ".answer { font-size: 28px; font-weight: bold; }\n";
constexpr const char* kLatexPre =
    "\\documentclass[12pt]{article}\n\\special{papersize=3in,5in}\n\\usepackage[utf8]{inputenc}\n"
    "\\usepackage{amssymb,amsmath}\n\\pagestyle{empty}\n\\setlength{\\parindent}{0in}\n\\begin{document}\n";

// Returns the 20 raw digest bytes, not hex. Callers cut off what they need: four bytes for the
// checksum and the picture name, eight for the guid.
QByteArray Sha1(std::string_view bytes) {
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha1);
}

// C0 controls (the field separator among them) and DEL have no place in a field or a name.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7f; }

// A deck name's level or a tag's level: a colon stays only between two other characters, so that
// "::" in the name is never read as a level of its own.
QString OneLevel(const QString& name) {
    QString out = name;
    // The neighbours are looked up in the unchanged name, not in out. In "a::b" each colon
    // therefore still sees the other and the result is "a__b"; looking in out, the second colon
    // would find "_" before it and stay. "a:b" is left alone, while ":a" becomes "_a".
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i] != u':') continue;
        const bool before = i > 0 && name[i - 1] != u':';
        const bool after = i + 1 < name.size() && name[i + 1] != u':';
        if (!before || !after) out[i] = u'_';
    }
    return out;
}

// Each control becomes one blank, so the length stays the same. Callers trim afterwards, which
// also removes blanks that were controls at either end.
QString WithoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) out += IsControl(c.unicode()) ? QChar(u' ') : c;
    return out;
}

// One level of a deck's name: Anki trims a level's blanks itself; an empty one becomes "_".
std::string DeckLevel(const std::string& name) {
    // Trimming comes after the controls have become blanks, so a name made of tabs alone ends up
    // empty and is then replaced by "_". An empty level would leave a deck name such as
    // "Biology::" with nothing after the colons.
    const QString level = OneLevel(WithoutControls(QString::fromStdString(name)).trimmed());
    return level.isEmpty() ? "_" : level.toStdString();
}

// One level of a tag: blanks at the ends go, a run of blanks inside becomes one "_".
std::string TagLevel(const std::string& name) {
    const QString text = WithoutControls(QString::fromStdString(name)).trimmed();
    QString out;
    // Remembers a run of blanks until the next visible character, so that a run of whatever length
    // gives one "_": "Cell   biology" becomes "Cell_biology".
    bool blank = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        if (blank) out += u'_';
        blank = false;
        out += c;
    }
    // Colons are judged after the blanks have been joined, so the "_" counts as a neighbour: "a:
    // b" becomes "a:_b" and keeps its colon.
    out = OneLevel(out);
    return out.isEmpty() ? "_" : out.toStdString();
}

// A text as the HTML of a field: <, > and & escaped, controls as blanks.
std::string FieldHtml(const std::string& text) {
    // Works byte by byte on UTF-8. The bytes of a multi-byte character are all 0x80 or above, so
    // they match no case and no control and pass through unchanged.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += IsControl(static_cast<unsigned char>(c)) ? ' ' : c;
        }
    }
    return out;
}

// A field as its text, as Anki keeps it for sorting and for the checksum: tags removed, the
// entities we write read back.
std::string Stripped(const std::string& html) {
    // One pass from left to right, with decoded text never looked at again: "&amp;lt;" gives
    // "&lt;" and not "<". For an answer from FieldHtml this returns the original text, apart from
    // controls that became blanks.
    std::string out;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '<') {
            const std::size_t end = html.find('>', i);
            // A "<" that is never closed ends the text there; what follows it is dropped.
            if (end == std::string::npos) break;
            i = end;
            continue;
        }
        if (html[i] == '&') {
            bool decoded = false;
            for (const auto& [entity, text] : {std::pair{"&lt;", '<'}, std::pair{"&gt;", '>'}, std::pair{"&amp;", '&'},
                                               std::pair{"&quot;", '"'}, std::pair{"&#39;", '\''}})
                if (html.compare(i, std::strlen(entity), entity) == 0) {
                    out += text;
                    // Stops on the entity's last character, because the loop's own ++i takes the
                    // step past it.
                    i += std::strlen(entity) - 1;
                    decoded = true;
                    break;
                }
            // The break above leaves only the entity loop, so this flag is what keeps the "&"
            // itself from being added as well. An "&" that begins none of the listed entities is
            // kept as it is.
            if (decoded) continue;
        }
        out += html[i];
    }
    return out;
}

// The first 8 hex digits of the text's SHA-1, as Anki checks notes for duplicates.
std::int64_t Checksum(const std::string& text) {
    // The first four digest bytes are put together with the highest first: 9f 00 00 01 gives
    // 0x9f000001, or 2667577345. The casts to unsigned char matter, since a byte from 0x80 up
    // could otherwise be widened as a negative number and overwrite the bits above it. The 64-bit
    // type keeps the result positive.
    const QByteArray sha = Sha1(text);
    return (static_cast<std::int64_t>(static_cast<unsigned char>(sha[0])) << 24) |
           (static_cast<std::int64_t>(static_cast<unsigned char>(sha[1])) << 16) |
           (static_cast<std::int64_t>(static_cast<unsigned char>(sha[2])) << 8) |
           static_cast<std::int64_t>(static_cast<unsigned char>(sha[3]));
}

// The same question of the same assessment has the same guid in every package.
std::string NoteGuid(const std::string& assessmentName, std::int32_t solIndex) {
    // The zero bytes keep name and number apart: without them "A1" with question 2 and "A" with
    // question 12 would both end in "A12". The guid is 16 hex digits from the first eight digest
    // bytes. Any change to this key, or to the assessment's name, gives new guids, and Anki then
    // adds the notes again instead of updating them.
    std::string key = "quizloom";
    key += '\0';
    key += assessmentName;
    key += '\0';
    key += std::to_string(solIndex);
    return Sha1(key).left(8).toHex().toStdString();
}

[[noreturn]] void ThrowErrno(int err, const std::string& what) {
    throw std::system_error(err, std::generic_category(), what);
}

// A picture's bytes as the bank keeps them; in Files/ read from the file itself, never through a link.
std::string ReadPicture(std::int32_t num) {
    // Without a Files folder the picture comes from the picture store, and a missing one is
    // reported in the same way as a missing file.
    const std::optional<fs::path> folder = Pictures().FilesFolder();
    if (!folder) {
        std::optional<std::string> bytes = Pictures().Read(num);
        if (!bytes) throw UnusablePicture(num, "there is no picture");
        return std::move(*bytes);
    }
    const fs::path file = Paths::FindPictureFile(*folder, num);
    if (file.empty()) throw UnusablePicture(num, "there is no picture file");
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link.
    // O_NONBLOCK keeps a named pipe from holding up the export until someone writes to it; the
    // pipe is then turned down by the regular-file check.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Saved at once, because building the message may itself change errno.
        const int err = errno;
        throw UnusablePicture(num, file.filename().string() + (err == ELOOP ? " is a link" : ": " + std::string(std::strerror(err))));
    }
    // Closes the descriptor on every way out from here, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Type and size are asked of the open descriptor, not of the path, so they describe the very
    // file that is read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw UnusablePicture(num, file.filename().string() + " is not a file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxPictureBytes) throw UnusablePicture(num, file.filename().string() + " is too large");
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw UnusablePicture(num, file.filename().string() + ": " + std::strerror(errno));
        // The file has become shorter since its size was taken. The loop ends and the buffer is
        // cut to what was read; bytes added after the size was taken are not read.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// A new file of our own folder (never an existing name or a link), written whole.
void WriteNew(const fs::path& file, std::string_view bytes) {
    // O_EXCL makes an existing name an error instead of overwriting it, and mode 0600 gives access
    // to the owner alone.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) ThrowErrno(errno, "cannot create " + file.string());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before the close, which may set errno to something else.
            const int err = errno;
            ::close(fd);
            ThrowErrno(err, "cannot write " + file.string());
        }
        done += static_cast<std::size_t>(n);
    }
    // The result counts, because some file systems report a failed write only when the file is
    // closed.
    if (::close(fd) != 0) ThrowErrno(errno, "cannot write " + file.string());
}

// The collection file, made with SQLite. A full disk is reported as the writers of the export
// report it (ENOSPC), so that the teacher is told the same.
class CollectionFile {
public:
    explicit CollectionFile(const fs::path& file) : file_(file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                            nullptr) != SQLITE_OK)
            Fail("cannot create");
        // A file of our own, renamed nowhere: a failure throws it away, so it needs no journal.
        Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE;");
        Exec(kSchema);
        Exec("BEGIN");
    }
    // After Finish this has nothing left to do, as the list is empty and db_ is null. When an
    // exception ends the export earlier, it finalizes the statements and closes the database with
    // the transaction uncommitted.
    ~CollectionFile() {
        for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
        if (db_) sqlite3_close(db_);
    }
    CollectionFile(const CollectionFile&) = delete;
    CollectionFile& operator=(const CollectionFile&) = delete;

    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("cannot write");
    }
    // The statement stays owned by this object, which finalizes it in Finish or in the destructor;
    // callers only bind and step it.
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) Fail("cannot prepare");
        statements_.push_back(st);
        return st;
    }
    void Bind(sqlite3_stmt* st, int i, std::int64_t v) { Check(sqlite3_bind_int64(st, i, v)); }
    void Bind(sqlite3_stmt* st, int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the text during the call. That is needed because
        // callers pass temporaries, such as the result of Compact, which are gone before Step
        // runs.
        Check(sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    void Step(sqlite3_stmt* st) {
        // Meant for statements that return no rows: a row would count as a failure. The reset lets
        // the same statement serve the next question, and clearing the bindings keeps values from
        // carrying over into it.
        if (sqlite3_step(st) != SQLITE_DONE) Fail("cannot write");
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    // Commits and closes; the file is whole afterwards.
    void Finish() {
        Exec("COMMIT");
        // Must come before the close, since sqlite3_close refuses with SQLITE_BUSY while prepared
        // statements remain.
        for (sqlite3_stmt* st : statements_) sqlite3_finalize(st);
        statements_.clear();
        const int rc = sqlite3_close(db_);
        // Cleared before Fail can throw, so the destructor does not close the handle again. Fail
        // then takes its text from the result code instead of the handle.
        db_ = nullptr;
        if (rc != SQLITE_OK) Fail("cannot close", rc);
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail("cannot bind", rc);
    }
    // A negative rc means that the code is asked of the database handle. Does not return, which is
    // why the cases below need no break.
    [[noreturn]] void Fail(const std::string& what, int rc = -1) {
        if (rc < 0) rc = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
        const std::string why = what + " " + file_.string() + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        // The low byte is the primary code and the higher bits only refine it: SQLITE_IOERR_WRITE
        // is 778, and 778 & 0xff is 10, SQLITE_IOERR.
        switch (rc & 0xff) {
        case SQLITE_FULL: ThrowErrno(ENOSPC, why);
        case SQLITE_IOERR: ThrowErrno(EIO, why);
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN: ThrowErrno(EACCES, why);
        default: throw std::runtime_error(why);
        }
    }

    fs::path file_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// The usn of -1 marks the deck as not yet synchronized, and conf 1 points to the options with id 1
// from DeckOptionsJson.
QJsonObject DeckJson(std::int64_t id, const std::string& name, std::int64_t modSeconds) {
    const QJsonArray today{0, 0};
    return QJsonObject{{"id", qint64(id)},
                       {"name", QString::fromStdString(name)},
                       {"mod", qint64(modSeconds)},
                       {"usn", -1},
                       {"lrnToday", today},
                       {"revToday", today},
                       {"newToday", today},
                       {"timeToday", today},
                       {"collapsed", false},
                       {"browserCollapsed", false},
                       {"desc", ""},
                       {"dyn", 0},
                       {"conf", 1},
                       {"extendNew", 10},
                       {"extendRev", 50}};
}

// ord is the field's place in the note, counted from 0, and must follow the order in which
// StagePackage joins the fields.
QJsonObject FieldJson(const char* name, int ord) {
    return QJsonObject{{"name", name}, {"ord", ord},     {"sticky", false}, {"rtl", false},
                       {"font", "Arial"}, {"size", 20}, {"media", QJsonArray{}}};
}

// Field 0 is the picture and field 1 the answer, and several entries rely on that: sortf 1 matches
// the sfld value StagePackage stores, and req says that card 0 exists when field 0 is filled.
QJsonObject ModelJson(std::int64_t deckId) {
    const QJsonObject card{{"name", "Picture and answer"},
                           {"ord", 0},
                           {"qfmt", kFront},
                           {"afmt", kBack},
                           {"bqfmt", ""},
                           {"bafmt", ""},
                           {"did", QJsonValue::Null},
                           {"bfont", ""},
                           {"bsize", 0}};
    return QJsonObject{{"id", qint64(kModelId)},
                       {"name", kModelName},
                       {"type", 0},
                       {"mod", qint64(kModelMod)},
                       {"usn", -1},
                       {"sortf", 1},  // the browser sorts by the answer
                       {"did", qint64(deckId)},
                       {"tmpls", QJsonArray{card}},
                       {"flds", QJsonArray{FieldJson("Picture", 0), FieldJson("Answer", 1)}},
                       {"css", kCss},
                       {"latexPre", kLatexPre},
                       {"latexPost", "\\end{document}"},
                       {"latexsvg", false},
                       {"req", QJsonArray{QJsonArray{0, "any", QJsonArray{0}}}},
                       {"tags", QJsonArray{}},
                       {"vers", QJsonArray{}}};
}

// The one set of options in the package. Its id 1 must stay equal to the conf of DeckJson and to
// the key "1" under which WriteCollectionRow stores it.
QJsonObject DeckOptionsJson() {
    return QJsonObject{
        {"id", 1},
        {"name", "Default"},
        {"mod", 0},
        {"usn", 0},
        {"maxTaken", 60},
        {"autoplay", true},
        {"timer", 0},
        {"replayq", true},
        {"dyn", false},
        {"new", QJsonObject{{"bury", false},
                            {"delays", QJsonArray{1, 10}},
                            {"initialFactor", 2500},
                            {"ints", QJsonArray{1, 4, 0}},
                            {"order", 1},  // in the order of the due numbers: the bank's
                            {"perDay", 20},
                            {"separate", true}}},
        {"rev", QJsonObject{{"bury", false},
                            {"ease4", 1.3},
                            {"fuzz", 0.05},
                            {"ivlFct", 1},
                            {"maxIvl", 36500},
                            {"minSpace", 1},
                            {"perDay", 200},
                            {"hardFactor", 1.2}}},
        {"lapse", QJsonObject{{"delays", QJsonArray{10}},
                              {"leechAction", 1},
                              {"leechFails", 8},
                              {"minInt", 1},
                              {"mult", 0}}}};
}

std::string Compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// A JSON string of an ASCII file name.
std::string JsonName(const std::string& name) {
    // QJsonDocument writes only arrays and objects, so the name is wrapped in an array and the
    // brackets are cut off again: ["a.jpg"] becomes "a.jpg" with its quotes.
    return QJsonDocument(QJsonArray{QString::fromStdString(name)}).toJson(QJsonDocument::Compact).mid(1).chopped(1).toStdString();
}

// The package's decks: the assessment's, then one per topic; topics whose names Anki would take
// for one deck (it ignores letter case) share it. Ids are handed out from nextId on.
struct Decks {
    std::int64_t topId = 0;
    std::vector<std::pair<std::int64_t, std::string>> list;  // id, name, in the order made
    // Filled for the same topic ids as tagOfTopic, so a topic found in one map is also in the
    // other.
    std::map<std::int32_t, std::int64_t> deckOfTopic;
    std::map<std::int32_t, std::string> tagOfTopic;
};

// Uses one id for the assessment's deck and at most one per topic, and leaves nextId at the first
// unused one. With the topics "Cells" and "CELLS" in "Biology", only "Biology::Cells" is made, in
// the spelling met first, and both topics point to it. Their tags keep their own spelling.
Decks DecksOf(const Assessment& a, std::int64_t& nextId) {
    Decks decks;
    const std::string top = DeckLevel(a.name);
    decks.topId = nextId++;
    std::map<QString, std::int64_t> deckOfName;  // case-folded name -> id
    decks.list.emplace_back(decks.topId, top);
    deckOfName[QString::fromStdString(top).toCaseFolded()] = decks.topId;
    for (const TopicRec& t : a.topics) {
        const std::string name = top + "::" + DeckLevel(t.Topic);
        const QString key = QString::fromStdString(name).toCaseFolded();
        if (!deckOfName.count(key)) {
            deckOfName[key] = nextId;
            decks.list.emplace_back(nextId++, name);
        }
        decks.deckOfTopic[t.TopicID] = deckOfName[key];
        decks.tagOfTopic[t.TopicID] = TagLevel(t.Topic);
    }
    return decks;
}

// The collection's one row of settings: its decks, tags, note type and where new cards go next.
void WriteCollectionRow(CollectionFile& col, const Decks& decks, const std::map<std::string, int>& tags,
                        std::int64_t nextPosition, std::int64_t madeAtMs) {
    const std::int64_t seconds = madeAtMs / 1000;
    // Deck 1 is added besides the package's own decks because conf below names it as the current
    // and active deck.
    QJsonObject deckList{{"1", DeckJson(1, "Default", seconds)}};
    for (const auto& [id, name] : decks.list) deckList[QString::number(id)] = DeckJson(id, name, seconds);
    QJsonObject tagList;
    for (const auto& [tag, usn] : tags) tagList[QString::fromStdString(tag)] = usn;
    const QJsonObject conf{{"nextPos", qint64(nextPosition)}, {"estTimes", true},      {"activeDecks", QJsonArray{1}},
                           {"sortType", "noteFld"},   {"timeLim", 0},          {"sortBackwards", false},
                           {"addToCur", true},        {"curDeck", 1},          {"newBury", true},
                           {"newSpread", 0},          {"dueCounts", true},     {"curModel", QString::number(kModelId)},
                           {"collapseTime", 1200}};
    sqlite3_stmt* row = col.Prepare("INSERT INTO col VALUES (1, ?, ?, ?, 11, 0, 0, 0, ?, ?, ?, ?, ?)");
    // The creation time is in seconds, rounded down to midnight UTC: 1700000000 becomes
    // 1699920000. The two times after it are in milliseconds.
    col.Bind(row, 1, seconds - seconds % 86400);
    col.Bind(row, 2, madeAtMs);
    col.Bind(row, 3, madeAtMs);
    col.Bind(row, 4, Compact(conf));
    col.Bind(row, 5, Compact(QJsonObject{{QString::number(kModelId), ModelJson(decks.topId)}}));
    col.Bind(row, 6, Compact(deckList));
    col.Bind(row, 7, Compact(QJsonObject{{"1", DeckOptionsJson()}}));
    col.Bind(row, 8, Compact(tagList));
    col.Step(row);
}

}  // namespace

UnusablePicture::UnusablePicture(std::int32_t solIndex, const std::string& why)
    : std::runtime_error(why),
      solIndex_(solIndex) {}

OneBasedList<fs::path> StagePackage(const Assessment& a, const fs::path& folder, std::int64_t madeAtMs) {
    const std::int64_t seconds = madeAtMs / 1000;
    const std::int64_t count = a.questions.UBound();

    // Leaves room for one id per question, one per topic and one for the top deck, so that all of
    // them lie below madeAtMs. With madeAtMs 1000000, three questions and two topics the ids start
    // at 999994: decks take up to 999996 and notes 999997 to 999999. Topics that share a deck
    // leave some ids unused at the end.
    std::int64_t nextId = madeAtMs - count - a.topics.UBound() - 1;
    const Decks decks = DecksOf(a, nextId);
    std::map<std::int32_t, const SubtopicRec*> subtopicOf;
    // The map points into the assessment's own list, which must stay unchanged while the map is in
    // use. If a number occurs twice, the later subtopic counts.
    for (const SubtopicRec& s : a.subtopics) subtopicOf[s.SubtopicNum] = &s;

    CollectionFile col(folder / "collection.anki2");
    sqlite3_stmt* note = col.Prepare("INSERT INTO notes VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, 0, '')");
    // The zeros for type and queue make it a new card, and for a new card due is its place in the
    // queue rather than a date.
    sqlite3_stmt* card = col.Prepare("INSERT INTO cards VALUES (?, ?, ?, 0, ?, -1, 0, 0, ?, 0, 0, 0, 0, 0, 0, 0, 0, '')");
    OneBasedList<fs::path> entries;
    entries.Append(folder / "collection.anki2");
    std::string media = "{";
    std::map<std::string, int> tags;  // Anki's list of the collection's tags
    // Read only after DecksOf has moved nextId past the deck ids; taken earlier, the notes would
    // reuse them.
    const std::int64_t firstNote = nextId;
    std::int64_t position = 0;
    for (const QuestionRec& q : a.questions) {
        // One picture at a time: read, checked, written as the next numbered entry.
        const std::string bytes = ReadPicture(q.SOLIndex);
        // Checked before anything of this question is written; one unusable picture ends the whole
        // package.
        if (const JpegProbe::Result probe = JpegProbe::ProbeBytes(bytes); !probe.ok) throw UnusablePicture(q.SOLIndex, probe.error);
        const std::string entry = std::to_string(position);
        // Part of the content's SHA-1 is in the name, as in "quizloom-12-1a2b3c4d.jpg", so a
        // changed picture gets a new name while an unchanged one keeps its name in later packages.
        const std::string picture = "quizloom-" + std::to_string(q.SOLIndex) + "-" + Sha1(bytes).left(4).toHex().toStdString() + ".jpg";
        WriteNew(folder / entry, bytes);
        entries.Append(folder / entry);
        media += (position ? ", \"" : "\"") + entry + "\": " + JsonName(picture);

        std::string noteTags;
        std::int64_t deck = decks.topId;
        // A question whose topic is not in the list goes into the assessment's own deck and gets
        // no tags.
        if (const auto t = decks.tagOfTopic.find(q.TopicID); t != decks.tagOfTopic.end()) {
            deck = decks.deckOfTopic.at(q.TopicID);
            noteTags = " " + t->second;
            tags[t->second] = 0;
            // The subtopic counts only if it belongs to the question's own topic; otherwise the
            // note keeps the topic's tag alone.
            if (const auto s = subtopicOf.find(q.SubtopicNum); s != subtopicOf.end() && s->second->TopicID == q.TopicID) {
                const std::string sub = t->second + "::" + TagLevel(s->second->Subtopic);
                noteTags += " " + sub;
                tags[sub] = 0;
            }
            // Anki keeps a note's tags with a blank before and after each one, so the result looks
            // like " Cells Cells::Mitosis ".
            noteTags += " ";
        }
        const std::string answer = FieldHtml(q.Answer);
        const std::string sortField = Stripped(answer);
        const std::int64_t id = firstNote + position;
        col.Bind(note, 1, id);
        col.Bind(note, 2, NoteGuid(a.name, q.SOLIndex));
        col.Bind(note, 3, kModelId);
        col.Bind(note, 4, seconds);
        col.Bind(note, 5, noteTags);
        // The file name must be the one listed for this entry in media, since that is how Anki
        // finds the picture. It holds only letters, digits, hyphens and a dot, so it needs no
        // escaping.
        col.Bind(note, 6, "<img src=\"" + picture + "\">" + kFieldSeparator + answer);
        col.Bind(note, 7, sortField);
        col.Bind(note, 8, Checksum(sortField));
        col.Step(note);
        col.Bind(card, 1, id);
        // Each note has exactly one card, so the card takes the note's id; the two tables number
        // their rows separately.
        col.Bind(card, 2, id);
        col.Bind(card, 3, deck);
        col.Bind(card, 4, seconds);
        col.Bind(card, 5, position + 1);  // new cards in the bank's order
        col.Step(card);
        ++position;
    }
    media += "}";

    // Comes after the loop because it needs all the tags and the final position. After three
    // questions the cards have the places 1 to 3, and the next new card gets 4.
    WriteCollectionRow(col, decks, tags, position + 1, madeAtMs);
    // The collection has been in the list of entries from the start, but it is complete only from
    // here on, so it must be closed before the list is returned for packing.
    col.Finish();

    WriteNew(folder / "media", media);
    entries.Append(folder / "media");
    return entries;
}

void WritePackage(const Assessment& assessment, const fs::path& folder, const fs::path& target, IZipProgress& progress) {
    // Taken once, so that the ids and the dates in the package rest on the same moment.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const OneBasedList<fs::path> entries = StagePackage(assessment, folder, now);
    cZip zip;
    zip.ZipFileName(target);
    zip.PackFolder(folder);
    zip.AddFilesToZip(entries, progress);
}

}  // namespace Anki
