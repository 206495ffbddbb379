#!/usr/bin/env bash
# The run command: installs what is needed, builds, and runs the program under Wine
# (on a private Xvfb display when there is none) on the demo catalog, served on
# 127.0.0.1. KQ_CATALOG=<URL or Windows path> runs it on another catalog instead.
# KQ_SCREENSHOT=<file.png> saves a picture of the screen after KQ_SCREENSHOT_DELAY
# seconds (default 8) and closes the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/build.sh" >/dev/null
source "$root/tools/wine-prefix.sh"

mkdir -p "$WINEPREFIX/drive_c/KorvelQuillbox" "$KQ_RUN_DIR/www"
cp "$root/build/app/KorvelQuillbox.exe" "$WINEPREFIX/drive_c/KorvelQuillbox/"
[ -n "${KQ_CONFIG_UITYPE:-}" ] && printf '[Config]\r\nUIType=%s\r\n' "$KQ_CONFIG_UITYPE" \
  >"$WINEPREFIX/drive_c/KorvelQuillbox/config.ini"

rm -f "$KQ_RUN_DIR/port" "$KQ_RUN_DIR/port2"
python3 "$root/tests/server.py" --run-dir "$KQ_RUN_DIR" --port-file "$KQ_RUN_DIR/port" \
  --port2-file "$KQ_RUN_DIR/port2" &
for _ in $(seq 100); do [ -s "$KQ_RUN_DIR/port2" ] && break; sleep 0.1; done
server="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port")"
server2="http://127.0.0.1:$(cat "$KQ_RUN_DIR/port2")"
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
  import -window root "$KQ_SCREENSHOT"
  kill "$app" 2>/dev/null || true
fi
wait "$app" || true
