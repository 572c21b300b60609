# Shared by the run, test and bench commands: installs what is missing, builds,
# and prepares the Wine prefix the program and its tests run in.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TARVELIN_BUILD:-$ROOT/build}
export WINEPREFIX=$BUILD/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

PACKAGES=(cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest xvfb xauth
  fonts-noto-cjk xdotool xclip imagemagick)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  command -v npm >/dev/null || missing+=(npm)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# Configures the build folder and builds the named targets, or everything when none is named.
build() {
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$BUILD" -j "$(nproc)" "${targets[@]}"
}

# A fresh 64-bit prefix inside the build folder, with the window font mapped to
# one that Debian ships, so Chinese text draws.
prepare_wine() {
  if [ ! -f "$WINEPREFIX/.tarvelin-ready" ]; then
    # A server still running for a half-made prefix would outlive its folder, and a new
    # folder that the file system gives the same inode would be served by it.
    [ -d "$WINEPREFIX" ] && { wineserver -k >/dev/null 2>&1 || true; }
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft JhengHei UI' \
      /t REG_SZ /d 'Noto Sans CJK TC' /f >/dev/null 2>&1
    # A program that faults is ended with its backtrace on the error output instead of a
    # crash dialog that waits for someone to close it.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.tarvelin-ready"
  fi
}

# One persistent wineserver for a whole run of programs instead of one per program,
# stopped when the script ends. A server that already runs for this prefix (started by
# someone else) is used as it is and left running.
keep_wineserver() {
  if wineserver -p 2>/dev/null; then
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  fi
}
