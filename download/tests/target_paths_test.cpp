/*
 * Exercises the path helpers: splitting a path into file name, stem and directory, deciding
 * whether a file value stays inside the download directory, and joining a directory with a file
 * value. Only a backslash ends a directory part, while a forward slash in a file value still
 * separates names. Each failure prints the input that caused it.
 */
#include "download/target_paths.h"

#include <gtest/gtest.h>

namespace download {
namespace {

TEST(DownloadPaths, NameAndDirectoryOfATarget) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* stem;
        const wchar_t* directory;
    } cases[] = {
        {L"D:\\ZEZurarozu\\Win10.iso", L"Win10.iso", L"Win10", L"D:\\ZEZurarozu\\"},
        {L"D:\\ZEZurarozu\\Images\\Win10.iso", L"Win10.iso", L"Win10", L"D:\\ZEZurarozu\\Images\\"},
        {L"D:\\a\\", L"", L"", L"D:\\"},                 // a trailing "\" names no file
        {L"D:/a/b.tar.gz", L"b.tar.gz", L"b.tar", L""},  // "/" separates names, not directories
        {L"D:file.exe", L"file.exe", L"file", L""},
        {L"\\x.bin", L"x.bin", L"x", L"\\"},
        {L"D:\\v1.2 beta", L"v1.2 beta", L"v1.2 beta", L"D:\\"},  // a blank after the dot: no extension
        {L"noext", L"noext", L"noext", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOfPath(c.path, true), c.name) << c.path;
        EXPECT_EQ(FileNameOfPath(c.path, false), c.stem) << c.path;
        EXPECT_EQ(DirectoryOfPath(c.path), c.directory) << c.path;
    }
    // OutputFileName takes the name part and drops its double quotes, so "Win"10.iso becomes
    // Win10.iso.
    EXPECT_EQ(OutputFileName(L"D:\\ZEZurarozu\\\"Win\"10.iso"), L"Win10.iso");
}

TEST(DownloadPaths, FileValuesMustStayInsideTheDownloadDirectory) {
    // Accepted values may contain subdirectories with either separator, non-ASCII characters, a
    // leading dot, inner double dots, and names that only resemble devices, such as CONSOLE or
    // COM10. COM followed by superscript four is accepted, while superscripts one to three are
    // refused below.
    const wchar_t* confined[] = {
        L"Win10.iso", L"Images\\Win10.iso",    L"Images/Win10.iso", L"a\\b\\c.bin", L"中文镜像.iso",
        L".hidden",   L"name with blanks.exe", L"CONSOLE.txt",      L"COM10",       L"v1..2.zip",
        L"COM\u2074",
    };
    for (const wchar_t* f : confined) EXPECT_TRUE(IsConfinedFileValue(f)) << f;
    // Refused values include empty input and any "." or ".." component. Drive, root and UNC
    // prefixes, stream colons and empty components are refused too. So are a trailing dot or blank
    // and device names in any case, even with an extension or a blank before it. COM or LPT with
    // superscripts one to three and characters Windows forbids in names are also refused.
    const wchar_t* refused[] = {
        L"",
        L"..\\x.bin",
        L"Images\\..\\..\\x.bin",
        L"a/../../x.bin",
        L"..",
        L".",
        L"a\\.\\b",
        L"C:\\x.bin",
        L"C:x.bin",
        L"\\x.bin",
        L"/x.bin",
        L"\\\\host\\share\\x",
        L"x.bin:stream",
        L"Images\\",
        L"a\\\\b",
        L"x.bin.",
        L"x.bin ",
        L"...",
        L"a\\ ..\\b",
        L"CON",
        L"nul.txt",
        L"Com1.log",
        L"lpt9",
        L"CON .txt",
        L"COM\u00B9",
        L"Images\\LPT\u00B2.iso",
        L"lpt\u00B3",
        L"com\u00B2 .bin",
        L"a\"b",
        L"a|b",
        L"a<b",
        L"a*b",
        L"a?b",
        L"a\tb",
    };
    for (const wchar_t* f : refused) EXPECT_FALSE(IsConfinedFileValue(f)) << f;
    // Built with an explicit length of 3, so the embedded NUL reaches the check instead of ending
    // the string at "a".
    EXPECT_FALSE(IsConfinedFileValue(std::wstring(L"a\0b", 3)));
}

TEST(DownloadPaths, TargetJoinsDirectoryAndFile) {
    // Forward slashes in the file value become backslashes, and a single backslash joins it to the
    // directory.
    EXPECT_EQ(TargetPath(L"D:\\ZEZurarozu", L"Images/Win10.iso"), L"D:\\ZEZurarozu\\Images\\Win10.iso");
    EXPECT_EQ(TargetPath(L"", L"x.bin"), L"\\x.bin");  // no directory: the current drive's root
    EXPECT_EQ(TargetPath(L"Z:\\", L"editor_setup.exe"), L"Z:\\editor_setup.exe");  // a drive's root
    EXPECT_EQ(TargetPath(L"Z:\\", L"Images/Win10.iso"), L"Z:\\Images\\Win10.iso");
}

}  // namespace
}  // namespace download
