/*
 * Builds and parses command lines by the Windows quoting rules. QuoteArgument wraps one argument
 * in quotes and escapes its backslash runs, so a parser following the same rules gives it back
 * unchanged. JoinArguments joins the quoted arguments with blanks. SplitArguments goes the other
 * way: it reads the program name with ProgramName's simpler rule and each later argument with
 * NextArgument. Both readers advance one shared index into the line, so each starts where the one
 * before stopped.
 */
#include "sys/arguments.h"

namespace sys {

std::wstring QuoteArgument(std::wstring_view argument) {
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        out += c;
        backslashes = 0;
    }
    out.append(backslashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

std::wstring JoinArguments(const std::vector<std::wstring>& arguments) {
    std::wstring line;
    for (const std::wstring& a : arguments) {
        // A NUL would end the command line early, so the whole result becomes empty. An empty list
        // also gives an empty line.
        if (a.find(L'\0') != std::wstring::npos) return {};
        if (!line.empty()) line += L' ';
        line += QuoteArgument(a);
    }
    return line;
}

namespace {

bool IsSpace(wchar_t c) {
    return c == L' ' || c == L'\t';
}

// The program's name ends at the first blank outside quotes; backslashes in it are
// plain characters.
std::wstring ProgramName(std::wstring_view line, size_t& i) {
    std::wstring name;
    bool quoted = false;
    for (; i < line.size(); ++i) {
        wchar_t c = line[i];
        if (c == L'"') {
            quoted = !quoted;
            continue;
        }
        // For example, "C:\Program Files\a.exe" x yields C:\Program Files\a.exe, and i stops on
        // the blank before x.
        if (!quoted && IsSpace(c)) break;
        name += c;
    }
    return name;
}

std::wstring NextArgument(std::wstring_view line, size_t& i) {
    std::wstring arg;
    bool quoted = false;
    while (i < line.size()) {
        wchar_t c = line[i];
        if (!quoted && IsSpace(c)) break;
        if (c == L'\\') {
            size_t n = 0;
            while (i < line.size() && line[i] == L'\\') ++n, ++i;
            // Only before a quote are backslashes halved: three backslashes and a quote give one
            // backslash and a literal quote. Two backslashes and a quote give one backslash, and
            // the quote is left to toggle quoting on the next pass.
            if (i < line.size() && line[i] == L'"') {
                arg.append(n / 2, L'\\');
                if (n % 2) {
                    arg += L'"';
                    ++i;
                }
            } else {
                arg.append(n, L'\\');
            }
            continue;
        }
        // Quotes only toggle quoting and are dropped, so a"b c"d reads as the single argument ab
        // cd. A lone "" gives an empty argument.
        if (c == L'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        arg += c;
        ++i;
    }
    return arg;
}

}  // namespace

std::vector<std::wstring> SplitArguments(std::wstring_view line) {
    std::vector<std::wstring> args;
    size_t i = 0;
    // The name is always pushed, so an empty line still yields one empty element. Trailing blanks
    // add no empty argument, because the loop stops once they are skipped.
    args.push_back(ProgramName(line, i));
    for (;;) {
        while (i < line.size() && IsSpace(line[i])) ++i;
        if (i >= line.size()) break;
        args.push_back(NextArgument(line, i));
    }
    return args;
}

}  // namespace sys
