// Command lines: every argument vector quoted by JoinArguments reads back whole by the
// Windows rules, and a line read and quoted again reads back the same.
#include "fuzz/fuzz_input.h"
#include "sys/arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    std::vector<std::wstring> arguments = in.Texts(8, 40);
    std::wstring line = sys::JoinArguments(arguments);
    bool hasNul = false;
    for (auto& a : arguments) hasNul |= a.find(L'\0') != std::wstring::npos;
    FUZZ_CHECK(hasNul == (line.empty() && !arguments.empty()));
    if (!hasNul) {
        std::vector<std::wstring> back = sys::SplitArguments(L"aria2c.exe " + line);
        FUZZ_CHECK(back.size() == arguments.size() + 1 && back[0] == L"aria2c.exe");
        FUZZ_CHECK(std::equal(arguments.begin(), arguments.end(), back.begin() + 1));
    }

    // Any line: its arguments, quoted again, are read back as they were.
    std::wstring raw = in.Text(200);
    std::vector<std::wstring> split = sys::SplitArguments(raw);
    FUZZ_CHECK(!split.empty());
    std::vector<std::wstring> rest(split.begin() + 1, split.end());
    std::wstring requoted = sys::JoinArguments(rest);
    if (!requoted.empty() || rest.empty()) {
        std::vector<std::wstring> again = sys::SplitArguments(L"p " + requoted);
        FUZZ_CHECK(std::vector<std::wstring>(again.begin() + 1, again.end()) == rest);
    }
    return 0;
}
