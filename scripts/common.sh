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

install_missing_packages() {
  local wanted missing=()
  wanted=$(grep -v -E '^\s*(#|$)' "$top/scripts/packages.txt")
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

# Configures the build folder when it is new and builds the targets named (everything without
# any).
configure_and_build() {
  # Settings given in QUILLARY_CMAKE_ARGS (CI's warnings as errors) reach an existing build
  # folder too, not only a new one.
  if [ ! -f "$build_dir/build.ninja" ] || [ -n "${QUILLARY_CMAKE_ARGS:-}" ]; then
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${QUILLARY_CMAKE_ARGS:-}
  fi
  local targets=()
  for target in "$@"; do
    targets+=(--target "$target")
  done
  cmake --build "$build_dir" "${targets[@]}"
}
