#!/usr/bin/env bash
# Runs the tests of one build folder under Wine: tools/run-tests.sh BUILD_DIR [ctest args].
# A fresh prefix each time; KQ_DEV_RUN_DIR=/tmp/some-folder keeps and reuses one
# between runs instead (quicker while working on one subsystem).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
source "$root/tools/wine-prefix.sh"

# What the tests read: fixtures and the program itself, on the prefix's C: drive.
mkdir -p "$WINEPREFIX/drive_c/kq/app"
rm -rf "$WINEPREFIX/drive_c/kq/fixtures"
cp -r "$root/tests/fixtures" "$WINEPREFIX/drive_c/kq/fixtures"
[ -f "$build/app/KorvelQuillbox.exe" ] && cp "$build/app/KorvelQuillbox.exe" "$WINEPREFIX/drive_c/kq/app/"
[ -f "$build/tests/support/planted.dll" ] && cp "$build/tests/support/planted.dll" "$WINEPREFIX/drive_c/kq/app/"
export KQ_FIXTURES='C:\kq\fixtures' KQ_APP='C:\kq\app\KorvelQuillbox.exe' KQ_PLANTED='C:\kq\app\planted.dll'

# The misbehaving test server; tests reach it through KQ_SERVER.
rm -f "$KQ_RUN_DIR/port"
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/port" ] && break; sleep 0.1; done
export KQ_SERVER="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"

cd "$build"
ctest --output-on-failure -j 2 "$@"
