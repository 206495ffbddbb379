// Where the program and Windows live.
#pragma once
#include <functional>
#include <string>

namespace sys {

std::wstring ProgramPath();       // full path of this program
std::wstring ProgramDirectory();  // without a trailing backslash
std::wstring WindowsDirectory();  // without a trailing backslash

// Where the catalog copy, the item pictures and the downloader are kept: a folder of
// the current user's own in the user's temporary folder, which only the user may
// use. Settled at the first call: "KorvelQuillbox" when it is the user's (or new),
// else a fresh name beside it. Never a shared folder such as <Windows>\Temp.
std::wstring WorkDirectory();

// The choice behind WorkDirectory: the first of base, base-2 ... base-9 that claim
// accepts, else fresh names base-<random> until claim accepts one; answers the last
// name tried when none is accepted. claim makes the folder the user's own, new or
// already owned, and refuses one that is someone else's.
std::wstring ChooseWorkDirectory(const std::wstring& base,
                                 const std::function<bool(const std::wstring&)>& claim);

// Whether a folder that is there already may serve as the user's own: a plain folder
// (no link to elsewhere) that the user (SID user) owns (SID owner).
bool PrivateFolderUsable(unsigned long attributes, const std::wstring& owner, const std::wstring& user);

// Makes the folder the user's alone: created new with the user-only access list, or,
// when it exists, a plain folder (no link elsewhere) the user owns, given that list.
// False for a folder someone else owns or that cannot be made private.
bool ClaimPrivateFolder(const std::wstring& path);

}  // namespace sys
