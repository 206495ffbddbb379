// File values and picture names: what is accepted stays in its folder when Windows
// resolves the path, keeps its name as written and never names a device. The path
// resolution and the device names here are written afresh from the Windows rules,
// apart from the code under test.
#include <cwctype>

#include "catalog/catalog_rules.h"
#include "download/target_paths.h"
#include "fuzz/fuzz_input.h"

namespace {

std::wstring Upper(std::wstring s) {
    for (auto& c : s)
        if (c >= L'a' && c <= L'z') c -= 32;
    return s;
}

// Windows opens these as devices: the part before the first dot, blanks at its end removed.
bool NamesDevice(const std::wstring& name) {
    std::wstring stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L'\t')) stem.pop_back();
    stem = Upper(stem);
    for (const wchar_t* d : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == d) return true;
    if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0))
        return false;
    wchar_t n = stem[3];
    return (n >= L'0' && n <= L'9') || n == 0xB9 || n == 0xB2 || n == 0xB3;
}

// The names of a path below the folder as Windows resolves them: "\" and "/"
// separate, "." and empty names stay, ".." climbs, trailing dots and blanks of a name
// go. False when the path climbs out of the folder.
bool Resolve(const std::wstring& relative, std::vector<std::wstring>& parts) {
    size_t start = 0;
    for (;;) {
        size_t end = relative.find_first_of(L"\\/", start);
        std::wstring name =
            relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (name == L"..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
            if (!name.empty()) parts.push_back(name);
        }
        if (end == std::wstring::npos) return true;
        start = end + 1;
    }
}

// The names as written in the value.
std::vector<std::wstring> Written(const std::wstring& value) {
    std::vector<std::wstring> names;
    size_t start = 0;
    for (;;) {
        size_t end = value.find_first_of(L"\\/", start);
        names.push_back(value.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) return names;
        start = end + 1;
    }
}

void CheckFileValue(const std::wstring& file) {
    if (!download::IsConfinedFileValue(file)) return;
    FUZZ_CHECK(file.find(L':') == std::wstring::npos && file.find(L'\0') == std::wstring::npos);
    std::wstring target = download::TargetPath(L"D:\\DL", file);
    FUZZ_CHECK(target.compare(0, 6, L"D:\\DL\\") == 0);
    std::vector<std::wstring> parts;
    FUZZ_CHECK(Resolve(target.substr(6), parts));
    // Every name is kept as written, so the file lands where the value says.
    FUZZ_CHECK(parts == Written(file));
    for (const std::wstring& part : parts) {
        FUZZ_CHECK(!NamesDevice(part));
        for (wchar_t c : part) FUZZ_CHECK(c >= 32 && !wcschr(L"<>\"|?*", c));
    }
}

void CheckPictureName(const std::wstring& title) {
    std::wstring path = catalog::IconFilePath(L"C:\\Work", title);
    if (path.empty()) return;
    FUZZ_CHECK(path == L"C:\\Work\\" + title + L".ico");
    FUZZ_CHECK(title.find_first_of(L"\\/:") == std::wstring::npos);
    std::vector<std::wstring> parts;
    FUZZ_CHECK(Resolve(title + L".ico", parts) && parts.size() == 1 && !NamesDevice(parts[0]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::wstring text = in.Text(60);
    CheckFileValue(text);
    CheckPictureName(text);
    std::wstring name = download::FileNameOfPath(text, true);
    FUZZ_CHECK(text.size() >= name.size() && text.compare(text.size() - name.size(), name.size(), name) == 0);
    std::wstring directory = download::DirectoryOfPath(text);
    FUZZ_CHECK(text.compare(0, directory.size(), directory) == 0);
    download::OutputFileName(text);
    download::FileNameOfPath(text, false);
    return 0;
}
