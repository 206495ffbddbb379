#!/usr/bin/env bash
# Builds aria2 1.36.0 (aria2c.exe) for Windows from Debian's own source package.
#
#   tools/build-aria2.sh        prints the path of the finished aria2c.exe
#
# What comes out: a 32-bit (i686) console program, linked fully static (C and
# C++ run-time, winpthreads) so that it needs only the DLLs every Windows has,
# stripped, with WinTLS (Windows' own TLS, SChannel, and certificate store) and
# nothing optional: no BitTorrent, no Metalink, no NLS, no WebSocket/RPC, no
# gnutls/openssl/nettle/gcrypt/gmp, no libxml2/expat, no sqlite3, no libssh2,
# no c-ares, no zlib. Message digests and the rest come from aria2's own code.
# The DLLs it needs that are no known DLLs of Windows (IPHLPAPI, CRYPT32,
# Secur32) load at their first call from the system directory, never from
# aria2c's own folder. Two patches of the recipe's own (below): the server's
# certificate is checked with CryptoAPI whatever Schannel does, and a redirect from
# https:// to a plain address is refused.
#
# The source comes from `apt-get source aria2` (deb-src entries that
# tools/setup.sh derives from the machine's own apt sources; run that first).
#
# The result is cached outside the clone, in
#   ${KQ_CACHE:-$HOME/.cache/korvelquillbox}/aria2-1.36.0-<recipe>/aria2c.exe
# where <recipe> is taken from this script's own text: a changed recipe builds
# into a folder of its own and never disturbs a build made by an older one.
# When that file exists the script prints its path and exits at once. The build
# runs in a temporary folder under the cache folder and the exe is installed
# atomically (temporary name, then mv), so an interrupted build leaves no half
# file behind. Build output goes to build.log beside the exe; on failure its
# tail is printed to stderr and the script exits non-zero. The last line of
# stdout is always the path of the exe on success, and stdout has nothing else.
set -euo pipefail

version=1.36.0
host=i686-w64-mingw32
cache=${KQ_CACHE:-$HOME/.cache/korvelquillbox}
recipe=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-12)
dest=$cache/aria2-$version-$recipe
exe=$dest/aria2c.exe

if [ -f "$exe" ]; then
  echo "$exe"
  exit 0
fi

mkdir -p "$dest"
log=$dest/build.log

fail() {
  echo "build-aria2.sh: $*" >&2
  if [ -s "$log" ]; then
    echo "build-aria2.sh: last lines of $log:" >&2
    tail -n 40 "$log" >&2
  fi
  exit 1
}

# One build at a time per cache folder; a second caller waits, then finds the exe.
exec 9>"$dest/.lock"
flock 9
if [ -f "$exe" ]; then
  echo "$exe"
  exit 0
fi
# Holding the lock, anything a killed earlier build left is stale.
rm -rf "$dest"/build.* "$dest"/aria2c.exe.tmp.*

for tool in apt-get dpkg-source make "$host-gcc-posix" "$host-g++-posix" "$host-strip" "$host-objdump" \
            "$host-dlltool" "$host-nm"; do
  command -v "$tool" >/dev/null 2>&1 || fail "missing tool '$tool' (run tools/setup.sh)"
done

work=$(mktemp -d "$dest/build.XXXXXX")
cleanup() { rm -rf "$work" "$exe.tmp.$$"; }
trap cleanup EXIT
trap 'echo "build-aria2.sh: interrupted" >&2; exit 130' INT
trap 'echo "build-aria2.sh: terminated" >&2; exit 143' TERM

: >"$log"
exec 3>>"$log"
step() { echo "== $* ($(date '+%F %T'))" >&3; }

# --- source -----------------------------------------------------------------
step "apt-get source aria2"
(cd "$work" && apt-get source aria2) >&3 2>&3 \
  || fail "apt-get source aria2 failed (are deb-src entries present and 'apt-get update' done? tools/setup.sh does both)"
src=$work/aria2-$version
[ -x "$src/configure" ] \
  || fail "apt-get source did not give aria2 $version (got: $(cd "$work" && ls -d aria2-*/ 2>/dev/null | tr '\n' ' '))"

# Keep make from re-running autotools: the tarball's generated files are newer
# than their inputs only if their times survived unpacking; make sure they are.
(
  cd "$src"
  touch aclocal.m4
  sleep 1
  find . \( -name configure -o -name config.h.in -o -name Makefile.in \) -exec touch {} +
)

# --- patches ----------------------------------------------------------------
# WinTLS leaves the certificate check to Schannel, and a Schannel that does not check
# (Wine's, or a system set so) takes any certificate. With checking on, the server's
# chain and host name are checked again with CryptoAPI once the handshake is done: a
# refusal ends the download with "server certificate not trusted" or "server
# certificate names another host". A redirect from https:// to anything else is
# refused ("refused (downgrade)") before any request goes out in the clear.
step "patches"
cat >"$work/kq.patch" <<'EOF_PATCH'
--- a/src/WinTLSSession.h
+++ b/src/WinTLSSession.h
@@ -196,8 +196,13 @@
   int sendTLSRecord();
   // Returns the number of bytes in the remaining TLS record size.
   size_t getLeftTLSRecordSize() const;
+  // Checks the server's certificate chain and host name with the system's
+  // certificate store, whatever Schannel did. Returns 0 if the certificate is
+  // trusted for hostname_, or -1 with the reason in |err|.
+  int verifyServerCertificate(std::string& err);
 
   std::string hostname_;
+  bool verifyPeer_;
   sock_t sockfd_;
   TLSSessionSide side_;
   CredHandle* cred_;
--- a/src/WinTLSSession.cc
+++ b/src/WinTLSSession.cc
@@ -38,6 +38,8 @@
 #include <cassert>
 #include <sstream>
 
+#include <wincrypt.h>
+
 #include "LogFactory.h"
 #include "a2functional.h"
 #include "fmt.h"
@@ -56,6 +58,9 @@
 #ifndef SECPKG_ATTR_CIPHER_INFO
 #  define SECPKG_ATTR_CIPHER_INFO 0x64
 #endif
+#ifndef SECPKG_ATTR_REMOTE_CERT_CONTEXT
+#  define SECPKG_ATTR_REMOTE_CERT_CONTEXT 0x53
+#endif
 
 namespace {
 using namespace aria2;
@@ -128,6 +133,7 @@
 
 WinTLSSession::WinTLSSession(WinTLSContext* ctx)
     : sockfd_(0),
+      verifyPeer_(ctx->getVerifyPeer()),
       side_(ctx->getSide()),
       cred_(ctx->getCredHandle()),
       writeBuffered_(0),
@@ -778,6 +784,11 @@
     // Fall through
 
   case st_handshake_done:
+    if (side_ == TLS_CLIENT && verifyPeer_ &&
+        verifyServerCertificate(handshakeErr) != 0) {
+      state_ = st_error;
+      return TLS_ERR_ERROR;
+    }
     if (obtainTLSRecordSizes() != 0) {
       return TLS_ERR_ERROR;
     }
@@ -833,6 +844,75 @@
 
 size_t WinTLSSession::getRecvBufferedLength() { return decBuf_.size(); }
 
+// Schannel's own validation depends on the system's TLS layer, which may accept
+// any certificate; the chain and the name are checked here with CryptoAPI.
+int WinTLSSession::verifyServerCertificate(std::string& err)
+{
+  PCCERT_CONTEXT cert = nullptr;
+  if (::QueryContextAttributes(&handle_, SECPKG_ATTR_REMOTE_CERT_CONTEXT,
+                               &cert) != SEC_E_OK ||
+      !cert) {
+    status_ = SEC_E_CERT_UNKNOWN;
+    err = "server certificate not trusted: the server sent none";
+    return -1;
+  }
+  LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH),
+                    const_cast<LPSTR>(szOID_SERVER_GATED_CRYPTO),
+                    const_cast<LPSTR>(szOID_SGC_NETSCAPE)};
+  CERT_CHAIN_PARA chainPara;
+  memset(&chainPara, 0, sizeof(chainPara));
+  chainPara.cbSize = sizeof(chainPara);
+  chainPara.RequestedUsage.dwType = USAGE_MATCH_TYPE_OR;
+  chainPara.RequestedUsage.Usage.cUsageIdentifier = 3;
+  chainPara.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
+  PCCERT_CHAIN_CONTEXT chain = nullptr;
+  BOOL built = ::CertGetCertificateChain(nullptr, cert, nullptr,
+                                         cert->hCertStore, &chainPara, 0,
+                                         nullptr, &chain);
+  ::CertFreeCertificateContext(cert);
+  if (!built || !chain) {
+    status_ = ::GetLastError();
+    err = fmt("server certificate not trusted: no chain (%lx)",
+              (unsigned long)status_);
+    return -1;
+  }
+  std::wstring host = utf8ToWChar(hostname_);
+  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl;
+  memset(&ssl, 0, sizeof(ssl));
+  ssl.cbSize = sizeof(ssl);
+  ssl.dwAuthType = AUTHTYPE_SERVER;
+  ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
+  CERT_CHAIN_POLICY_PARA policyPara;
+  memset(&policyPara, 0, sizeof(policyPara));
+  policyPara.cbSize = sizeof(policyPara);
+  policyPara.pvExtraPolicyPara = &ssl;
+  CERT_CHAIN_POLICY_STATUS policyStatus;
+  memset(&policyStatus, 0, sizeof(policyStatus));
+  policyStatus.cbSize = sizeof(policyStatus);
+  BOOL checked = ::CertVerifyCertificateChainPolicy(
+      CERT_CHAIN_POLICY_SSL, chain, &policyPara, &policyStatus);
+  ::CertFreeCertificateChain(chain);
+  if (!checked) {
+    status_ = ::GetLastError();
+    err = fmt("server certificate not trusted: not checked (%lx)",
+              (unsigned long)status_);
+    return -1;
+  }
+  if (policyStatus.dwError == (DWORD)CERT_E_CN_NO_MATCH) {
+    status_ = policyStatus.dwError;
+    err = fmt("server certificate names another host than %s",
+              hostname_.c_str());
+    return -1;
+  }
+  if (policyStatus.dwError != 0) {
+    status_ = policyStatus.dwError;
+    err = fmt("server certificate not trusted (%lx)",
+              (unsigned long)policyStatus.dwError);
+    return -1;
+  }
+  return 0;
+}
+
 int WinTLSSession::obtainTLSRecordSizes()
 {
   status_ = ::QueryContextAttributes(&handle_, SECPKG_ATTR_STREAM_SIZES,
--- a/src/HttpResponse.cc
+++ b/src/HttpResponse.cc
@@ -159,11 +159,18 @@
 void HttpResponse::processRedirect()
 {
   const auto& req = httpRequest_->getRequest();
+  const bool wasSecure = req->getProtocol() == "https";
   if (!req->redirectUri(util::percentEncodeMini(getRedirectURI()))) {
     throw DL_RETRY_EX(fmt(
         "CUID#%" PRId64 " - Redirect to %s failed. It may not be a valid URI.",
         cuid_, req->getCurrentUri().c_str()));
   }
+  // What started over TLS never goes on in the clear.
+  if (wasSecure && req->getProtocol() != "https") {
+    throw DL_ABORT_EX(
+        fmt("CUID#%" PRId64 " - Redirect from https to %s refused (downgrade)",
+            cuid_, req->getCurrentUri().c_str()));
+  }
 
   A2_LOG_NOTICE(fmt(MSG_REDIRECT, cuid_,
                     httpRequest_->getRequest()->getCurrentUri().c_str()));
EOF_PATCH
(cd "$src" && patch -p1 --forward --no-backup-if-mismatch <"$work/kq.patch") >&3 2>&3 \
  || fail "the patches do not apply"

# --- Windows XP ---------------------------------------------------------------
# The program runs on Windows XP, so aria2c.exe must load there. mingw-w64's
# winpthreads (static, pulled in by the -posix compilers) imports
# GetTickCount64, which only Vista and later have. This object defines that
# import slot itself, so the linker takes no GetTickCount64 import from
# kernel32: the first call looks the function up at run time and uses it
# where present, else a wrap-counting GetTickCount (XP).
xpcompat=$work/xp-gettickcount64.o
cat >"$work/xp-gettickcount64.c" <<'EOF_C'
#include <windows.h>

typedef ULONGLONG (WINAPI *tick64_fn)(void);
static ULONGLONG WINAPI resolve_tick64(void);

/* The import slot that winpthreads calls through (__imp__GetTickCount64@0). */
tick64_fn kq_imp_GetTickCount64 __asm__("__imp__GetTickCount64@0") = resolve_tick64;

static volatile LONG tick_lock;
static DWORD tick_last;
static ULONGLONG tick_high;

static ULONGLONG WINAPI tick64_from_tick32(void)
{
    ULONGLONG result;
    DWORD now;
    while (InterlockedExchange(&tick_lock, 1) != 0)
        Sleep(0);
    now = GetTickCount();
    if (now < tick_last)
        tick_high += 0x100000000ULL; /* 32-bit count wrapped (every 49.7 days) */
    tick_last = now;
    result = tick_high + now;
    InterlockedExchange(&tick_lock, 0);
    return result;
}

static ULONGLONG WINAPI resolve_tick64(void)
{
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    FARPROC real = kernel32 ? GetProcAddress(kernel32, "GetTickCount64") : NULL;
    kq_imp_GetTickCount64 = real ? (tick64_fn)(void (*)(void))real : tick64_from_tick32;
    return kq_imp_GetTickCount64();
}
EOF_C
"$host-gcc-posix" -O2 -Wall -Wextra -D_WIN32_WINNT=0x0501 -c -o "$xpcompat" "$work/xp-gettickcount64.c" >&3 2>&3 \
  || fail "compiling the XP GetTickCount64 shim failed"

# --- DLLs from the system directory ------------------------------------------
# Windows looks for a DLL that is no known DLL in the executable's own folder
# first, so a planted IPHLPAPI.dll beside aria2c.exe would be loaded. aria2c
# therefore imports nothing from these DLLs at start: each function it uses has
# an import slot of its own (the same symbol an import library would give) that
# first holds a stub. The stub's first call loads the DLL by its full path in the
# system directory (its dependencies from there too), looks the function up,
# puts it in the slot and jumps to it; later calls go straight there. Where
# Windows has SetDefaultDllDirectories, every later load by name searches the
# system directory alone.
#
# (binutils' own delay-loading import libraries cannot serve: this linker leaves
# their import slots empty, so the first call jumps to address 0.)
lazylibs=$work/lazylibs
mkdir -p "$lazylibs"
lazyimports=$work/lazy-imports.o
cat >"$work/lazy-imports.c" <<'EOF_C'
#include <windows.h>

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef BOOL (WINAPI *set_default_dirs_fn)(DWORD);

static HMODULE load_from_system_directory(const char *dll)
{
    static int dirs_set = -1;
    wchar_t path[MAX_PATH + 64];
    UINT n;
    const char *c;
    if (dirs_set < 0) {
        set_default_dirs_fn set_dirs = (set_default_dirs_fn)(void (*)(void))GetProcAddress(
            GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
        dirs_set = set_dirs && set_dirs(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    n = GetSystemDirectoryW(path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || lstrlenA(dll) >= 60)
        return NULL;
    path[n++] = L'\\';
    for (c = dll; *c; ++c)
        path[n++] = (wchar_t)(unsigned char)*c;
    path[n] = 0;
    return LoadLibraryExW(path, NULL, dirs_set ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

/* An import's first call: the function goes into its slot and is returned. A DLL
   or function that is not there ends aria2c with the reason as its exit status,
   as a failed load at start would; never a search by bare name. */
void *kq_lazy_import(HMODULE *module, const char *dll, const char *name, void **slot)
{
    HMODULE m = *module;
    FARPROC f;
    if (!m) {
        m = load_from_system_directory(dll);
        if (!m)
            ExitProcess(ERROR_MOD_NOT_FOUND);
        *module = m;
    }
    f = GetProcAddress(m, name);
    if (!f)
        ExitProcess(ERROR_PROC_NOT_FOUND);
    InterlockedExchangePointer(slot, (void *)f);
    return (void *)f;
}
EOF_C
"$host-gcc-posix" -O2 -Wall -Wextra -D_WIN32_WINNT=0x0501 -c -o "$lazyimports" "$work/lazy-imports.c" >&3 2>&3 \
  || fail "compiling the lazy import loader failed"

# lazy_imports ID DLL < exports (Name@N, one a line): C source of the DLL's slots and
# stubs. A stub pushes its index and jumps to the DLL's resolver, which returns the
# function with the stack as the caller left it (all these exports are stdcall).
lazy_imports() {
  local id=$1 dll=$2 i s
  local -a syms
  mapfile -t syms
  echo '#include <windows.h>'
  echo 'void *kq_lazy_import(HMODULE *module, const char *dll, const char *name, void **slot);'
  echo "static HMODULE module;"
  for i in "${!syms[@]}"; do
    s=${syms[$i]}
    echo "extern char stub_$i[] __asm__(\"kq_${id}_stub_$i\");"
    echo "void *slot_$i __asm__(\"__imp__$s\") = stub_$i;"
  done
  echo 'static const char *const names[] = {'
  for s in "${syms[@]}"; do echo "    \"${s%@*}\","; done
  echo '};'
  echo 'static void **const slots[] = {'
  for i in "${!syms[@]}"; do echo "    &slot_$i,"; done
  echo '};'
  echo "void *resolve(int i) __asm__(\"kq_${id}_resolve\");"
  echo "void *resolve(int i) { return kq_lazy_import(&module, \"$dll\", names[i], slots[i]); }"
  echo '__asm__(".text\n"'
  echo "        \"kq_${id}_common:\\n\\tcall kq_${id}_resolve\\n\\taddl \$4, %esp\\n\\tjmp *%eax\\n\""
  for i in "${!syms[@]}"; do
    echo "        \"kq_${id}_stub_$i:\\n\\tpushl \$$i\\n\\tjmp kq_${id}_common\\n\""
  done
  echo ');'
}

# Each stands in for the tool chain's import library of the same name, found first.
for name in iphlpapi crypt32 secur32; do
  lib=$("$host-gcc-posix" -print-file-name="lib$name.a")
  dll=$("$host-dlltool" --identify "$lib" | head -n 1)
  exports=$("$host-nm" "$lib" | sed -n 's/^[0-9a-f]* T _//p' | sort -u)
  echo "$exports" | grep -qv '@[0-9]*$' && fail "lib$name.a has exports that are not stdcall"
  echo "$exports" | lazy_imports "$name" "$dll" >"$lazylibs/$name.c"
  "$host-gcc-posix" -O2 -Wall -D_WIN32_WINNT=0x0501 -c -o "$lazylibs/$name.o" "$lazylibs/$name.c" >&3 2>&3 \
    && "$host-ar" rcs "$lazylibs/lib$name.a" "$lazylibs/$name.o" >&3 2>&3 \
    || fail "making the lazy import library of $name failed"
done

# --- configure --------------------------------------------------------------
# _WIN32_WINNT=0x0501: the headers offer only what Windows XP has.
# HAVE_WINTLS=1: configure.ac of 1.36.0 builds the WinTLS code but never
#   defines this macro, whose only use is to name "WinTLS" under "Libraries:"
#   in `aria2c --version`.
# -include array: WinTLSSession.h uses std::array without including <array>,
#   which GCC 12's headers no longer bring in by the way.
# No host pkg-config data may leak into the cross build.
empty_pc=$work/empty-pkgconfig
mkdir -p "$empty_pc"

step "configure"
conf_out=$work/configure.out
conf_rc=0
(
  cd "$src"
  ./configure \
    --host="$host" \
    --prefix=/ \
    --disable-shared --enable-static \
    --disable-nls --without-included-gettext \
    --disable-bittorrent --disable-metalink --disable-websocket \
    --disable-libaria2 --disable-werror \
    --with-wintls \
    --without-appletls --without-gnutls --without-openssl \
    --without-libnettle --without-libgmp --without-libgcrypt \
    --without-sqlite3 --without-libxml2 --without-libexpat \
    --without-libcares --without-libz --without-libssh2 \
    --without-libuv --without-tcmalloc --without-jemalloc \
    ARIA2_STATIC=yes \
    CC="$host-gcc-posix" \
    CXX="$host-g++-posix" \
    AR="$host-ar" RANLIB="$host-ranlib" STRIP="$host-strip" \
    CPPFLAGS="-D_WIN32_WINNT=0x0501 -DHAVE_WINTLS=1" \
    CFLAGS="-O2" \
    CXXFLAGS="-O2 -include array" \
    LDFLAGS="-L$lazylibs -static -static-libgcc -static-libstdc++ -Wl,$xpcompat -Wl,$lazyimports" \
    PKG_CONFIG="pkg-config" PKG_CONFIG_LIBDIR="$empty_pc" PKG_CONFIG_PATH=""
) >"$conf_out" 2>&3 || conf_rc=$?
cat "$conf_out" >&3
[ "$conf_rc" = 0 ] || fail "configure failed (details in $log)"

# Refuse a build that did not come out as asked (configure's closing summary).
summary_value() { # the first word after "LABEL:" in the summary, '' if none
  sed -n "s/^$1:[[:space:]]*//p" "$conf_out" | head -n1 | sed 's/[[:space:]]*(.*//'
}
expect() { # expect LABEL VALUE...   (any of the VALUEs)
  local label=$1 got
  shift
  got=$(summary_value "$label")
  for want in "$@"; do [ "$got" = "$want" ] && return 0; done
  fail "configure summary: expected '$label: $*', got '$label: $got'"
}
expect WinTLS yes
expect 'SSL Support' yes
expect 'Static build' yes
expect 'Message Digest' internal
for off in AppleTLS GnuTLS OpenSSL LibNettle LibGmp LibGcrypt LibXML2 LibExpat \
           LibCares Zlib Libssh2 SQLite3 LibUV Tcmalloc Jemalloc Bittorrent Metalink \
           XML-RPC WebSocket; do
  expect "$off" no ''   # configure leaves some of these empty when off
done
if grep -q '^#define ENABLE_NLS 1' "$src/config.h"; then fail "configure enabled NLS"; fi

# --- build ------------------------------------------------------------------
jobs=$(nproc 2>/dev/null || echo 2)
step "make -j$jobs"
make -C "$src" -j"$jobs" >&3 2>&3 || fail "make failed"

built=$src/src/aria2c.exe
[ -f "$built" ] || fail "make did not produce $built"

# --- check and install --------------------------------------------------------
tmp=$exe.tmp.$$
"$host-strip" -o "$tmp" "$built" >&3 2>&3 || fail "strip failed"

# Loaded at start: only Windows' known DLLs, which the system always takes from its
# own directory (the others are delay-loaded from there, above).
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ws2_32|msvcrt|ole32|oleaut32|shlwapi|comdlg32)\.dll$'
step "imported DLLs"
dlls=$("$host-objdump" -p "$tmp" | sed -n 's/^[[:space:]]*DLL Name: //p')
echo "$dlls" >&3
while read -r dll; do
  [ -n "$dll" ] || continue
  echo "$dll" | grep -Eiq "$system_dlls" \
    || fail "aria2c.exe loads $dll at start, which is no known DLL of Windows"
done <<<"$dlls"

# Nothing that Windows XP lacks (the usual offenders of this tool chain).
step "imported functions"
imports=$("$host-objdump" -p "$tmp" \
  | awk '/DLL Name:/ {dll = $3; next} /^$/ {dll = ""} dll != "" && /^\t[0-9a-f]+\t/ {print dll ": " $NF}')
echo "$imports" >&3
post_xp=': (GetTickCount64|(Initialize|Sleep|Wake|WakeAll)ConditionVariable[A-Za-z]*|[A-Za-z]*SRWLock[A-Za-z]*|InitOnce[A-Za-z]*|GetFileInformationByHandleEx|SetFileInformationByHandle|CreateSymbolicLink[AW]|inet_ntop|inet_pton|InetNtop[AW]?|InetPton[AW]?|CancelIoEx|GetErrorMode|CompareStringEx|LCMapStringEx|GetLocaleInfoEx|Fls(Alloc|Free|GetValue|SetValue))$'
too_new=$(echo "$imports" | grep -E "$post_xp" | tr '\n' ' ' || true)
[ -z "$too_new" ] || fail "aria2c.exe imports functions that Windows XP lacks: $too_new"

# Under Wine, from servers on 127.0.0.1: downloads over https:// (a server whose CA the
# prefix trusts) and http://, and refuses a self-signed server. A build whose TLS path
# (CRYPT32, Secur32, loaded at their first call) or plain path fails, or that takes a
# certificate nobody vouches for, never reaches the cache.
step "download check under Wine"
command -v wine >/dev/null && command -v openssl >/dev/null && command -v python3 >/dev/null \
  || fail "the download check needs wine, openssl and python3 (run tools/setup.sh)"
check=$work/check
mkdir -p "$check/files"
head -c 300000 /dev/urandom >"$check/files/payload.bin"
(
  cd "$check"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=aria2 check CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout ca-key.pem -out ca.pem
  openssl x509 -in ca.pem -outform DER -out ca.der
  openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout key.pem -out server.csr
  printf 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' >ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 2 -extfile ext -out cert.pem
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1,DNS:127.0.0.1 -keyout self-key.pem -out self.pem
) >&3 2>&3 || fail "openssl could not make the check's certificates"
# Trusts a CA as an administrator would: in the machine's and the user's Root store.
cat >"$check/trust.c" <<'EOF_C'
#include <windows.h>
#include <wincrypt.h>
int wmain(int argc, wchar_t **argv)
{
    static const DWORD places[] = {CERT_SYSTEM_STORE_LOCAL_MACHINE, CERT_SYSTEM_STORE_CURRENT_USER};
    BYTE der[16384];
    DWORD size = 0, i;
    HANDLE file;
    BOOL read;
    if (argc != 2) return 2;
    file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 2;
    read = ReadFile(file, der, sizeof der, &size, NULL);
    CloseHandle(file);
    if (!read || size == 0 || size == sizeof der) return 2;
    for (i = 0; i < 2; ++i) {
        HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, places[i], L"Root");
        BOOL added = root && CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der, size,
                                                              CERT_STORE_ADD_REPLACE_EXISTING, NULL);
        if (root) CertCloseStore(root, 0);
        if (!added) return 1;
    }
    return 0;
}
EOF_C
"$host-gcc-posix" -O2 -municode -static -o "$check/trust.exe" "$check/trust.c" -lcrypt32 >&3 2>&3 \
  || fail "compiling the check's CA tool failed"
cat >"$check/serve.py" <<'EOF_PY'
import functools, http.server, os, ssl, sys, threading
folder, port_file = sys.argv[1:3]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
servers = [http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler) for _ in range(3)]
for server, (cert, key) in zip(servers[1:], [("cert.pem", "key.pem"), ("self.pem", "self-key.pem")]):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
for server in servers:
    threading.Thread(target=server.serve_forever, daemon=True).start()
with open(port_file + ".tmp", "w") as f:
    f.write(" ".join(str(server.server_address[1]) for server in servers) + "\n")
os.rename(port_file + ".tmp", port_file)
threading.Event().wait(300)  # ends by itself
EOF_PY
(cd "$check" && exec python3 serve.py files ports) 2>&3 &
server=$!
for _ in $(seq 100); do [ -s "$check/ports" ] && break; sleep 0.1; done
read -r plain_port tls_port self_port <"$check/ports" || fail "the check's server did not start"
check_status=0
(
  export WINEPREFIX=$check/prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
  wineboot -i >&3 2>&3
  # A crash ends aria2c at once, without the debugger holding it.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /d 1 /f >&3 2>&3
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f >&3 2>&3
  cd "$check"
  wine trust.exe ca.der >&3 2>&3 || { echo "the prefix does not trust the check's CA" >&3; exit 1; }
  cp "$tmp" aria2c.exe
  for url in "https://127.0.0.1:$tls_port/payload.bin" "http://127.0.0.1:$plain_port/payload.bin"; do
    rm -f got/payload.bin
    timeout 90 wine aria2c.exe --no-conf=true --max-tries=1 --dir=got "$url" >&3 2>&3 \
      || { echo "aria2c failed on $url" >&3; exit 1; }
    cmp -s files/payload.bin got/payload.bin || { echo "wrong bytes from $url" >&3; exit 1; }
  done
  rm -f got/payload.bin
  refused=0
  timeout 90 wine aria2c.exe --no-conf=true --max-tries=1 --dir=got "https://127.0.0.1:$self_port/payload.bin" \
    >refused.out 2>&1 || refused=$?
  cat refused.out >&3
  [ "$refused" != 0 ] && [ ! -e got/payload.bin ] && grep -q 'server certificate not trusted' refused.out \
    || { echo "aria2c took a self-signed certificate" >&3; exit 1; }
) || check_status=$?
kill "$server" 2>/dev/null || true
WINEPREFIX=$check/prefix wineserver -k >/dev/null 2>&1 || true
[ "$check_status" = 0 ] || fail "the new aria2c.exe did not download over https:// and http://, or took a self-signed certificate, under Wine"

chmod 0755 "$tmp"
mv -f "$tmp" "$exe"
step "installed $exe ($(stat -c %s "$exe") bytes)"
echo "$exe"
