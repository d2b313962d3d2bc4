#!/usr/bin/env bash
# check_deb.sh BUILD_DIR VERSION
# Makes the Debian package from the programs this build made (cpack, no rebuild), checks it with
# lintian, reads its declared dependencies, unpacks it with dpkg -x into a temporary root and runs
# the unpacked programs there: quizloom-bank imports the shipped sample bank into a per-user bank
# prepared from the shipped empty store, checks it, quizloom-deck builds a deck and a test sheet
# from it, and the window program starts on it.
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d "$build/package-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack could not make the package"
fi
deb=$work/out/quizloom_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work/out")"

# Lintian: no error and no warning that the package's overrides do not explain.
if ! lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$work/lintian.log" 2>&1; then
  cat "$work/lintian.log" >&2
  fail "lintian finds faults in the package"
fi

# Declared dependencies.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quizloom ] || fail "the package is called $(field Package)"
[ "$(field Version)" = "$version" ] || fail "the package's version is $(field Version), not $version"
has() { grep -Eq "(^|, )$2( |,|$)" <<<"$1"; }
depends=$(field Depends)
recommends=$(field Recommends)
for p in libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins libsqlite3-0 libzip4 libjpeg62-turbo; do
  has "$depends" "$p" || fail "Depends lacks $p: $depends"
done
has "$recommends" libpq5 || fail "Recommends lacks libpq5: $recommends"
grep -q libpq <<<"$depends" && fail "libpq is a dependency, not only a recommendation: $depends"
grep -q libpq5 <<<"$(field Description)" || fail "the description does not say what libpq5 is for"

root=$work/root
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for f in usr/bin/quizloom usr/bin/quizloom-deck usr/bin/quizloom-bank \
         usr/share/quizloom/Quizloom.mdb usr/share/quizloom/SampleBank.zip \
         usr/share/applications/quizloom.desktop usr/share/metainfo/io.github.quizloom.Quizloom.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/quizloom.svg \
         usr/share/man/man1/quizloom.1.gz usr/share/man/man1/quizloom-deck.1.gz usr/share/man/man1/quizloom-bank.1.gz \
         usr/share/doc/quizloom/copyright usr/share/quizloom/translations/quizloom_de.qm; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
for size in 16 24 32 48 64 128 256; do
  icon=usr/share/icons/hicolor/${size}x${size}/apps/quizloom.png
  [ -f "$root/$icon" ] || fail "the package lacks /$icon"
  grep -q "PNG image data, $size x $size," <<<"$(file "$root/$icon")" || fail "/$icon is not a $size px PNG: $(file -b "$root/$icon")"
done
grep -q "^quizloom ($version) " <<<"$(zcat "$root/usr/share/doc/quizloom/changelog.gz" | head -1)" ||
  fail "the changelog's newest entry is not $version: $(zcat "$root/usr/share/doc/quizloom/changelog.gz" | head -1)"
# A recommendation only holds if no program needs the library to start.
for p in quizloom quizloom-deck quizloom-bank; do
  grep -q 'NEEDED.*libpq' <<<"$(readelf -d "$root/usr/bin/$p")" && fail "$p is linked with libpq"
done
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"

# The unpacked programs, as an installed copy runs them: no QUIZLOOM_HOME, so the per-user data
# folder, prepared from the shipped empty store.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
unset QUIZLOOM_HOME QUIZLOOM_STORE
mkdir -p "$HOME"
bin=$root/usr/bin
for p in quizloom quizloom-deck quizloom-bank; do
  [ "$("$bin/$p" --version)" = "$p $version" ] || fail "unpacked $p --version: $("$bin/$p" --version 2>&1)"
done
sample="Sample Bank: Arithmetic and Geography"
out=$("$bin/quizloom-bank" import "$root/usr/share/quizloom/SampleBank.zip" 2>&1) || fail "quizloom-bank import: $out"
bank=$XDG_DATA_HOME/Quizloom/Quizloom
[ -f "$bank/Quizloom.mdb" ] || fail "the import did not go into the per-user bank $bank: $out"
[ "$(ls "$bank/Files" | wc -l)" -eq 21 ] || fail "the per-user bank holds $(ls "$bank/Files" | wc -l) pictures, not 21"
out=$("$bin/quizloom-bank" check 2>&1) || fail "quizloom-bank check: $out"
out=$("$bin/quizloom-deck" --assessment "$sample" --count 21 --seed 7 --output "$work/quiz.pptx" --pdf "$work/quiz.pdf" 2>&1) ||
  fail "quizloom-deck: $out"
slides=$(unzip -Z1 "$work/quiz.pptx" | grep -cE '^ppt/slides/slide[0-9]+\.xml$')
[ "$slides" -gt 21 ] || fail "the deck has $slides slides, not 21 questions and the key"
grep -q Canberra <<<"$(unzip -p "$work/quiz.pptx" 'ppt/slides/slide*.xml')" || fail "the deck's key lacks an answer of the sample bank"
grep -q Canberra <<<"$(pdftotext "$work/quiz.pdf" -)" || fail "the test sheet's key lacks an answer of the sample bank"
out=$(QT_QPA_PLATFORM=offscreen QUIZLOOM_EXIT_WHEN_READY=1 QUIZLOOM_VIEWER=none timeout 60 "$bin/quizloom" 2>&1)
grep -qx ready <<<"$out" || fail "the unpacked quizloom did not start: $out"

echo "$(basename "$deb"): lintian clean, dependencies declared, the unpacked programs work on the sample bank"
