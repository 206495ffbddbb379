#!/usr/bin/env bash
# Installs everything the build, the demo and the tests need, from Debian's own
# packages. Safe to run again: it does nothing when all is already in place.
set -euo pipefail

packages=(
  g++-mingw-w64-i686 mingw-w64-i686-dev cmake ninja-build make pkg-config
  wine wine64 wine32:i386
  xvfb x11-utils xdotool imagemagick fonts-wqy-zenhei fonts-wqy-microhei locales
  python3 dpkg-dev autoconf automake autopoint libtool gettext
  googletest clang-14 libclang-rt-14-dev wixl nsis openssl python3-pyftpdlib
)

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages (for the downloader build) come from the same mirrors as the
# binary ones: copy the machine's own deb822 entries with the type switched.
if ! ls /etc/apt/sources.list.d/*.sources 2>/dev/null | xargs -r grep -qh '^Types:.*deb-src' \
   && ! grep -qsh '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list; then
  src=/etc/apt/sources.list.d/korvelquillbox-src.sources
  if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
    cat /etc/apt/sources.list.d/*.sources | sed 's/^Types:.*/Types: deb-src/' | as_root tee "$src" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | as_root tee "${src%.sources}.list" >/dev/null
  fi
  as_root apt-get update -qq
fi

# A Chinese locale on the host makes Wine use code page 936.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
  as_root sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen >/dev/null
fi
