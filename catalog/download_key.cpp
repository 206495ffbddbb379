// The address choice on the running Windows; the choice itself is address_keys.cpp's,
// which needs no Windows.
#include "catalog/address_keys.h"

#include "sys/os_identity.h"

namespace catalog {

ChosenUrl ResolveDownloadKey(const UrlReader& readKey) {
    bool is64 = sys::IsWow64System();
    std::wstring version = is64 ? std::wstring() : sys::CommandInterpreterVersion(sys::SystemDriveRoot());
    return ChooseUrl(UrlKeyFor(is64, version), readKey);
}

}  // namespace catalog
