// A file held open so that what was checked is what is moved and started: while it
// is held nobody else can write to it, and, unless the hold lets them, nobody can
// rename or delete it either.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "sys/win_handle.h"

namespace sys {

enum class Hold {
    NoWriting,             // others may still rename it (so its holder can move it by path)
    NoWritingNorRenaming,  // others may only read it
};

class HeldFile {
public:
    HeldFile() = default;
    // Opens the file at path itself, never what a link there points to. Holds
    // nothing when the file is missing, is a symbolic link or junction, or is open
    // for writing elsewhere.
    static HeldFile Open(const std::wstring& path, Hold hold);

    explicit operator bool() const { return bool(file_); }
    HANDLE get() const { return file_.get(); }
    // Both hold the very same file (not a copy of the same name or bytes).
    bool SameFileAs(const HeldFile& other) const;
    // From the start of the file again, for a second reader.
    bool Rewind() const;

private:
    struct Identity {
        DWORD volume = 0, indexHigh = 0, indexLow = 0;
    };
    FileHandle file_;
    Identity identity_;  // taken when opened: asked later, Wine answers for the old path
};

// A hold shared by whoever still needs the file as it was checked (its start, in
// turn); the file is let go when the last of them is done.
using SharedHold = std::shared_ptr<const HeldFile>;

// The path, or what is there, is a symbolic link, junction or other reparse point.
bool IsReparsePoint(const std::wstring& path);

// The file at the path has more than one name (hard links), so writing to it changes
// the file under its other names too. False when nothing is there.
bool HasOtherNames(const std::wstring& path);

// The path names an existing file under another name: its last part is the short
// (8.3) alias of a file whose own name differs ("SETUP~1.EXE" for "setup-1.2.exe").
bool NamesFileByShortName(const std::wstring& path);

}  // namespace sys
