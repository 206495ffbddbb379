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
# The HTTPS servers' certificates, from a CA of this run that both prefixes trust.
bash "$root/tools/make-test-ca.sh" "$KQ_RUN_DIR/tls"
export KQ_CA_DER="$KQ_RUN_DIR/tls/ca.der"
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
# A folder the user may not write, D:\read-only, for the tests of a download folder
# closed to the user: read-only for others, and, as root (whom neither that nor an
# access list keeps out), this run's folder mounted read-only over itself where the
# machine lets this run; those tests skip without it.
closed="$KQ_RUN_DIR/drive_d/read-only"
mkdir -p "$closed"
if [ "$(id -u)" != 0 ]; then
  chmod a-w "$closed" && export KQ_READ_ONLY_FOLDER='D:\read-only'
elif mountpoint -q "$closed" ||
  { mount --bind "$closed" "$closed" 2>/dev/null && mount -o remount,ro,bind "$closed" 2>/dev/null; }; then
  export KQ_READ_ONLY_FOLDER='D:\read-only'
fi

# The misbehaving test server; tests reach it through KQ_SERVER, and its second port,
# which stands for a second server, through KQ_SERVER_2.
rm -f "$KQ_RUN_DIR/port" "$KQ_RUN_DIR/port2" "$KQ_RUN_DIR"/tls-*port
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" \
  --port2-file "$KQ_RUN_DIR/port2" --tls-port-file "$KQ_RUN_DIR/tls-port" \
  --cert "$KQ_RUN_DIR/tls/server.pem" --key "$KQ_RUN_DIR/tls/server-key.pem" \
  --tls-server "$KQ_RUN_DIR/tls-other-host-port" "$KQ_RUN_DIR/tls/other-host.pem" "$KQ_RUN_DIR/tls/other-host-key.pem" \
  --tls-server "$KQ_RUN_DIR/tls-self-signed-port" "$KQ_RUN_DIR/tls/self-signed.pem" "$KQ_RUN_DIR/tls/self-signed-key.pem" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/tls-self-signed-port" ] && break; sleep 0.1; done
export KQ_SERVER="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"
# The same server over HTTPS, its certificate issued by the run's CA; and with a
# certificate of that CA for another host, and with one nobody vouches for.
export KQ_SERVER_TLS="https://127.0.0.1:$(cat "$KQ_RUN_DIR/tls-port")"
export KQ_SERVER_TLS_OTHER_HOST="https://127.0.0.1:$(cat "$KQ_RUN_DIR/tls-other-host-port")"
export KQ_SERVER_TLS_SELF_SIGNED="https://127.0.0.1:$(cat "$KQ_RUN_DIR/tls-self-signed-port")"
# The logging proxy of the system-proxy tests; they reach it through KQ_PROXY.
rm -f "$KQ_RUN_DIR/proxy-port"
python3 "$root/tests/proxy.py" --port-file "$KQ_RUN_DIR/proxy-port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/proxy-port" ] && break; sleep 0.1; done
export KQ_PROXY="127.0.0.1:$(cat "$KQ_RUN_DIR/proxy-port")"
export KQ_SERVER_2="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port2")"
# The same files from a server 50 ms away: every answer waits that long first.
rm -f "$KQ_RUN_DIR/far-port"
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/far-port" --delay 50 &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/far-port" ] && break; sleep 0.1; done
export KQ_SERVER_FAR="http://127.0.0.1:$(cat "$KQ_RUN_DIR/far-port")"
# An anonymous FTP server over the run folder, for catalogs at ftp:// addresses
# (KQ_FTP_SERVER/drive_d/... is D:\...).
rm -f "$KQ_RUN_DIR/ftp-port"
/usr/bin/python3 "$root/tests/ftp_server.py" --root "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/ftp-port" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/ftp-port" ] && break; sleep 0.1; done
export KQ_FTP_SERVER="ftp://127.0.0.1:$(cat "$KQ_RUN_DIR/ftp-port")"

cd "$build"
ctest --output-on-failure -j 2 "$@"
