#!/usr/bin/env bash
# Makes the certificates of the test and demo HTTPS servers: tools/make-test-ca.sh DIR
#   DIR/ca.der          a CA of this run alone, for the Wine prefix to trust
#                       (tools/make-prefix.sh with KQ_CA_DER)
#   DIR/server.pem      the server's certificate for 127.0.0.1 and localhost, signed by it
#                       (127.0.0.1 also as a DNS name: Wine matches the host against those only)
#   DIR/server-key.pem  its key
#   DIR/other-host.pem  a certificate signed by it for another host (other-host.invalid),
#                       with other-host-key.pem
#   DIR/self-signed.pem a certificate for 127.0.0.1 that nobody vouches for, with
#                       self-signed-key.pem
# The CA's own key is thrown away once it has signed: nothing else can be signed with it.
set -euo pipefail
dir=$1
mkdir -p "$dir"
work=$(mktemp -d "$dir/ca.XXXXXX")
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj "/CN=KorvelQuillbox test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout "$work/ca-key.pem" -out "$work/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$dir/server-key.pem" -out "$work/server.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >"$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" -CAcreateserial \
  -days 7 -extfile "$work/ext" -out "$dir/server.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj /CN=other-host.invalid -keyout "$dir/other-host-key.pem" \
  -out "$work/other.csr" 2>/dev/null
printf 'subjectAltName=DNS:other-host.invalid\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >"$work/other-ext"
openssl x509 -req -in "$work/other.csr" -CA "$work/ca.pem" -CAkey "$work/ca-key.pem" -CAcreateserial \
  -days 7 -extfile "$work/other-ext" -out "$dir/other-host.pem" 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -days 7 -subj /CN=127.0.0.1 \
  -addext subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost -addext extendedKeyUsage=serverAuth \
  -keyout "$dir/self-signed-key.pem" -out "$dir/self-signed.pem" 2>/dev/null
openssl x509 -in "$work/ca.pem" -outform DER -out "$dir/ca.der"
