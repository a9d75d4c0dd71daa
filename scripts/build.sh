#!/usr/bin/env bash
# Builds the Windows side (launcher template, unit tests, fixtures) with the
# MinGW cross toolchain, and the build machine's side (packer, portable code).
# Build folders: $QUILL_BUILD/win and $QUILL_BUILD/native (default ./build).
# Installs the Debian packages it needs first (scripts/deps.sh), as root; as
# another user it prints the install line and stops.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILL_BUILD:-$root/build}
jobs=${QUILL_JOBS:-$(nproc)}

"$root/scripts/deps.sh"

cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build/native" -j "$jobs"
cmake -S "$root" -B "$build/win" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$build/win" -j "$jobs"
