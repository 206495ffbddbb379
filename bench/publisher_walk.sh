#!/usr/bin/env bash
# A publisher's walk with kqcatalog, each step timed: a UTF-8 catalog of three categories
# and seven items (one an OS image with a file per Windows), fill from the files, check,
# a new key, sign, a branded copy, then an update (one file changed) filled and signed
# again, and verify where the tool has it. Runs under Wine:
#   KQ_DEV_RUN_DIR=/tmp/kq-bench bash -c 'source tools/wine-prefix.sh && bash bench/publisher_walk.sh build/kqcatalog/kqcatalog.exe build/app/KorvelQuillbox.exe'
set -uo pipefail
tool=$1 app=$2
: "${KQ_RUN_DIR:?runs with tools/wine-prefix.sh sourced}"
work="$KQ_RUN_DIR/drive_d/walk" win='D:\walk'
rm -rf "$work" && mkdir -p "$work/files"
cp "$tool" "$work/kqcatalog.exe" && cp "$app" "$work/app.exe"
for f in a b c d e f x86 x64; do head -c $((200000 + RANDOM)) /dev/urandom >"$work/files/$f.bin"; done
{
  printf '[Config]\r\nstate=1\r\n[Type]\r\n1=系统镜像\r\n2=常用软件\r\n3=装机工具\r\n'
  printf '[Windows 10 专业版]\r\nType=系统镜像\r\nSoftUrl=https://dl.example.net/x86.bin\r\nx64SoftUrl=https://dl.example.net/x64.bin\r\nFile=Win10.iso\r\n'
  i=0
  for f in a b c d e f; do
    i=$((i + 1))
    printf '[软件%s]\r\nType=%s\r\nSoftUrl=https://dl.example.net/%s.bin\r\nFile=%s.bin\r\n' "$i" \
      "$([ $i -le 3 ] && echo 常用软件 || echo 装机工具)" "$f" "$f"
  done
} >"$work/Softv2.html"
printf '[Branding]\r\nCaption=某某装机助手\r\nCatalogAddress=https://example.net/Softv2.html\r\n' >"$work/branding.ini"

step() {  # step NAME ARGS...: runs the tool, prints its time and status
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  (cd "$work" && wine "$win\\kqcatalog.exe" "$@" >"$work/out" 2>"$work/err" </dev/null)
  local status=$?
  end=$(date +%s.%N)
  printf '%-28s %6.2f s  exit %s\n' "$name" "$(echo "$end - $start" | bc)" "$status"
}

total_start=$(date +%s.%N)
step "fill --files" fill "$win\\Softv2.html" --files "$win\\files"
step "check" check "$win\\Softv2.html"
step "newkey" newkey "$win\\key.pem"
step "sign" sign "$win\\Softv2.html" --key "$win\\key.pem"
grep '^CatalogKey=' "$work/out" | tr -d '\r' >>"$work/branding.ini"
step "brand" brand "$win\\branding.ini" "$win\\app.exe" "$win\\branded.exe"
head -c 250000 /dev/urandom >"$work/files/c.bin"
step "update: fill --files" fill "$win\\Softv2.html" --files "$win\\files"
step "update: sign" sign "$win\\Softv2.html" --key "$win\\key.pem"
step "verify --files" verify "$win\\Softv2.html" --files "$win\\files"
printf '%-28s %6.2f s\n' "the walk" "$(echo "$(date +%s.%N) - $total_start" | bc)"
