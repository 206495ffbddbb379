/* Adds a CA certificate (a DER file) to the trusted roots, as an administrator
 * installing a company CA would: trust-ca.exe <file.der>. The test and
 * demo prefixes trust their own CA this way, so their HTTPS servers on 127.0.0.1 pass
 * Windows' certificate check. Exit status 0 when the certificate is there. */
#include <windows.h>
#include <wincrypt.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return 2;
    BYTE der[16384];
    DWORD size = 0;
    BOOL read = ReadFile(file, der, sizeof der, &size, NULL);
    CloseHandle(file);
    if (!read || size == 0 || size == sizeof der) return 2;
    /* The machine's roots, where Windows looks, and the user's: Wine's chain engine
     * builds the machine's from the host's own list. */
    static const DWORD places[] = {CERT_SYSTEM_STORE_LOCAL_MACHINE, CERT_SYSTEM_STORE_CURRENT_USER};
    for (int i = 0; i < 2; ++i) {
        HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, places[i], L"Root");
        if (!root) return 1;
        BOOL added = CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, der, size,
                                                      CERT_STORE_ADD_REPLACE_EXISTING, NULL);
        CertCloseStore(root, 0);
        if (!added) return 1;
    }
    return 0;
}
