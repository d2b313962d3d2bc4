#!/usr/bin/env bash
# check_desktop.sh SOURCE_DIR VERSION
# The desktop entry is valid and has keywords for the menus' search; the AppStream metadata is valid
# (without the network), describes the program, captions every screenshot, names the desktop entry
# it belongs to, and its newest release is the version the build makes.
set -uo pipefail
source=$1
version=$2
desktop=$source/resources/quizloom.desktop
metainfo=$source/resources/io.github.quizloom.Quizloom.metainfo.xml
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then :; else fail "desktop-file-validate: $out"; fi
grep -Eq '^Keywords=[^;]+;' "$desktop" || fail "$desktop has no Keywords= line"

if [ -f "$metainfo" ]; then
  out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
  # Pedantic notes are advice; anything that is an error, a warning or an info is a fault here.
  grep -E '^[EWI]:' <<<"$out" && fail "appstreamcli reports issues in $metainfo"
  grep -q '<description>' "$metainfo" || fail "$metainfo has no description"
  shots=$(grep -c '<screenshot[ >]' "$metainfo")
  captions=$(grep -c '<caption>' "$metainfo")
  [ "$shots" -gt 0 ] || fail "$metainfo has no screenshots"
  [ "$shots" -eq "$captions" ] || fail "$metainfo: $shots screenshots, $captions captions"
  # Each screenshot is one of the repository's, at the size the metadata gives.
  while read -r width height url; do
    shot=$source/resources/screenshots/$(basename "$url")
    if [ ! -f "$shot" ]; then fail "the screenshot $url is not in resources/screenshots"; continue; fi
    grep -q "PNG image data, $width x $height," <<<"$(file "$shot")" || fail "$shot is not $width x $height: $(file -b "$shot")"
  done < <(sed -n 's:.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>.*:\1 \2 \3:p' "$metainfo")
  images=$(grep -c '<image type="source" width="[0-9]*" height="[0-9]*">' "$metainfo")
  [ "$images" -eq "$shots" ] || fail "$metainfo: $shots screenshots, $images images with their sizes"
  newest=$(grep -o '<release [^>]*version="[^"]*"' "$metainfo" | head -1 | sed 's/.*version="\([^"]*\)"/\1/')
  [ "$newest" = "$version" ] || fail "the newest release in $metainfo is \"$newest\", the build makes $version"
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ "$launchable" = "$(basename "$desktop")" ] || fail "$metainfo launches \"$launchable\", not $(basename "$desktop")"
else
  fail "no AppStream metadata $metainfo"
fi
[ $failures -eq 0 ] && echo "desktop entry and AppStream metadata valid"
exit $((failures > 0))
