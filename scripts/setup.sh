# Shared by scripts/run and scripts/test: install what is missing, then configure and build.
# Usage: source it with BUILD_DIR and optional CMAKE_EXTRA set.

# One package a line: the build, the tests' tools (PDF text, a display server and the library their
# window manager speaks to it with, a private session bus, a private sound server, a private print
# server with its PDF printer, the socket tool that aborts a connection), the sounds generated at
# build time, the fuzzers' compiler.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-multimedia-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales fonts-liberation2 poppler-utils dbus xvfb xauth libxcb1-dev
  espeak-ng sox pulseaudio
  cups printer-driver-cups-pdf
  iproute2
  clang-14 libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  else
    echo "Missing packages. Run:  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

configure_and_build() {
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir"
}

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
