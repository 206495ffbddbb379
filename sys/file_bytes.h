// Whole files as byte strings.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace sys {

// A file's bytes (an image file: ICO, PNG, ...) shared by everyone who shows the same
// one; null for none.
using SharedBytes = std::shared_ptr<const std::string>;

// The file's bytes; empty when it cannot be read or is larger than maxBytes.
std::string ReadFileBytes(const std::wstring& path, size_t maxBytes = 64u * 1024 * 1024);

// Replaces the file with the bytes: they are written to a new file beside it, which
// then takes its place, so a reader never sees a partly written file and a failed
// write leaves the old one. False when the file could not be replaced (read-only,
// held open by someone, no room).
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);

bool FileExists(const std::wstring& path);
// A file that exists and holds at least one byte.
bool FileHasBytes(const std::wstring& path);

}  // namespace sys
