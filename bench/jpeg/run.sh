#!/usr/bin/env bash
# cJpeg (through tools/jpegenc) against libjpeg-turbo's cjpeg, as whole processes on the same PPM,
# in interleaved rounds: cjpeg in its nearest configuration (-quality 75 -optimize -dct float
# -sample 2x2) and as a user gets it by default (-quality 75: integer DCT, standard tables).
# Prints "name value unit" lines; times are medians with the spread (first and third quartile).
#
#   QUIZLOOM_BENCH_BUILD     the build folder (required)
#   QUIZLOOM_BENCH_PICTURES  folder of the screenshots, *.png or *.ppm (default: the build's
#                            corpus, where tools/mkscreens draws question-833x569.png and
#                            desktop-1920x1080.png); a photo-like picture is always made here
#   JPEG_BENCH_ROUNDS        rounds per picture (default 21, at least 21 for reported figures)
#   JPEG_BENCH_CPUS          processors to pin this script, and so every process, to with taskset
#                            (default: the last two it may run on; "0" and "0,1" compare one
#                            processor with two); "none" for no pinning
#   JPEG_BENCH_BASELINE      another jpegenc (an older build) timed in the same rounds
set -euo pipefail
build=${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}
pictures=${QUIZLOOM_BENCH_PICTURES:-$build/corpus}  # default: the screenshots tools/mkscreens draws
rounds=${JPEG_BENCH_ROUNDS:-21}
baseline=${JPEG_BENCH_BASELINE:-}
jpegenc=$build/bin/jpegenc
png2ppm=$build/bench/bin/png2ppm
psnr=$build/bench/bin/jpegpsnr
mkphoto=$build/bench/bin/mkphoto
cjpeg=$(command -v cjpeg) || { echo "cjpeg (libjpeg-turbo-progs) is missing" >&2; exit 1; }
for tool in "$jpegenc" "$png2ppm" "$psnr" "$mkphoto"; do
  [ -x "$tool" ] || { echo "missing $tool: build the target jpeg_bench" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time (package time) is missing" >&2; exit 1; }

cpus=${JPEG_BENCH_CPUS:-}
if [ "$cpus" != none ] && command -v taskset >/dev/null; then
  if [ -z "$cpus" ]; then  # the last two this shell may run on
    allowed=()
    IFS=, read -ra ranges <<<"$(taskset -cp $$ | sed 's/.*: *//')"
    for range in "${ranges[@]}"; do
      for ((c = ${range%-*}; c <= ${range#*-}; c++)); do allowed+=("$c"); done
    done
    if [ ${#allowed[@]} -ge 2 ]; then cpus="${allowed[-2]},${allowed[-1]}"; fi
  fi
  # This shell is pinned, and every process it starts with it: a taskset in front of each timed
  # command would add a program start of its own to every figure.
  if [ -n "$cpus" ]; then taskset -cp "$cpus" $$ >/dev/null || cpus=""; fi
fi
echo "# pinned to: ${cpus:-nothing}; rounds: $rounds" >&2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time of one command in microseconds (bash's clock: no extra process is started).
elapsed() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) ))
}
# Median, first and third quartile of the numbers on stdin.
quartiles() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    q1 = v[int((NR + 3) / 4)]; q3 = v[int((3 * NR + 3) / 4)]
    print m, q1, q3 }'
}
# Peak resident memory of one command in KB, the median of five runs.
peak_kb() {
  for _ in 1 2 3 4 5; do
    rm -f "$work/peak.jpg"
    /usr/bin/time -f %M -o "$work/peak.txt" "$@" >/dev/null
    cat "$work/peak.txt"
  done | quartiles | cut -d' ' -f1
}

inputs=()
if [ -d "$pictures" ]; then
  for picture in "$pictures"/*.png "$pictures"/*.ppm; do
    [ -e "$picture" ] || continue
    name=$(basename "${picture%.*}")
    case "$picture" in
      *.png) "$png2ppm" "$picture" "$work/$name.ppm" ;;
      *) cp "$picture" "$work/$name.ppm" ;;
    esac
    inputs+=("$name")
  done
fi
[ ${#inputs[@]} -gt 0 ] || echo "no screenshots in $pictures (set QUIZLOOM_BENCH_PICTURES); the photo only" >&2
"$mkphoto" 1920 1080 "$work/photo-1920x1080.ppm"
inputs+=(photo-1920x1080)

for name in "${inputs[@]}"; do
  ppm=$work/$name.ppm
  ours=() float=() integer=() old=()
  for ((i = 0; i < rounds; i++)); do
    # jpegenc never replaces a file, so every round writes a new one.
    ours+=("$(elapsed "$jpegenc" -q 75 -s 2,2,1,1,1,1 "$ppm" "$work/$name.$i.jpg")")
    float+=("$(elapsed "$cjpeg" -quality 75 -optimize -dct float -sample 2x2 -outfile "$work/$name.float.jpg" "$ppm")")
    integer+=("$(elapsed "$cjpeg" -quality 75 -outfile "$work/$name.int.jpg" "$ppm")")
    if [ -n "$baseline" ]; then
      old+=("$(elapsed "$baseline" -q 75 -s 2,2,1,1,1,1 "$ppm" "$work/$name.old.$i.jpg")")
    fi
    [ "$i" -gt 0 ] && rm -f "$work/$name.$i.jpg" "$work/$name.old.$i.jpg"
  done
  read -r t_ours q1_ours q3_ours < <(printf '%s\n' "${ours[@]}" | quartiles)
  read -r t_float q1_float q3_float < <(printf '%s\n' "${float[@]}" | quartiles)
  read -r t_int q1_int q3_int < <(printf '%s\n' "${integer[@]}" | quartiles)
  m_ours=$(peak_kb "$jpegenc" -q 75 -s 2,2,1,1,1,1 "$ppm" "$work/peak.jpg")
  m_float=$(peak_kb "$cjpeg" -quality 75 -optimize -dct float -sample 2x2 -outfile "$work/peak.jpg" "$ppm")
  m_int=$(peak_kb "$cjpeg" -quality 75 -outfile "$work/peak.jpg" "$ppm")
  our_bytes=$(stat -c %s "$work/$name.0.jpg")
  float_bytes=$(stat -c %s "$work/$name.float.jpg")
  int_bytes=$(stat -c %s "$work/$name.int.jpg")
  read -r our_luma our_rgb < <("$psnr" "$ppm" "$work/$name.0.jpg")
  read -r float_luma float_rgb < <("$psnr" "$ppm" "$work/$name.float.jpg")
  read -r int_luma int_rgb < <("$psnr" "$ppm" "$work/$name.int.jpg")
  awk -v n="jpeg.$name" -v ot="$t_ours" -v o1="$q1_ours" -v o3="$q3_ours" \
      -v ft="$t_float" -v f1="$q1_float" -v f3="$q3_float" -v it="$t_int" -v i1="$q1_int" -v i3="$q3_int" \
      -v om="$m_ours" -v fm="$m_float" -v im="$m_int" -v ob="$our_bytes" -v fb="$float_bytes" -v ib="$int_bytes" \
      -v ol="$our_luma" -v fl="$float_luma" -v il="$int_luma" -v orgb="$our_rgb" -v frgb="$float_rgb" -v irgb="$int_rgb" 'BEGIN {
    printf "%s.time_vs_cjpeg_float %.3f ratio\n", n, ot / ft
    printf "%s.time_vs_cjpeg_int %.3f ratio\n", n, ot / it
    printf "%s.time %.2f ms (q1 %.2f, q3 %.2f)\n", n, ot / 1000, o1 / 1000, o3 / 1000
    printf "%s.cjpeg_float_time %.2f ms (q1 %.2f, q3 %.2f)\n", n, ft / 1000, f1 / 1000, f3 / 1000
    printf "%s.cjpeg_int_time %.2f ms (q1 %.2f, q3 %.2f)\n", n, it / 1000, i1 / 1000, i3 / 1000
    printf "%s.peak_memory %d KB\n", n, om
    printf "%s.cjpeg_float_peak_memory %d KB\n", n, fm
    printf "%s.cjpeg_int_peak_memory %d KB\n", n, im
    printf "%s.memory_vs_cjpeg_float %.3f ratio\n", n, om / fm
    printf "%s.bytes %d bytes\n", n, ob
    printf "%s.bytes_vs_cjpeg_float %.4f ratio\n", n, ob / fb
    printf "%s.bytes_vs_cjpeg_int %.4f ratio\n", n, ob / ib
    printf "%s.psnr_luma %.3f dB (cjpeg float %.3f, int %.3f)\n", n, ol, fl, il
    printf "%s.psnr_rgb %.3f dB (cjpeg float %.3f, int %.3f)\n", n, orgb, frgb, irgb
  }'
  if [ -n "$baseline" ]; then
    read -r t_old q1_old q3_old < <(printf '%s\n' "${old[@]}" | quartiles)
    m_old=$(peak_kb "$baseline" -q 75 -s 2,2,1,1,1,1 "$ppm" "$work/peak.jpg")
    same=different
    cmp -s "$work/$name.0.jpg" "$work/$name.old.0.jpg" && same=identical
    awk -v n="jpeg.$name" -v t="$t_old" -v a="$q1_old" -v b="$q3_old" -v m="$m_old" -v ot="$t_ours" -v s="$same" 'BEGIN {
      printf "%s.baseline_time %.2f ms (q1 %.2f, q3 %.2f)\n", n, t / 1000, a / 1000, b / 1000
      printf "%s.time_vs_baseline %.3f ratio\n", n, ot / t
      printf "%s.baseline_peak_memory %d KB\n", n, m
      printf "%s.bytes_vs_baseline %s\n", n, s
    }'
  fi
done
