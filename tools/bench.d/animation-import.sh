#!/usr/bin/env bash
# GIF import against ImageMagick reading the same files: four photo-like
# 1024x1024 frames (plasma fractals reduced to 256 colours), imported end to
# end through the command, and 5,000 frames of 8x8, which the import must
# refuse fast and with little memory. ImageMagick's figures are one `convert`
# that decodes and composes every frame to raw RGBA (best of three) and its
# peak memory (the 5,000 frames are ImageMagick's two frames repeated by
# gifsicle). Targets: the 4-frame import within 2x ImageMagick's decode;
# the refusal under 10 ms with under 4 MiB of extra memory.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
[ -x "$build/vintra_bench" ] || exit 0
gifs=$(mktemp -d)
trap 'rm -rf "$gifs"' EXIT

photos=()
for i in 0 1 2 3; do photos+=("(" -seed $((i + 1)) -size 1024x1024 plasma:fractal ")"); done
/usr/bin/convert "${photos[@]}" +dither -colors 256 -delay 10 "$gifs/photo-4x1024.gif"
# ImageMagick takes minutes to write thousands of frames; gifsicle repeats two of its frames.
/usr/bin/convert -size 8x8 -delay 10 xc:red xc:blue "$gifs/two-frames.gif"
mapfile -t repeats < <(yes '#0-1' | head -n 2500)
gifsicle "$gifs/two-frames.gif" "${repeats[@]}" >"$gifs/many-frames.gif"

echo "GIF import against ImageMagick (load: $(cut -d' ' -f1-3 /proc/loadavg)):"
# name,iterations,real_time,... with each counter's column named in the header;
# one run per group, since the CSV of one run holds one set of counters.
run() { VINTRA_ANIMATION_BENCH_GIFS=$gifs "$build/vintra_bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null; }
import_csv=$(run 'BM_ImportGif')
refuse_csv=$(run 'BM_RefuseGif')

magick() {  # best of three runs of convert decoding and composing every frame: "<ms> <peak kB>"
  local best="" peak=0
  for _ in 1 2 3; do
    local start end kb
    start=$(date +%s%N)
    kb=$( { /usr/bin/time -f %M /usr/bin/convert "$1" -coalesce rgba:/dev/null; } 2>&1 | tail -n1)
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms peak=$kb; fi
  done
  echo "$best $peak"
}
read -r magick_photo_ms magick_photo_kb <<<"$(magick "$gifs/photo-4x1024.gif")"
read -r magick_many_ms magick_many_kb <<<"$(magick "$gifs/many-frames.gif")"

value() {  # CSV text, benchmark name, column name (real_time or a counter): the value
  echo "$1" | awk -F, -v name="\"$2\"" -v column="$3" '
    NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); if ($i == column) at = i } }
    $1 == name { print $at }'
}
command_ms=$(value "$import_csv" "BM_ImportGifCommand4x1024/min_time:2.000" real_time)
decode_ms=$(value "$import_csv" "BM_ImportGifDecodeOnly4x1024/min_time:2.000" real_time)
command_extra=$(value "$import_csv" "BM_ImportGifCommand4x1024/min_time:2.000" extra_MB)
refuse_ms=$(value "$refuse_csv" "BM_RefuseGif5000Frames/min_time:1.000" real_time)
refuse_kb=$(value "$refuse_csv" "BM_RefuseGif5000Frames/min_time:1.000" extra_kB)
awk -v cms="$command_ms" -v dms="$decode_ms" -v extra="$command_extra" -v mms="$magick_photo_ms" -v mkb="$magick_photo_kb" 'BEGIN {
  verdict = (cms <= 2 * mms) ? "meets target" : "MISSES target"
  printf "  4 x 1024x1024 photo-like: whole command %.0f ms (import alone %.0f ms, %.0f MB extra), ImageMagick %d ms (%.0f MB peak); %s\n",
    cms, dms, extra, mms, mkb / 1024, verdict
}'
awk -v ms="$refuse_ms" -v kb="$refuse_kb" -v mms="$magick_many_ms" -v mkb="$magick_many_kb" 'BEGIN {
  verdict = (ms < 10 && kb < 4096) ? "meets target" : "MISSES target"
  printf "  5,000 frames of 8x8: refused in %.2f ms with %d kB extra; ImageMagick reads them all in %d ms (%.0f MB peak); %s\n",
    ms, kb, mms, mkb / 1024, verdict
}'
