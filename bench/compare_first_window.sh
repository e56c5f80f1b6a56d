#!/usr/bin/env bash
# Times Quillary's first window, the start-up splash, against a minimal Qt 6 widgets program that
# shows one window (minimal_window): the processor time each has used when its first window is
# mapped (first_map), started in turn on an X server of the script's own (Xvfb), each start
# with a fresh home (its own HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME and
# XDG_RUNTIME_DIR, so that no start finds another's preferences, caches or running program).
# A session bus of the script's own runs too, as on a desktop: without one, Qt's menu bar,
# looking for the desktop's global menu, would start dbus-launch (a process of its own, counted
# in Quillary's time) where no desktop program would. NO_SESSION_BUS=1 times without it.
# The two run in alternation, Quillary first in one round and the minimal program first in the
# next; printed are each one's median processor and wall time to the map, the median of the
# ratios Quillary / minimal of the pairs, and the size of each one's window icon
# (_NET_WM_ICON, which the X server stores and the desktop reads).
#
#   bench/compare_first_window.sh [BUILD] [ROUNDS]
#
# BUILD: the build folder (build-release by default; build it Release), whose
# stage/bin/quillary, bench/minimal_window and bench/first_map run. ROUNDS: pairs (11).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-release}
rounds=${2:-11}
quillary=$build/stage/bin/quillary
minimal=$build/bench/minimal_window
first_map=$build/bench/first_map
for program in "$quillary" "$minimal" "$first_map"; do
  [ -x "$program" ] || { echo "No program at $program: build it first (cmake --build $build)." >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)." >&2; exit 2; }
[ -n "${NO_SESSION_BUS:-}" ] || command -v dbus-daemon >/dev/null ||
  { echo "dbus-daemon is missing (apt-get install dbus), or set NO_SESSION_BUS=1." >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/first-window.XXXXXX")
xvfb= bus=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  [ -n "$bus" ] && kill "$bus" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the descriptor it is given.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 2; }
export DISPLAY=:$(head -1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
if [ -z "${NO_SESSION_BUS:-}" ]; then
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" 2>/dev/null
  bus=$(head -1 "$work/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
fi

# One start of a program with a fresh home; prints first_map's line.
start() {
  local home
  home=$(mktemp -d "$work/home.XXXXXX")
  mkdir -m 700 "$home/run"
  HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$home/run "$first_map" "$@"
  rm -rf "$home"
}

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bus_text="a session bus of its own"
[ -n "${NO_SESSION_BUS:-}" ] && bus_text="no session bus"
echo "Quillary: $quillary; minimal: $minimal; display $DISPLAY; $rounds rounds, each start with a fresh home, $bus_text"
q_cpu=() q_wall=() m_cpu=() m_wall=() ratios=()
# One pair unrounded first, so that both start from warm file caches.
for round in $(seq 0 "$rounds"); do
  order="quillary minimal"
  [ $((round % 2)) -eq 1 ] && order="minimal quillary"
  for which in $order; do
    if [ "$which" = quillary ]; then q=$(start "$quillary"); else m=$(start "$minimal"); fi
  done
  [ "$round" -eq 0 ] && continue
  q_cpu+=("$(field cpu_ms <<<"$q")") q_wall+=("$(field wall_ms <<<"$q")")
  m_cpu+=("$(field cpu_ms <<<"$m")") m_wall+=("$(field wall_ms <<<"$m")")
  ratios+=("$(awk -v a="$(field cpu_ms <<<"$q")" -v b="$(field cpu_ms <<<"$m")" 'BEGIN { print a / b }')")
done
for which in quillary minimal; do
  if [ "$which" = quillary ]; then cpu=("${q_cpu[@]}") wall=("${q_wall[@]}") line=$q; else
    cpu=("${m_cpu[@]}") wall=("${m_wall[@]}") line=$m; fi
  printf '%-8s processor %6.1f ms, wall %6.1f ms to the first map; window icon %s bytes, %s images (%s px)\n' \
    "$which" "$(printf '%s\n' "${cpu[@]}" | median)" "$(printf '%s\n' "${wall[@]}" | median)" \
    "$(field icon_bytes <<<"$line")" "$(field icon_images <<<"$line")" "$(field icon_sides <<<"$line")"
done
printf 'quillary / minimal processor time: median of pairs %.2fx (pairs %s to %s)\n' \
  "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"
