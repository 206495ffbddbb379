#!/usr/bin/env bash
# The test command: installs what is needed, builds, and runs every test under Wine
# in a fresh prefix (on a private Xvfb display when there is none).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh"
source "$root/tools/wine-prefix.sh"

# What the tests read: fixtures and the program itself, on the prefix's C: drive.
mkdir -p "$WINEPREFIX/drive_c/kq/app"
cp -r "$root/tests/fixtures" "$WINEPREFIX/drive_c/kq/fixtures"
cp "$root/build/app/KorvelQuillbox.exe" "$WINEPREFIX/drive_c/kq/app/"
export KQ_FIXTURES='C:\kq\fixtures' KQ_APP='C:\kq\app\KorvelQuillbox.exe'

# The misbehaving test server; tests reach it through KQ_SERVER.
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/port" ] && break; sleep 0.1; done
export KQ_SERVER="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"

cd "$root/build"
ctest --output-on-failure -j 2 "$@"
