#!/usr/bin/env bash
# check_store_layer.sh SOURCE_DIR
# Only the engine layer talks to SQLite and libpq, and every statement sent to a bank is written
# where the store's headers say: Statements.h (the program's), bank/BankStatements.h (only
# quizloom-bank's), and the two engines (their own: transactions, table checks, a server's
# pictures). The Anki package is a SQLite file of its own, not a bank, and writes its own. And the
# store reports, the windows show: nothing in store/ shows a message, not even the loaders of
# modMain, the windows' shared module, which return theirs to the window that loads.
set -uo pipefail
src=$1/src
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

engine='^src/store/(SqliteEngine\.cpp|PostgresEngine\.cpp|LibPq\.(h|cpp)|StoreAddress\.cpp)$'
anki='^src/exchange/AnkiPackage\.cpp$'

cd "$1" || exit 2
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ $file =~ $engine || $file =~ $anki ]] || fail "past the engine layer: $hit"
done < <(grep -rnE '#include +[<"](sqlite3\.h|libpq-fe\.h|store/LibPq\.h)[>"]|\bsqlite3_[a-z_]+\(|\bPq\(\)' \
           --include='*.cpp' --include='*.h' src)

statements='^src/(store/Statements\.h|bank/BankStatements\.h|store/SqliteEngine\.cpp|store/PostgresEngine\.cpp)$'
# A text that starts as a statement does: a select with its from or of a function, or the first
# words of a change.
sql='"[[:space:]]*(([Ss][Ee][Ll][Ee][Cc][Tt]|[Ww][Ii][Tt][Hh])[[:space:]][^"]*[[:space:]][Ff][Rr][Oo][Mm][[:space:]]'
sql+='|[Ss][Ee][Ll][Ee][Cc][Tt][[:space:]]*"|[Ss][Ee][Ll][Ee][Cc][Tt][[:space:]]+[A-Za-z_]+\('
sql+='|[Ii][Nn][Ss][Ee][Rr][Tt][[:space:]]+[Ii][Nn][Tt][Oo][[:space:]]|[Dd][Ee][Ll][Ee][Tt][Ee][[:space:]]+[Ff][Rr][Oo][Mm][[:space:]]'
sql+='|[Uu][Pp][Dd][Aa][Tt][Ee][[:space:]]+[A-Za-z]+[[:space:]]+[Ss][Ee][Tt][[:space:]]'
sql+='|([Cc][Rr][Ee][Aa][Tt][Ee]|[Dd][Rr][Oo][Pp]|[Aa][Ll][Tt][Ee][Rr])[[:space:]]+([Tt][Aa][Bb][Ll][Ee]|[Ii][Nn][Dd][Ee][Xx]|[Rr][Oo][Ll][Ee])[[:space:]]'
sql+='|[Pp][Rr][Aa][Gg][Mm][Aa][[:space:]]|[Ll][Ii][Ss][Tt][Ee][Nn][[:space:]]|[Gg][Rr][Aa][Nn][Tt][[:space:]]|[Dd][Oo][[:space:]]+\$\$|[Ss][Ee][Tt][[:space:]]+[Ll][Oo][Cc][Aa][Ll][[:space:]]'
sql+='|([Bb][Ee][Gg][Ii][Nn]|[Cc][Oo][Mm][Mm][Ii][Tt]|[Rr][Oo][Ll][Ll][Bb][Aa][Cc][Kk])([[:space:]]+[Tt][Rr][Aa][Nn][Ss][Aa][Cc][Tt][Ii][Oo][Nn])?")'
while IFS= read -r hit; do
  file=${hit%%:*}
  [[ $file =~ $statements || $file =~ $anki ]] || fail "a statement outside the statement files: $hit"
done < <(grep -rnE "$sql" --include='*.cpp' --include='*.h' src)

while IFS= read -r hit; do fail "a message shown from the store: $hit"; done < <(
  grep -rnE '#include +"platform/(Dialogs|ConsoleDialogs)\.h"|\b(MsgBox|ShowMessages|AskYesNo|InputBox|Dialogs)\(' \
    --include='*.cpp' --include='*.h' src/store)

[ "$failures" -eq 0 ] || { echo "$failures problem(s)" >&2; exit 1; }
