#!/usr/bin/env bash
# Source this file: prepares a fresh Wine prefix in a new temporary folder and an X
# display, and arranges for both to go away when the calling script exits.
#   KQ_RUN_DIR   temporary folder of this run (prefix, drives, server logs)
#   WINEPREFIX   the prefix; its z: is an empty folder and d: another one, so the
#                program's drive choice lands inside this run's folder.
export LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
if [ -n "${KQ_DEV_RUN_DIR:-}" ]; then
  KQ_RUN_DIR=$KQ_DEV_RUN_DIR KQ_KEEP_RUN_DIR=1
  mkdir -p "$KQ_RUN_DIR"
else
  KQ_RUN_DIR=$(mktemp -d /tmp/korvelquillbox.XXXXXX)
fi
export KQ_RUN_DIR
export WINEPREFIX="$KQ_RUN_DIR/prefix"
kq_xvfb_pid=""

kq_cleanup() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  [ -n "$kq_xvfb_pid" ] && kill "$kq_xvfb_pid" 2>/dev/null || true
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  [ -n "${KQ_KEEP_RUN_DIR:-}" ] || rm -rf "$KQ_RUN_DIR"
}
trap kq_cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  kq_xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Message boxes and dialogs ("MS Shell Dlg", which Wine takes as the missing SimSun)
# in WenQuanYi Micro Hei: the face Wine falls back on, WenQuanYi Zen Hei, loses
# strokes in GDI at 12 pixels. The program's own "simsun" stays missing, as designed.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS Shell Dlg' /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1
  wineserver -w
fi
mkdir -p "$KQ_RUN_DIR/drive_z" "$KQ_RUN_DIR/drive_d"
rm -f "$WINEPREFIX/dosdevices/z:" "$WINEPREFIX/dosdevices/d:"
ln -s "$KQ_RUN_DIR/drive_z" "$WINEPREFIX/dosdevices/z:"
ln -s "$KQ_RUN_DIR/drive_d" "$WINEPREFIX/dosdevices/d:"
