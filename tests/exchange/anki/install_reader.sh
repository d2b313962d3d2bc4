#!/usr/bin/env bash
# Installs the independent Anki package reader the tests read our packages with (anki-reader from
# npm, which opens the collection with sql.js and the zip with zip.js) into a folder of the build.
# The build runs it; it fails, so that the build fails, when it cannot install.
set -euo pipefail
dir=${1:?usage: install_reader.sh FOLDER}
version=0.3.0
installed=$dir/node_modules/anki-reader/package.json
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
command -v node >/dev/null || { echo "node is missing: run scripts/deps.sh --test" >&2; exit 1; }
command -v npm >/dev/null || { echo "npm is missing: run scripts/deps.sh --test" >&2; exit 1; }
mkdir -p "$dir"
# Another run of the same build may be installing too: one at a time.
exec 9>"$dir/.install.lock"
flock 9
if [ -f "$installed" ] && grep -q "\"version\": \"$version\"" "$installed"; then
  exit 0
fi
npm install --silent --no-audit --no-fund --no-save --prefix "$dir" "anki-reader@$version" >&2
grep -q "\"version\": \"$version\"" "$installed"
