#!/usr/bin/env bash
# The run command: installs what is needed, builds, and runs the program under Wine
# (on a private Xvfb display when there is none) on the demo catalog, served on
# 127.0.0.1 over HTTPS (KQ_DEMO_HTTP=1: plain HTTP). KQ_CATALOG=<URL or Windows path>
# runs it on another catalog instead.
# KQ_SCREENSHOT=<file.png> saves a picture of the window after KQ_SCREENSHOT_DELAY
# seconds (default 8), the keys in KQ_SCREENSHOT_KEYS (xdotool names) pressed first
# and KQ_SCREENSHOT_AFTER seconds (default 1) given to what they do, and closes the
# program. KQ_DPI=<LogPixels> runs it at that display scale (120 for
# 125 %, 144 for 150 %, 192 for 200 %). KQ_DEMO_INSTALLED=1 lists the demo's editor
# and an older version of its archiver as installed, so the rows show their states.
# KQ_DEMO_DELAY=<ms> makes every answer of the server wait that long first, as a
# server across the country or abroad would (30 to 100 ms).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" >/dev/null
[ "${KQ_DPI:-96}" -gt 144 ] && export KQ_SCREEN=${KQ_SCREEN:-2560x1600x24}
source "$root/tools/wine-prefix.sh"

# Windows reads the display scale when the prefix's server starts.
if [ -n "${KQ_DPI:-}" ]; then
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$KQ_DPI" /f >/dev/null 2>&1
  done
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
fi

uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
if [ -n "${KQ_DEMO_INSTALLED:-}" ]; then
  wine reg add "$uninstall\DemoEditor" /v DisplayName /d '演示文本编辑器 2.1' /f >/dev/null 2>&1
  wine reg add "$uninstall\DemoEditor" /v DisplayVersion /d '2.1' /f >/dev/null 2>&1
  wine reg add "$uninstall\{5A1D0C0E-DE30-4C0A-9B7E-24080000DE30}" /v DisplayName /d '演示压缩工具' /f >/dev/null 2>&1
  wine reg add "$uninstall\{5A1D0C0E-DE30-4C0A-9B7E-24080000DE30}" /v DisplayVersion /d '23.01' /f >/dev/null 2>&1
else
  wine reg delete "$uninstall\DemoEditor" /f >/dev/null 2>&1 || true
  wine reg delete "$uninstall\{5A1D0C0E-DE30-4C0A-9B7E-24080000DE30}" /f >/dev/null 2>&1 || true
fi

mkdir -p "$WINEPREFIX/drive_c/KorvelQuillbox" "$KQ_RUN_DIR/www"
cp "$root/build/app/KorvelQuillbox.exe" "$WINEPREFIX/drive_c/KorvelQuillbox/"
[ -n "${KQ_CONFIG_UITYPE:-}" ] && printf '[Config]\r\nUIType=%s\r\n' "$KQ_CONFIG_UITYPE" \
  >"$WINEPREFIX/drive_c/KorvelQuillbox/config.ini"

# Over HTTPS, as users meet their catalogs and downloads: a CA made for this run, which
# the demo prefix trusts as a company's CA would be trusted.
bash "$root/tools/make-test-ca.sh" "$KQ_RUN_DIR/tls"
cp "$KQ_RUN_DIR/tls/ca.der" "$WINEPREFIX/drive_c/demo-ca.der"
wine "$root/build/tests/support/trust-ca.exe" 'C:\demo-ca.der' >/dev/null 2>&1 \
  || { echo "demo.sh: the demo prefix does not trust its CA" >&2; exit 1; }
rm -f "$KQ_RUN_DIR"/port "$KQ_RUN_DIR"/port2 "$KQ_RUN_DIR"/tls-port*
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" \
  --port2-file "$KQ_RUN_DIR/port2" --tls-port-file "$KQ_RUN_DIR/tls-port" --tls-port-file "$KQ_RUN_DIR/tls-port2" \
  --cert "$KQ_RUN_DIR/tls/server.pem" --key "$KQ_RUN_DIR/tls/server-key.pem" --delay "${KQ_DEMO_DELAY:-0}" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/tls-port2" ] && break; sleep 0.1; done
if [ -n "${KQ_DEMO_HTTP:-}" ]; then
  server="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"
  server2="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port2")"
else
  server="https://127.0.0.1:$(cat "$KQ_RUN_DIR/tls-port")"
  server2="https://127.0.0.1:$(cat "$KQ_RUN_DIR/tls-port2")"
fi
python3 - "$root/demo/Softv2.template.ini" "$KQ_RUN_DIR/www/Softv2.html" "$server" "$server2" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
text = text.replace("{SERVER2}", sys.argv[4]).replace("{SERVER}", sys.argv[3])
open(sys.argv[2], "wb").write(text.replace("\n", "\r\n").encode("gbk"))
PY
catalog=${KQ_CATALOG:-$server/run/www/Softv2.html}

echo "KorvelQuillbox on $catalog (display $DISPLAY)"
wine 'C:\KorvelQuillbox\KorvelQuillbox.exe' "/catalog:$catalog" &
app=$!
if [ -n "${KQ_SCREENSHOT:-}" ]; then
  sleep "${KQ_SCREENSHOT_DELAY:-8}"
  # The pointer over the empty part of the category tree: no row shows hovered.
  window=$(xdotool search --name KorvelQuillbox | head -n 1)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + WIDTH / 10)) $((Y + HEIGHT * 3 / 4))
  for key in ${KQ_SCREENSHOT_KEYS:-}; do
    xdotool key "$key"
    sleep 0.5
  done
  sleep "${KQ_SCREENSHOT_AFTER:-1}"
  # The window alone: the empty screen around it trimmed off.
  import -window root png:- | convert - -trim +repage "$KQ_SCREENSHOT"
  kill "$app" 2>/dev/null || true
fi
wait "$app" || true
