# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${QUILLARY_BUILD_DIR:-$top/build}

# Runs one step with its output in the log, printing one line for it; on failure prints the
# log's last lines and ends the script.
run_step() {
  local log=$1 what=$2
  shift 2
  echo "== $what"
  if ! "$@" >>"$log" 2>&1; then
    echo "Failed: $what. The end of $log:" >&2
    tail -n 25 "$log" >&2
    exit 1
  fi
}

# The packages of the sections of scripts/packages.txt named ("run", "test").
packages_of() {
  local sections=" $* "
  awk -v sections="$sections" '
    /^[[:space:]]*(#|$)/ { next }
    /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); next }
    index(sections, " " section " ") { print $1 }
  ' "$top/scripts/packages.txt"
}

# Installs what is missing of the sections named (see packages_of).
install_missing_packages() {
  local wanted missing=()
  wanted=$(packages_of "$@")
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=() log="$build_dir/install.log"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      # A plain Debian has no sudo: the user installs them as root.
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Install them as root, then run $0 again:" >&2
      echo "  su -c 'apt-get update && apt-get install -y --no-install-recommends ${missing[*]}'" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  mkdir -p "$build_dir"
  : >"$log"
  # env passes the setting through sudo, which would otherwise drop it.
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  run_step "$log" "Updating the package lists" "${apt[@]}" update
  run_step "$log" "Installing ${missing[*]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
}

# Configures the build folder and builds the targets named (everything without any). The
# first argument is "program" (the build folder is configured when it is new, without the
# tests, which need the test packages; an existing one is kept as it is) or "everything" (it
# is configured with the tests).
configure_and_build() {
  local what=$1
  shift
  # Settings given in QUILLARY_CMAKE_ARGS (CI's warnings as errors) reach an existing build
  # folder too, not only a new one.
  if [ "$what" = everything ]; then
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
      -DQUILLARY_BENCH=ON ${QUILLARY_CMAKE_ARGS:-}
  elif [ ! -f "$build_dir/build.ninja" ] || [ -n "${QUILLARY_CMAKE_ARGS:-}" ]; then
    local testing=()
    [ -f "$build_dir/build.ninja" ] || testing=(-DBUILD_TESTING=OFF)
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${testing[@]}" ${QUILLARY_CMAKE_ARGS:-}
  fi
  local targets=()
  for target in "$@"; do
    targets+=(--target "$target")
  done
  cmake --build "$build_dir" "${targets[@]}"
}
