#!/usr/bin/env bash
# Installs what is needed and builds the program and its tests into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/setup.sh"
aria2c=$(bash "$root/tools/build-aria2.sh" | tail -n 1)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DKQ_ARIA2C="$aria2c" >/dev/null
cmake --build "$root/build" -j "$(nproc)"
