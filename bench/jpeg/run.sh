#!/usr/bin/env bash
# cJpeg (through tools/jpegenc) against libjpeg-turbo's cjpeg in its nearest configuration
# (-quality 75 -optimize -dct float -sample 2x2), both as whole processes on the same PPM,
# side by side in alternating rounds. Prints "name value unit" lines; times are medians.
set -euo pipefail
build=${QUIZLOOM_BENCH_BUILD:?set QUIZLOOM_BENCH_BUILD to the build folder}
corpus=$build/corpus  # the screenshots tools/mkscreens draws
rounds=${JPEG_BENCH_ROUNDS:-21}
jpegenc=$build/bin/jpegenc
png2ppm=$build/bench/bin/png2ppm
psnr=$build/bench/bin/jpegpsnr
cjpeg=$(command -v cjpeg) || { echo "cjpeg (libjpeg-turbo-progs) is missing" >&2; exit 1; }
for tool in "$jpegenc" "$png2ppm" "$psnr"; do
  [ -x "$tool" ] || { echo "missing $tool: build the target jpeg_bench" >&2; exit 1; }
done
ls "$corpus"/*.png >/dev/null || { echo "no screenshots in $corpus: build the target jpeg_bench" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall time of one command in microseconds (bash's clock: no extra process is started).
elapsed() {
  local t0=$EPOCHREALTIME
  "$@" >/dev/null
  local t1=$EPOCHREALTIME
  echo $(( (${t1/./} - ${t0/./}) ))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for picture in "$corpus"/*.png; do
  name=$(basename "$picture" .png)
  ppm=$work/$name.ppm
  "$png2ppm" "$picture" "$ppm"
  ours=() theirs=()
  for ((i = 0; i < rounds; i++)); do
    # jpegenc never replaces a file, so every round writes a new one.
    ours+=("$(elapsed "$jpegenc" -q 75 -s 2,2,1,1,1,1 "$ppm" "$work/$name.$i.jpg")")
    theirs+=("$(elapsed "$cjpeg" -quality 75 -optimize -dct float -sample 2x2 -outfile "$work/$name.cjpeg.jpg" "$ppm")")
  done
  our_time=$(printf '%s\n' "${ours[@]}" | median)
  their_time=$(printf '%s\n' "${theirs[@]}" | median)
  our_bytes=$(stat -c %s "$work/$name.0.jpg")
  their_bytes=$(stat -c %s "$work/$name.cjpeg.jpg")
  read -r our_luma our_rgb < <("$psnr" "$ppm" "$work/$name.0.jpg")
  read -r their_luma their_rgb < <("$psnr" "$ppm" "$work/$name.cjpeg.jpg")
  awk -v n="jpeg.$name" -v ot="$our_time" -v tt="$their_time" -v ob="$our_bytes" -v tb="$their_bytes" \
      -v ol="$our_luma" -v tl="$their_luma" -v orgb="$our_rgb" -v trgb="$their_rgb" 'BEGIN {
    printf "%s.time_vs_cjpeg %.3f ratio\n", n, ot / tt
    printf "%s.time %.2f ms\n", n, ot / 1000
    printf "%s.cjpeg_time %.2f ms\n", n, tt / 1000
    printf "%s.bytes_vs_cjpeg %.4f ratio\n", n, ob / tb
    printf "%s.bytes %d bytes\n", n, ob
    printf "%s.cjpeg_bytes %d bytes\n", n, tb
    printf "%s.psnr_luma %.3f dB\n", n, ol
    printf "%s.cjpeg_psnr_luma %.3f dB\n", n, tl
    printf "%s.psnr_rgb %.3f dB\n", n, orgb
    printf "%s.cjpeg_psnr_rgb %.3f dB\n", n, trgb
  }'
done
