#!/usr/bin/env bash
# kqcatalog beside the tools a distributor checks it with: sha256sum and diff for
# fill, openssl for sign and newkey, a time limit for brand; and the demo catalog
# passes check. Runs inside a run of tools/run-tests.sh:
#   tests/kqcatalog-host-test.sh KQCATALOG_EXE SOURCE_ROOT
set -uo pipefail
exe=$1 root=$2
: "${WINEPREFIX:?runs inside tools/run-tests.sh}" "${KQ_RUN_DIR:?}" "${KQ_SERVER:?}"
work="$KQ_RUN_DIR/drive_d/kqcatalog-host"  # D:\kqcatalog-host
win='D:\kqcatalog-host'
rm -rf "$work"
mkdir -p "$work/files/sub"
cp "$exe" "$work/kqcatalog.exe"
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Runs the tool (at most 10 s); its output lands in $work/out and $work/err, its status in $status.
tool() {
  (cd "$work" && timeout 10 wine "$win\\kqcatalog.exe" "$@" >"$work/out" 2>"$work/err" </dev/null)
  status=$?
}

expect_status() {
  [ "$status" = "$1" ] || fail "$2: status $status, not $1; said: $(cat "$work/out" "$work/err")"
}

# The demo catalog, as tools/demo.sh writes it (GBK) and as its template is (UTF-8), passes.
sed "s|{SERVER2}|$KQ_SERVER_2|g; s|{SERVER}|$KQ_SERVER|g" "$root/demo/Softv2.template.ini" >"$work/demo-utf8.html"
iconv -f UTF-8 -t GBK "$work/demo-utf8.html" >"$work/demo-gbk.html"
for demo in demo-utf8 demo-gbk; do
  tool check "$win\\$demo.html"
  expect_status 0 "check of the $demo catalog"
  [ -s "$work/out" ] && fail "check of the $demo catalog said: $(cat "$work/out")"
done

# fill from files: sha256sum's digests, and a diff that only adds lines (GBK, CR LF and
# comments kept as they were).
head -c 300000 /dev/urandom >"$work/files/a.bin"
head -c 5000 /dev/urandom >"$work/files/sub/b.bin"
printf '; 手写的目录\r\n[Config]\r\nstate=1\r\n\r\n[Type]\r\n1=软件\r\n\r\n[甲]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/a.bin\r\nFile=a.bin\r\n; 备注\r\n\r\n[乙]\r\nType=软件\r\nx64SoftUrl=http://127.0.0.1:1/b.bin\r\nFile=sub\\b.bin\r\n[说明]\r\nType=软件\r\ndescribe=没有地址\r\n' |
  iconv -f UTF-8 -t GBK >"$work/fill.html"
cp "$work/fill.html" "$work/fill-before.html"
tool fill "$win\\fill.html" --files "$win\\files"
expect_status 0 "fill --files"
for pair in "a.bin:甲" "sub/b.bin:乙"; do
  file=${pair%%:*} title=${pair##*:}
  want=$(sha256sum "$work/files/$file" | cut -d' ' -f1)
  got=$(iconv -f GBK -t UTF-8 "$work/fill.html" | tr -d '\r' | awk -v t="[$title]" '$0==t{s=1;next} /^\[/{s=0} s&&/^SHA256=/{print substr($0,8)}')
  [ "$got" = "$want" ] || fail "fill gave $file the digest '$got', sha256sum gives $want"
done
removed=$(diff "$work/fill-before.html" "$work/fill.html" | grep -E '^(<|[0-9,]+[cd])')
[ -z "$removed" ] || fail "fill changed or removed lines: $removed"
iconv -f GBK -t UTF-8 "$work/fill.html" | grep -q $'^Bit=1MB\r$' || fail "fill wrote no Bit=1MB for a.bin"
iconv -f GBK -t UTF-8 "$work/fill.html" | grep -q $'^; 备注\r$' || fail "fill lost a comment"

# fill from the addresses: the bytes the server sends; two addresses of different files
# cannot share one digest.
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) & 255 for i in range(70000)))' >"$work/gen"
want=$(sha256sum "$work/gen" | cut -d' ' -f1)
printf '[Config]\nstate=1\n[Type]\n1=T\n[一]\nType=T\nSoftUrl=%s/gen/70000\nNT5SoftUrl=%s/gen/70000\nFile=x.bin\n[二]\nType=T\nSoftUrl=%s/gen/70000\nx64SoftUrl=%s/gen/70001\nFile=y.bin\n' \
  "$KQ_SERVER" "$KQ_SERVER" "$KQ_SERVER" "$KQ_SERVER" >"$work/urls.html"
tool fill "$win\\urls.html"
expect_status 1 "fill with two different files in one item"
grep -q "^SHA256=$want\$" "$work/urls.html" || fail "fill from the address did not write sha256sum's $want"
[ "$(grep -c '^SHA256=' "$work/urls.html")" = 1 ] || fail "fill wrote a digest for the item of two files"
grep -q '^二: SHA256: x64SoftUrl 与 SoftUrl 的文件不同' "$work/out" || fail "fill said: $(cat "$work/out")"

# sign with a key openssl made (PKCS#8) and with one newkey made (PKCS#1): openssl takes
# the signature, and the printed CatalogKey= line is openssl's public key.
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/openssl.pem" 2>/dev/null
tool newkey "$win\\newkey.pem"
expect_status 0 "newkey"
for key in openssl newkey; do
  cp "$work/demo-gbk.html" "$work/$key.html"
  tool sign "$win\\$key.html" --key "$win\\$key.pem"
  expect_status 0 "sign with the $key key"
  openssl pkey -in "$work/$key.pem" -pubout >"$work/$key.pub" || fail "openssl cannot read the $key key"
  openssl dgst -sha256 -verify "$work/$key.pub" -signature "$work/$key.html.sig" "$work/$key.html" >/dev/null ||
    fail "openssl refuses the signature made with the $key key"
  line=$(sed '1d;$d' "$work/$key.pub" | tr -d '\n')
  grep -q "^CatalogKey=$line"$'\r$' "$work/out" || fail "sign printed another key line than openssl's: $(cat "$work/out")"
  grep -qx 'Serial=1.\?' "$work/$key.html" || fail "sign added no Serial=1"
done

# brand with a bad key: refused within the time limit, the reason on standard error.
printf '[Branding]\r\nCaption=X\r\nCatalogKey=-----BEGIN PUBLIC KEY-----\r\n' >"$work/bad.ini"
tool brand "$win\\bad.ini" 'C:\kq\app\KorvelQuillbox.exe' "$win\\branded.exe"
expect_status 1 "brand with a bad key"
grep -q '目录公钥' "$work/err" || fail "brand said no reason: $(cat "$work/err")"
[ -e "$work/branded.exe" ] && fail "brand wrote a copy with a bad key"

[ "$failures" = 0 ] && echo "kqcatalog beside sha256sum, diff and openssl: all as expected"
exit $((failures > 0))
