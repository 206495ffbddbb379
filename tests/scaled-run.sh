#!/usr/bin/env bash
# Runs a Windows test program once at each display scale: LogPixels 96, 120, 144 and
# 192 (100 % to 200 %), telling it the value in KQ_EXPECTED_DPI. Windows reads the
# value when the prefix's server starts, so the program runs in a prefix of its own,
# restarted for each value, on a screen of its own large enough for 200 %.
set -u
exe=$1
: "${KQ_RUN_DIR:?tests run inside the run that tools/run-tests.sh prepares}"
export WINEPREFIX=$KQ_RUN_DIR/prefix-scaled
flock "$WINEPREFIX.lock" bash "$KQ_ROOT/tools/make-prefix.sh" "$WINEPREFIX" win64 "$KQ_RUN_DIR/scaled" \
  "$KQ_BUILD" || exit 1

displays=$(mktemp)
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$displays" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$displays" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$displays")"
rm -f "$displays"
trap 'wineserver -k >/dev/null 2>&1; kill $xvfb 2>/dev/null' EXIT

status=0
for dpi in 96 120 144 192; do
  for key in 'HKCU\Control Panel\Desktop' \
             'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  done
  wineserver -k >/dev/null 2>&1
  wineserver -w
  echo "== LogPixels $dpi"
  KQ_EXPECTED_DPI=$dpi bash "$KQ_ROOT/tests/wine-run.sh" "$exe" || status=1
done
exit $status
