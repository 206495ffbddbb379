#!/usr/bin/env bash
# Runs one Windows test program inside the Wine prefix of the current test run
# (prepared by tools/test.sh), from a copy on the prefix's own C: drive.
set -eu
exe=$1
shift
: "${WINEPREFIX:?tests run inside the prefix that tools/test.sh prepares}"
name=$(basename "$exe" .exe)
dest="$WINEPREFIX/drive_c/kq/$name"
mkdir -p "$dest"
cp -f "$exe" "$dest/"
cd "$dest"
exec wine "C:\\kq\\$name\\$name.exe" "$@"
