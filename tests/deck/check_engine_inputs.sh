#!/usr/bin/env bash
# check_engine_inputs.sh SOURCE_DIR
# The engines take what they work on as parameters: the draw and the deck builders read none of
# the windows' shared state in modMain (its records and list type they may use), and the bank
# tool's commands never swap the global program folder (the tool chooses it once, at its start).
# And the deck and sheet builders show no message: they return what went wrong, and the window or
# tool that asked shows it.
set -uo pipefail
cd "$1" || exit 2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

while IFS= read -r hit; do fail "an engine reads the windows' state: $hit"; done < <(
  grep -nE 'modMain::|using namespace modMain' \
    src/deck/DeckDraw.h src/deck/DeckDraw.cpp src/deck/DeckBuilder.h src/deck/DeckBuilder.cpp \
    src/deck/PdfHandout.h src/deck/PdfHandout.cpp)
while IFS= read -r hit; do fail "a builder shows a message: $hit"; done < <(
  grep -nE '#include +"platform/(Dialogs|ConsoleDialogs)\.h"|\b(MsgBox|AskYesNo|InputBox|Dialogs)\(' \
    src/deck/DeckDraw.h src/deck/DeckDraw.cpp src/deck/DeckBuilder.h src/deck/DeckBuilder.cpp \
    src/deck/PdfHandout.h src/deck/PdfHandout.cpp src/deck/PdfPictures.h src/deck/PdfPictures.cpp)
while IFS= read -r hit; do fail "a command swaps the program folder: $hit"; done < <(
  grep -nE 'Paths::SetProgramFolder' src/bank/*.cpp | grep -v '^src/bank/quizloom_bank\.cpp:')

[ "$failures" -eq 0 ] || { echo "$failures problem(s)" >&2; exit 1; }
