#!/usr/bin/env bash
# Runs one Windows test program inside the Wine prefix of the current test run
# (prepared by tools/test.sh), from a copy on the prefix's own C: drive.
#
# Its output goes through a file: Wine's own background processes, started by
# whichever test comes first, would otherwise hold the test runner's pipe open
# until the whole run ends.
set -u
exe=$1
shift
: "${WINEPREFIX:?tests run inside the prefix that tools/test.sh prepares}"
# KQ_WINEARCH=win32: on 32-bit Windows. The first such test makes that prefix, once
# per run; the others wait for it.
if [ "${KQ_WINEARCH:-}" = win32 ]; then
  flock "$KQ_WIN32_PREFIX.lock" bash "$KQ_ROOT/tools/make-prefix.sh" "$KQ_WIN32_PREFIX" win32 \
    "$KQ_RUN_DIR/win32" "$KQ_BUILD" || exit 1
  export WINEPREFIX=$KQ_WIN32_PREFIX WINEARCH=win32
fi
name=$(basename "$exe" .exe)
dest="$WINEPREFIX/drive_c/kq/$name"
mkdir -p "$dest"
# Copied beside, then renamed into place: the same program's English run may be running
# from there, and must not see its file rewritten.
cp -f "$exe" "$dest/$name.exe.$$" && mv -f "$dest/$name.exe.$$" "$dest/$name.exe"
cd "$dest"
log=$(mktemp "${TMPDIR:-/tmp}/kq-$name.XXXXXX")
wine "C:\\kq\\$name\\$name.exe" "$@" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
rm -f "$log"
exit $status
