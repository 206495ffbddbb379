#!/usr/bin/env bash
# Source this file: prepares a fresh Wine prefix in a new temporary folder and an X
# display, and arranges for both to go away when the calling script exits.
#   KQ_RUN_DIR        temporary folder of this run (prefixes, drives, server logs)
#   WINEPREFIX        the prefix (64-bit Windows); its z: is an empty folder and d:
#                     another one, so the program's drive choice lands inside this
#                     run's folder.
#   KQ_WIN32_PREFIX   where a 32-bit Windows prefix goes, made (by tools/make-prefix.sh)
#                     only when a test asks for it (tests/wine-run.sh).
# KQ_SCREEN (WIDTHxHEIGHTxDEPTH, default 1280x1024x24) sizes the private X display.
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
export KQ_WIN32_PREFIX="$KQ_RUN_DIR/prefix32"
kq_xvfb_pid=""

kq_cleanup() {
  for prefix in "$WINEPREFIX" "$KQ_WIN32_PREFIX"; do
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
  done
  [ -n "$kq_xvfb_pid" ] && kill "$kq_xvfb_pid" 2>/dev/null || true
  for pid in $(jobs -p); do kill "$pid" 2>/dev/null || true; done
  # The small drive of tools/run-tests.sh, mounted for this run.
  mountpoint -q "$KQ_RUN_DIR/drive_s" 2>/dev/null && umount "$KQ_RUN_DIR/drive_s" 2>/dev/null || true
  # The read-only folder of tools/run-tests.sh.
  while mountpoint -q "$KQ_RUN_DIR/drive_d/read-only" 2>/dev/null; do
    umount "$KQ_RUN_DIR/drive_d/read-only" 2>/dev/null || break
  done
  [ -d "$KQ_RUN_DIR/drive_d/read-only" ] && chmod u+w "$KQ_RUN_DIR/drive_d/read-only" 2>/dev/null || true
  [ -n "${KQ_KEEP_RUN_DIR:-}" ] || rm -rf "$KQ_RUN_DIR"
}
trap kq_cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 "${KQ_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
  kq_xvfb_pid=$!
  export DISPLAY=":$n"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
fi

bash "$(dirname "${BASH_SOURCE[0]}")/make-prefix.sh" "$WINEPREFIX" win64 "$KQ_RUN_DIR"
