#!/usr/bin/env bash
# kqcatalog beside the tools a distributor checks it with: sha256sum and diff for
# fill and verify, python's json for --json, openssl for sign and newkey, a time limit
# for brand; and the demo catalog passes check. Runs inside a run of tools/run-tests.sh:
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

# Runs the tool (at most $limit s, 10 unless given); its output lands in $work/out and
# $work/err, its status in $status.
tool() {
  (cd "$work" && timeout "${limit:-10}" wine "$win\\kqcatalog.exe" "$@" >"$work/out" 2>"$work/err" </dev/null)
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
# comments kept as they were). An item of two address keys takes each address's file.
head -c 300000 /dev/urandom >"$work/files/a.bin"
head -c 5000 /dev/urandom >"$work/files/sub/b.bin"
head -c 7000 /dev/urandom >"$work/files/c32.bin"
head -c 9000 /dev/urandom >"$work/files/c64.bin"
printf '; 手写的目录\r\n[Config]\r\nstate=1\r\n\r\n[Type]\r\n1=软件\r\n\r\n[甲]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/a.bin\r\nFile=a.bin\r\n; 备注\r\n\r\n[乙]\r\nType=软件\r\nx64SoftUrl=http://127.0.0.1:1/b.bin\r\nFile=sub\\b.bin\r\n[丙]\r\nType=软件\r\nSoftUrl=http://127.0.0.1:1/c32.bin?x=1\r\nx64SoftUrl=http://127.0.0.1:1/c64.bin\r\nFile=c.bin\r\n[说明]\r\nType=软件\r\ndescribe=没有地址\r\n' |
  iconv -f UTF-8 -t GBK >"$work/fill.html"
cp "$work/fill.html" "$work/fill-before.html"
tool fill "$win\\fill.html" --files "$win\\files"
expect_status 0 "fill --files"
digest_of() {  # digest_of TITLE KEY: the value in fill.html
  iconv -f GBK -t UTF-8 "$work/fill.html" | tr -d '\r' |
    awk -v t="[$1]" -v k="$2=" '$0==t{s=1;next} /^\[/{s=0} s&&index($0,k)==1{print substr($0,length(k)+1)}'
}
for row in "a.bin:甲:SHA256" "sub/b.bin:乙:x64SHA256" "c32.bin:丙:SHA256" "c64.bin:丙:x64SHA256"; do
  IFS=: read -r file title key <<<"$row"
  want=$(sha256sum "$work/files/$file" | cut -d' ' -f1)
  got=$(digest_of "$title" "$key")
  [ "$got" = "$want" ] || fail "fill gave $file the $key '$got', sha256sum gives $want"
done
removed=$(diff "$work/fill-before.html" "$work/fill.html" | grep -E '^(<|[0-9,]+[cd])')
[ -z "$removed" ] || fail "fill changed or removed lines: $removed"
iconv -f GBK -t UTF-8 "$work/fill.html" | grep -q $'^Bit=1MB\r$' || fail "fill wrote no Bit=1MB for a.bin"
iconv -f GBK -t UTF-8 "$work/fill.html" | grep -q $'^; 备注\r$' || fail "fill lost a comment"

# Again: nothing changed, nothing is read. A changed file is read again, and --only
# reads its item whatever it knows; --dry-run reads and writes nothing.
cp "$work/fill.html" "$work/fill-once.html"
tool fill "$win\\fill.html" --files "$win\\files"
expect_status 0 "fill of a filled catalog"
grep -q '正在读取' "$work/err" && fail "fill read unchanged files again: $(cat "$work/err")"
cmp -s "$work/fill.html" "$work/fill-once.html" || fail "fill of a filled catalog changed it"
head -c 300001 /dev/urandom >"$work/files/a.bin"
tool fill "$win\\fill.html" --files "$win\\files" --dry-run
expect_status 0 "fill --dry-run"
cmp -s "$work/fill.html" "$work/fill-once.html" || fail "fill --dry-run changed the catalog"
[ "$(grep -c '会处理' "$work/err")" = 1 ] && grep -q 'a.bin' "$work/err" || fail "fill --dry-run said: $(cat "$work/err")"
tool fill "$win\\fill.html" --files "$win\\files"
[ "$(grep -c '正在读取' "$work/err")" = 1 ] || fail "fill after one file changed read: $(cat "$work/err")"
[ "$(digest_of 甲 SHA256)" = "$(sha256sum "$work/files/a.bin" | cut -d' ' -f1)" ] || fail "fill kept the old digest of a changed file"
tool fill "$win\\fill.html" --files "$win\\files" --only 丙
[ "$(grep -c '正在读取' "$work/err")" = 2 ] || fail "fill --only 丙 read: $(cat "$work/err")"

# An edit that would turn GBK text into UTF-8 is refused: the rest would read otherwise.
printf '[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[x]\r\nType=T\r\nSoftUrl=http://127.0.0.1:1/a.bin\r\nFile=a.bin\r\nBit=\xb1\r\ndescribe=\xe6\x9f\x90\r\n' >"$work/flip.html"
cp "$work/flip.html" "$work/flip-before.html"
tool fill "$win\\flip.html" --files "$win\\files"
expect_status 1 "fill of an edit that changes the encoding"
cmp -s "$work/flip.html" "$work/flip-before.html" || fail "fill wrote an edit that changes the encoding"
grep -q 'UTF-8' "$work/out" || fail "fill said no reason for refusing the edit: $(cat "$work/out")"

# Version from the file's version resource (an installer made here, whose ProductVersion
# is what its installed copy would report): written where the item has none, from the
# address and from the folder alike; one the publisher wrote stays, and is said to differ.
printf 'OutFile "versioned.exe"\nVIProductVersion 3.4.5.6\nVIAddVersionKey ProductVersion "3.4.5"\nVIAddVersionKey FileVersion "3.4.5.6"\nSection\nSectionEnd\n' >"$work/versioned.nsi"
(cd "$work" && makensis -V1 versioned.nsi) || fail "makensis made no versioned.exe"
cp "$work/versioned.exe" "$work/files/v.exe"
served="$KQ_SERVER/run/drive_d/kqcatalog-host/files"
printf '[Config]\r\nstate=1\r\n[Type]\r\n1=T\r\n[new]\r\nType=T\r\nSoftUrl=%s/v.exe\r\nFile=v.exe\r\n[kept]\r\nType=T\r\nSoftUrl=%s/v.exe?kept\r\nFile=v.exe\r\nVersion=3.4\r\n[none]\r\nType=T\r\nSoftUrl=%s/a.bin\r\nFile=a.bin\r\n' \
  "$served" "$served" "$served" >"$work/versions.html"
cp "$work/versions.html" "$work/folder.html"
tool fill "$win\\versions.html"
expect_status 0 "fill of programs with a version"
[ "$(grep -c '^Version=' "$work/versions.html")" = 2 ] && grep -q $'^Version=3.4.5\r$' "$work/versions.html" &&
  grep -q $'^Version=3.4\r$' "$work/versions.html" || fail "fill wrote these versions: $(grep Version "$work/versions.html")"
grep -q 'kept: .*3.4.5.*3.4 ' "$work/err" || fail "fill did not say the kept Version differs: $(cat "$work/err")"
tool fill "$win\\folder.html" --files "$win\\files" --only new
grep -q $'^Version=3.4.5\r$' "$work/folder.html" || fail "fill --files wrote no Version: $(cat "$work/out" "$work/err")"

# fill from the addresses: the bytes the server sends, each address key its own digest;
# --json parses, with the line of each digest.
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) & 255 for i in range(70000)))' >"$work/gen"
want=$(sha256sum "$work/gen" | cut -d' ' -f1)
printf '[Config]\nstate=1\n[Type]\n1=T\n[一]\nType=T\nSoftUrl=%s/gen/70000\nNT5SoftUrl=%s/gen/70000\nFile=x.bin\n[二]\nType=T\nSoftUrl=%s/gen/70000\nx64SoftUrl=%s/gen/70001\nx64SoftUrl_2=%s/gen/70001?second\nFile=y.bin\n' \
  "$KQ_SERVER" "$KQ_SERVER" "$KQ_SERVER" "$KQ_SERVER" "$KQ_SERVER" >"$work/urls.html"
tool fill "$win\\urls.html" --json
expect_status 0 "fill with different files for SoftUrl and x64SoftUrl"
python3 -c 'import sys; sys.stdout.buffer.write(bytes((i * 7 + 3) & 255 for i in range(70001)))' >"$work/gen64"
want64=$(sha256sum "$work/gen64" | cut -d' ' -f1)
[ "$(grep -c "^SHA256=$want\$" "$work/urls.html")" = 2 ] || fail "fill from the addresses did not write sha256sum's $want twice"
grep -q "^NT5SHA256=$want\$" "$work/urls.html" || fail "fill wrote no NT5SHA256"
grep -q "^x64SHA256=$want64\$" "$work/urls.html" || fail "fill wrote no x64SHA256 $want64"
python3 - "$work/out" <<'PY' || fail "fill --json: $(cat "$work/out")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
keys = sorted((f["section"], f["key"]) for f in r["filled"])
assert keys == [("一", "NT5SHA256"), ("一", "SHA256"), ("二", "SHA256"), ("二", "x64SHA256")], keys
assert all(isinstance(f["line"], int) and f["line"] > 0 for f in r["filled"]), r
assert r["problems"] == [], r
PY

# verify: every address against its digest, backups too; a wrong one is named, and
# nothing is written.
tool verify "$win\\urls.html"
expect_status 0 "verify of a filled catalog"
sed -i "s/^x64SHA256=$want64/x64SHA256=$want/" "$work/urls.html"
cp "$work/urls.html" "$work/urls-before.html"
tool verify "$win\\urls.html" --json
expect_status 1 "verify with a wrong x64SHA256"
cmp -s "$work/urls.html" "$work/urls-before.html" || fail "verify changed the catalog"
python3 - "$work/out" <<'PY' || fail "verify --json: $(cat "$work/out")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
got = sorted((p["section"], p["key"], p["line"]) for p in r["problems"])
assert got == [("二", "x64SoftUrl", 16), ("二", "x64SoftUrl_2", 17)], got
assert "x64SHA256" in r["problems"][0]["message"], r
PY

# check --json: each problem with its section, key, message and line.
printf '[Config]\nstate=1\n[Type]\n1=T\n[a]\nType=T\nSoftUlr=http://127.0.0.1:1/a\nFile=a\n' >"$work/json.html"
tool check "$win\\json.html" --json
expect_status 1 "check --json of a misspelt key"
python3 - "$work/out" <<'PY' || fail "check --json: $(cat "$work/out")"
import json, sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
assert [(p["section"], p["key"], p["line"]) for p in r["problems"]] == [("a", "SoftUlr", 7)], r
assert r["items"] == 1 and r["categories"] == 1, r
PY

# sign with a key openssl made (PKCS#8) and with one newkey made (PKCS#1): openssl takes
# the signature, and the printed CatalogKey= line is openssl's public key.
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out "$work/openssl.pem" 2>/dev/null
limit=60 tool newkey "$win\\newkey.pem"  # a 3072-bit key takes its time: over 10 s on a busy machine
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
  [ "$(cat "$work/$key.pem.serial")" = 1 ] || fail "sign kept no serial beside the $key key"
done

# A private key whose public exponent is 1 signs nothing, and the message names the key file.
python3 - "$work/e1.pem" <<'PY'
import base64, sys
def der(tag, body):
    n = len(body)
    length = bytes([n]) if n < 128 else bytes([0x80 | ((n.bit_length() + 7) // 8)]) + n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([tag]) + length + body
def integer(b): return der(2, b"\0" + b if b[0] & 0x80 else b)
fields = [b"\0", b"\xc3" * 256, b"\x01", b"\x55" * 256] + [b"\x77" * 128] * 5
body = base64.encodebytes(der(0x30, b"".join(integer(f) for f in fields))).decode()
open(sys.argv[1], "w").write("-----BEGIN RSA PRIVATE KEY-----\n" + body + "-----END RSA PRIVATE KEY-----\n")
PY
cp "$work/demo-gbk.html" "$work/e1.html"
tool sign "$win\\e1.html" --key "$win\\e1.pem"
expect_status 1 "sign with a private key of exponent 1"
grep -qF "$win\\e1.pem: 私钥的公开指数是 1" "$work/err" || fail "sign with exponent 1 said: $(cat "$work/err")"
[ -e "$work/e1.html.sig" ] && fail "sign with exponent 1 wrote a signature"

# brand with a bad key: refused within the time limit, the reason on standard error.
printf '[Branding]\r\nCaption=X\r\nCatalogKey=-----BEGIN PUBLIC KEY-----\r\n' >"$work/bad.ini"
tool brand "$win\\bad.ini" 'C:\kq\app\KorvelQuillbox.exe' "$win\\branded.exe"
expect_status 1 "brand with a bad key"
grep -q '目录公钥' "$work/err" || fail "brand said no reason: $(cat "$work/err")"
[ -e "$work/branded.exe" ] && fail "brand wrote a copy with a bad key"

[ "$failures" = 0 ] && echo "kqcatalog beside sha256sum, diff and openssl: all as expected"
exit $((failures > 0))
