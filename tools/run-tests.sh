#!/usr/bin/env bash
# Runs the tests of one build folder under Wine: tools/run-tests.sh BUILD_DIR [ctest args].
# A fresh prefix each time; KQ_DEV_RUN_DIR=/tmp/some-folder keeps and reuses one
# between runs instead (quicker while working on one subsystem).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift
source "$root/tools/wine-prefix.sh"

# What the tests read: fixtures and the program itself, on the prefix's C: drive. The
# 32-bit prefix gets them when the first test that runs there makes it (tests/wine-run.sh).
rm -f "$WINEPREFIX/.kq-ready" "$KQ_WIN32_PREFIX/.kq-ready"
bash "$root/tools/make-prefix.sh" "$WINEPREFIX" win64 "$KQ_RUN_DIR" "$build"
export KQ_FIXTURES='C:\kq\fixtures' KQ_APP='C:\kq\app\KorvelQuillbox.exe' KQ_PLANTED='C:\kq\app\planted.dll'
export KQ_TOOL='C:\kq\app\kqcatalog.exe'
export KQ_ROOT="$root" KQ_BUILD="$build"

# A small drive S: (a RAM disk of 16 MiB) for the tests of a full disk, where the
# machine lets this run mount one; those tests skip without it.
small="$KQ_RUN_DIR/drive_s"
mkdir -p "$small"
if mountpoint -q "$small" || mount -t tmpfs -o size=16m kq-small "$small" 2>/dev/null; then
  ln -sfn "$small" "$WINEPREFIX/dosdevices/s:"
  export KQ_SMALL_DRIVE='S:'
fi

# The misbehaving test server; tests reach it through KQ_SERVER, and its second port,
# which stands for a second server, through KQ_SERVER_2.
rm -f "$KQ_RUN_DIR/port" "$KQ_RUN_DIR/port2"
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" \
  --port2-file "$KQ_RUN_DIR/port2" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/port2" ] && break; sleep 0.1; done
export KQ_SERVER="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"
# The logging proxy of the system-proxy tests; they reach it through KQ_PROXY.
rm -f "$KQ_RUN_DIR/proxy-port"
python3 "$root/tests/proxy.py" --port-file "$KQ_RUN_DIR/proxy-port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/proxy-port" ] && break; sleep 0.1; done
export KQ_PROXY="127.0.0.1:$(cat "$KQ_RUN_DIR/proxy-port")"
export KQ_SERVER_2="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port2")"
# An anonymous FTP server over the run folder, for catalogs at ftp:// addresses
# (KQ_FTP_SERVER/drive_d/... is D:\...).
rm -f "$KQ_RUN_DIR/ftp-port"
/usr/bin/python3 "$root/tests/ftp_server.py" --root "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/ftp-port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/ftp-port" ] && break; sleep 0.1; done
export KQ_FTP_SERVER="ftp://127.0.0.1:$(cat "$KQ_RUN_DIR/ftp-port")"

cd "$build"
ctest --output-on-failure -j 2 "$@"
