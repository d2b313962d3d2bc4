#!/usr/bin/env bash
# Installs, through apt-get, whatever of Quizloom's Debian packages is missing. Quiet when nothing is.
#   scripts/deps.sh          build and run dependencies
#   scripts/deps.sh --test   the same plus what the tests need (Node.js and npm among them)
#   scripts/deps.sh --bench  the same as --test plus the benchmarks' peers (img2pdf, ImageMagick,
#                            the sqlite3 tool); bench/run skips a figure whose peer is missing
#   scripts/deps.sh --screens  the same plus a virtual screen and tools to look at the windows
#                              (see scripts/screens-prepare.sh)
set -euo pipefail

# qt6-tools-dev and qt6-l10n-tools: lupdate and lrelease for the translations; qt6-translations-l10n: Qt's
# own texts (standard buttons, file dialogs) in the languages Quizloom speaks.
packages=(g++ cmake make pkg-config dpkg-dev qt6-base-dev qt6-qpa-plugins libqt6svg6 libsqlite3-dev libzip-dev zlib1g-dev libjpeg62-turbo-dev
          libgtest-dev libgmock-dev libpq-dev qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)
if [ "${1:-}" = "--test" ] || [ "${1:-}" = "--bench" ]; then
  packages+=(libjpeg-turbo-progs poppler-utils zip unzip postgresql
             libreoffice-impress fonts-crosextra-carlito fonts-liberation fonts-dejavu-core
             lintian appstream desktop-file-utils man-db file)
  # The Anki package tests read packages with a reader from npm: Node.js and npm, unless a Node.js
  # with its own npm is installed already.
  command -v node >/dev/null && command -v npm >/dev/null || packages+=(nodejs npm)
fi
if [ "${1:-}" = "--bench" ]; then
  packages+=(img2pdf imagemagick sqlite3)
fi
if [ "${1:-}" = "--screens" ]; then
  packages+=(xvfb xauth imagemagick x11-apps xdotool xclip sqlite3 unzip)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
