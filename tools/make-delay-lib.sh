#!/usr/bin/env bash
# Makes an import library that loads its DLL at the first call (delay-loading)
# instead of at start, from the toolchain's own import library of that DLL:
#   tools/make-delay-lib.sh NAME OUT_DIR   ->  OUT_DIR/libNAME_delay.a
# The program's hook (sys/system_dlls.cpp) then loads it from the system directory.
set -euo pipefail
name=$1
out=$2
lib=$(i686-w64-mingw32-gcc -print-file-name="lib$name.a")
dll=$(i686-w64-mingw32-dlltool --identify "$lib" | head -n 1)
mkdir -p "$out"
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  i686-w64-mingw32-nm "$lib" | sed -n 's/^[0-9a-f]* T _//p' | sort -u
} >"$out/$name.def"
i686-w64-mingw32-dlltool --kill-at --input-def "$out/$name.def" --output-delaylib "$out/lib${name}_delay.a"
