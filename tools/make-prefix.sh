#!/usr/bin/env bash
# Makes a Wine prefix ready for the program: tools/make-prefix.sh PREFIX ARCH DRIVES [BUILD]
#   ARCH     win64, or win32 for a 32-bit Windows without WOW64
#   DRIVES   z: and d: become the empty folders DRIVES/drive_z and DRIVES/drive_d
#   BUILD    a build folder: the fixtures and the program go onto the prefix's C:
#            drive where the tests look (C:\kq\fixtures, C:\kq\app); with KQ_CA_DER
#            set, the prefix trusts that CA (tools/make-test-ca.sh)
# Quick when the prefix is there already; with BUILD it fills the prefix only once
# (a marker file says it is ready), so tests running in it meanwhile are not disturbed.
set -euo pipefail
prefix=$1 arch=$2 drives=$3 build=${4:-}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "$build" ] && [ -f "$prefix/.kq-ready" ] && exit 0
if [ ! -f "$prefix/system.reg" ]; then
  WINEPREFIX="$prefix" WINEARCH="$arch" wineboot -i >/dev/null 2>&1
  # Message boxes and dialogs ("MS Shell Dlg", which Wine takes as the missing SimSun)
  # in WenQuanYi Micro Hei: the face Wine falls back on, WenQuanYi Zen Hei, loses
  # strokes in GDI at 12 pixels. The program's own "simsun" stays missing, as designed.
  WINEPREFIX="$prefix" WINEARCH="$arch" wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
    /v 'MS Shell Dlg' /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 || true
  # No window manager runs on the test display: without one, Wine would wait up to 2 s
  # for one each time a top-level window (a message box) goes away, holding up the
  # window's thread as no Windows desktop does.
  WINEPREFIX="$prefix" WINEARCH="$arch" wine reg add 'HKCU\Software\Wine\X11 Driver' \
    /v Managed /d N /f >/dev/null 2>&1 || true
  # A program that crashes ends at once, as on a Windows without a debugger: Wine's
  # debugger would otherwise start and keep it alive.
  aedebug='HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug'
  WINEPREFIX="$prefix" WINEARCH="$arch" wine reg add "$aedebug" /v Auto /d 1 /f >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" WINEARCH="$arch" wine reg add "$aedebug" /v Debugger /d '' /f >/dev/null 2>&1 || true
  WINEPREFIX="$prefix" wineserver -w
fi
mkdir -p "$drives/drive_z" "$drives/drive_d"
rm -f "$prefix/dosdevices/z:" "$prefix/dosdevices/d:"
ln -s "$drives/drive_z" "$prefix/dosdevices/z:"
ln -s "$drives/drive_d" "$prefix/dosdevices/d:"
if [ -n "$build" ]; then
  mkdir -p "$prefix/drive_c/kq/app"
  rm -rf "$prefix/drive_c/kq/fixtures"
  cp -r "$root/tests/fixtures" "$prefix/drive_c/kq/fixtures"
  [ -f "$build/app/KorvelQuillbox.exe" ] && cp "$build/app/KorvelQuillbox.exe" "$prefix/drive_c/kq/app/"
  [ -f "$build/kqcatalog/kqcatalog.exe" ] && cp "$build/kqcatalog/kqcatalog.exe" "$prefix/drive_c/kq/app/"
  [ -f "$build/tests/support/planted.dll" ] && cp "$build/tests/support/planted.dll" "$prefix/drive_c/kq/app/"
  [ -f "$build/tests/support/installer.msi" ] && cp "$build/tests/support/installer.msi" "$prefix/drive_c/kq/fixtures/"
  [ -f "$build/tests/support/quiet.exe" ] && cp "$build/tests/support/quiet.exe" "$prefix/drive_c/kq/fixtures/"
  # The CA of this run's HTTPS servers (tools/make-test-ca.sh), trusted machine-wide.
  if [ -n "${KQ_CA_DER:-}" ]; then
    cp "$KQ_CA_DER" "$prefix/drive_c/kq/ca.der"
    WINEPREFIX="$prefix" WINEARCH="$arch" wine "$build/tests/support/trust-ca.exe" 'C:\kq\ca.der' \
      >/dev/null 2>&1 || { echo "make-prefix.sh: the prefix does not trust $KQ_CA_DER" >&2; exit 1; }
  fi
  touch "$prefix/.kq-ready"
fi
