#!/usr/bin/env bash
# Times the whole icon job of icon_job, once in a fresh process, against the pipeline a
# Linux user would script for the same picture with ImageMagick (the white that reaches the
# border flood-filled transparent, -resize to the seven sizes), icoutils (icotool -c makes the
# ICO) and icnsutils (png2icns makes the ICNS). The two run in alternation, the job first in
# one round and the pipeline first in the next, for each kind of picture; printed are each
# one's median wall time, the job's median fresh pages, and the median of the ratios
# pipeline / job of the pairs.
#
#   bench/compare_pipeline.sh [ICON_JOB] [ROUNDS] [PICTURE ...]
#
# ICON_JOB: the program that runs the job once (build-release/bench/icon_job by default; build
# it Release). ROUNDS: pairs per kind (11). PICTUREs: picture files to time in place of the
# job's two kinds of picture, each named by its file name. Files go to a new folder in TMPDIR (/tmp by
# default): the job flushes its files to disk as the program does, so a folder on tmpfs
# (TMPDIR=/dev/shm) times the work without the disk. CONVERT names ImageMagick's convert
# (magick, else Debian's /usr/bin/convert, else convert on the PATH). Without the three tools
# only the job is timed.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
job=${1:-$top/build-release/bench/icon_job}
rounds=${2:-11}
[ -x "$job" ] || { echo "No benchmark program at $job: build it first (cmake --build build-release)." >&2; exit 2; }

if [ -z "${CONVERT:-}" ]; then
  if command -v magick >/dev/null; then CONVERT=$(command -v magick)
  elif [ -x /usr/bin/convert ]; then CONVERT=/usr/bin/convert
  else CONVERT=$(command -v convert || true)
  fi
fi
pipeline=yes
for tool in "$CONVERT" icotool png2icns; do
  if [ -z "$tool" ] || ! command -v "$tool" >/dev/null; then
    echo "Missing ${tool:-convert}: timing the job alone (apt-get install imagemagick icoutils icnsutils)."
    pipeline=
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/icon-pipeline.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The pipeline for one picture: transparent where the white reaches the border (a white
# frame added first, so that the fill starts from every border pixel, and shaved off after),
# the seven sizes as PNG files, then the ICO of six and the ICNS of six of them. The sizes are
# written as 8-bit RGBA (PNG32:), as the job writes them: of a picture with few colours
# ImageMagick would write a palette of 4 bits or fewer a pixel, which png2icns refuses.
run_pipeline() {
  local in=$1 out=$2
  "$CONVERT" "$in" -alpha set -bordercolor white -border 1 -fill none -draw 'color 0,0 floodfill' -shave 1x1 \
    -write "PNG32:$out/512.png" \
    \( +clone -resize 256x256 -write "PNG32:$out/256.png" +delete \) \
    \( +clone -resize 128x128 -write "PNG32:$out/128.png" +delete \) \
    \( +clone -resize 48x48 -write "PNG32:$out/48.png" +delete \) \
    \( +clone -resize 32x32 -write "PNG32:$out/32.png" +delete \) \
    \( +clone -resize 24x24 -write "PNG32:$out/24.png" +delete \) \
    -resize 16x16 "PNG32:$out/16.png"
  icotool -c -o "$out/job.ico" "$out"/{16,24,32,48,128,256}.png
  png2icns "$out/job.icns" "$out"/{16,32,48,128,256,512}.png >/dev/null
}

# Microseconds since the epoch, in the variable named by $1: read in this shell, since a
# command substitution would time the fork of a subshell too.
now() { local t=$EPOCHREALTIME; printf -v "$1" '%s' "${t/./}"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "Job: $job (a fresh process a run); $rounds rounds a kind; files in ${TMPDIR:-/tmp}"
[ -n "$pipeline" ] && echo "Pipeline: $CONVERT, icotool, png2icns"
pictures=("${@:3}")
[ ${#pictures[@]} -eq 0 ] && pictures=(shapes photo)
for picture in "${pictures[@]}"; do
  if [ -f "$picture" ]; then
    kind=$(basename "$picture")
    input=$picture
  else
    kind=$picture
    input="$work/$kind.png"
    "$job" --write-picture="$kind" "$input"
  fi
  jobs_ms=() pipe_ms=() ratios=() pages=()
  # One pair unrounded first, so that both start from warm file caches.
  for round in $(seq 0 "$rounds"); do
    # Job then pipeline in one round, pipeline then job in the next, so that neither gains
    # from its place in the pair.
    order="job pipeline"
    [ $((round % 2)) -eq 1 ] && order="pipeline job"
    b=
    for which in $order; do
      [ "$which" = pipeline ] && [ -z "$pipeline" ] && continue
      out=$(mktemp -d "$work/out.XXXXXX")
      now start
      if [ "$which" = job ]; then
        line=$("$job" --once="$kind" --input="$input" --folder="$out")
      else
        run_pipeline "$input" "$out"
      fi
      now end
      rm -rf "$out"
      if [ "$which" = job ]; then a=$((end - start)); else b=$((end - start)); fi
    done
    [ "$round" -eq 0 ] && continue
    jobs_ms+=("$(awk -v us="$a" 'BEGIN { print us / 1000 }')")
    pages+=("$(sed -n 's/.*fresh_pages=\([0-9]*\).*/\1/p' <<<"$line")")
    if [ -n "$b" ]; then
      pipe_ms+=("$(awk -v us="$b" 'BEGIN { print us / 1000 }')")
      ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { print b / a }')")
    fi
  done
  printf '%-7s job %8.1f ms, %6d fresh pages' "$kind" "$(printf '%s\n' "${jobs_ms[@]}" | median)" \
    "$(printf '%s\n' "${pages[@]}" | median)"
  if [ -n "$pipeline" ]; then
    printf '; pipeline %8.1f ms; pipeline / job %5.2fx (pairs %s to %s)' \
      "$(printf '%s\n' "${pipe_ms[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | median)" \
      "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
  fi
  printf '\n'
done
