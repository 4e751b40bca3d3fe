#!/usr/bin/env bash
# GIF export against ImageMagick on the same frames: four photo-like
# 1024x1024 frames (plasma fractals) and 64 frames of 256x256 reduced to 32
# colours. Our figures are the encoder alone and the whole export_gif command
# from the page's JSON arguments; ImageMagick's are one `convert` of the raw
# frames, best of three. Target: faster, and a file at most 1.1 times its size.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-bench}
[ -x "$build/vintra_bench" ] || exit 0
frames=$(mktemp -d)
trap 'rm -rf "$frames"' EXIT

for i in 0 1 2 3; do
  /usr/bin/convert -seed $((i + 1)) -size 1024x1024 plasma:fractal -depth 8 "rgba:$frames/photo-$i.rgba"
done
for i in $(seq 0 63); do
  /usr/bin/convert -seed $((i + 10)) -size 256x256 plasma:fractal +dither -colors 32 -depth 8 "rgba:$frames/few-$i.rgba"
done

echo "GIF export against ImageMagick (load: $(cut -d' ' -f1-3 /proc/loadavg)):"
ours=$(VINTRA_GIF_BENCH_FRAMES=$frames VINTRA_GIF_BENCH_OUT=$frames "$build/vintra_bench" \
  --benchmark_filter='^BM_(Encode|Export)Gif' --benchmark_format=csv 2>/dev/null | grep '^"BM_')

magick_ms() {  # best of three runs of convert with the given size and frames, in milliseconds
  local size=$1 out=$2; shift 2
  local best=""
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    /usr/bin/convert -size "$size" -depth 8 -delay 10 -loop 0 "$@" "$out"
    end=$(date +%s%N)
    local ms=$(((end - start) / 1000000))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

photo_inputs=()
for i in 0 1 2 3; do photo_inputs+=("rgba:$frames/photo-$i.rgba"); done
few_inputs=()
for i in $(seq 0 63); do few_inputs+=("rgba:$frames/few-$i.rgba"); done
magick_photo=$(magick_ms 1024x1024 "$frames/magick-photo.gif" "${photo_inputs[@]}")
magick_few=$(magick_ms 256x256 "$frames/magick-few.gif" "${few_inputs[@]}")

report() {  # label, our benchmark name, ImageMagick ms, our file, ImageMagick's file
  local ms
  ms=$(echo "$ours" | awk -F, -v name="\"$2\"" '$1 == name { printf "%.0f", $3 }')
  local command_ms
  command_ms=$(echo "$ours" | awk -F, -v name="\"$6\"" '$1 == name { printf "%.0f", $3 }')
  local size magick_size
  size=$(stat -c %s "$4")
  magick_size=$(stat -c %s "$5")
  awk -v label="$1" -v ms="$ms" -v cms="$command_ms" -v mms="$3" -v size="$size" -v msize="$magick_size" 'BEGIN {
    ratio = size / msize
    verdict = (ms < mms && ratio <= 1.1) ? "meets target" : "MISSES target"
    printf "  %s: encoder %d ms%s, ImageMagick %d ms; file %d bytes, ImageMagick %d (%.3fx); %s\n",
      label, ms, (cms == "" ? "" : sprintf(", whole command %d ms", cms)), mms, size, msize, ratio, verdict
  }'
}
report "4 x 1024x1024 photo-like" "BM_EncodeGifPhoto4x1024/min_time:2.000" "$magick_photo" \
  "$frames/4-frames.gif" "$frames/magick-photo.gif" "BM_ExportGifCommandPhoto4x1024/min_time:2.000"
report "64 x 256x256, 32 colours" "BM_EncodeGifFewColours64x256/min_time:2.000" "$magick_few" \
  "$frames/64-frames.gif" "$frames/magick-few.gif" ""
