// Who may use the folders the program makes: the work folder is the user's alone, a
// download folder the user's, Administrators' and SYSTEM's, and a work folder of that
// name that someone else owns is never used. Wine keeps no access lists of its own on
// files (it makes them up from the Unix mode), so what the program hands Windows is
// checked here, and the owner rule through the facts it decides on.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "sys/ensure_directory.h"
#include "sys/folder_rights.h"
#include "sys/program_files.h"
#include "tests/support/test_support.h"

namespace sys {
namespace {

struct Rights {
    bool isProtected = false;                   // nothing handed down from the parent
    std::map<std::wstring, DWORD> fullControl;  // SID -> inheritance flags of its entry
    size_t entries = 0;
    std::wstring owner;
};

std::wstring SidText(PSID sid) {
    wchar_t* text = nullptr;
    if (!sid || !ConvertSidToStringSidW(sid, &text)) return {};
    std::wstring result(text);
    LocalFree(text);
    return result;
}

Rights RightsOf(PSECURITY_DESCRIPTOR descriptor) {
    Rights rights;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    rights.isProtected = (control & SE_DACL_PROTECTED) != 0;
    PSID owner = nullptr;
    BOOL defaulted = FALSE, present = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted)) rights.owner = SidText(owner);
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !dacl) return rights;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
        ++rights.entries;
        if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && ace->Mask == FILE_ALL_ACCESS)
            rights.fullControl[SidText(reinterpret_cast<PSID>(&ace->SidStart))] = ace->Header.AceFlags;
    }
    return rights;
}

TEST(FolderRights, NewFoldersAreGivenExactlyTheRightsAskedFor) {
    const std::wstring user = CurrentUserSid();
    ASSERT_FALSE(user.empty());
    const DWORD handedDown = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

    FolderSecurity work(FolderRights::OwnerOnly);
    ASSERT_TRUE(work.Attributes());
    Rights w = RightsOf(work.Attributes()->lpSecurityDescriptor);
    EXPECT_TRUE(w.isProtected);
    EXPECT_EQ(w.owner, user);
    EXPECT_EQ(w.fullControl, (std::map<std::wstring, DWORD>{{user, handedDown}}));
    EXPECT_EQ(w.entries, 1u);

    FolderSecurity download(FolderRights::UserAdministratorsSystem);
    ASSERT_TRUE(download.Attributes());
    Rights d = RightsOf(download.Attributes()->lpSecurityDescriptor);
    EXPECT_TRUE(d.isProtected);
    EXPECT_EQ(d.fullControl,
              (std::map<std::wstring, DWORD>{
                  {user, handedDown}, {L"S-1-5-32-544", handedDown}, {L"S-1-5-18", handedDown}}));
    EXPECT_EQ(d.entries, 3u);

    EXPECT_FALSE(FolderSecurity(FolderRights::Inherited).Attributes());

    // Windows takes them for every level a creation makes.
    test::ScratchDir dir;
    EXPECT_TRUE(EnsureDirectory(dir / L"下载\\Images", FolderRights::UserAdministratorsSystem));
    EXPECT_NE(GetFileAttributesW((dir / L"下载\\Images").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(FolderRights, AWorkFolderSomeoneElseOwnsIsNotUsed) {
    const std::wstring user = L"S-1-5-21-1-2-3-1001";
    struct Case {
        DWORD attributes;
        const wchar_t* owner;
        bool usable;
    } cases[] = {
        {FILE_ATTRIBUTE_DIRECTORY, L"S-1-5-21-1-2-3-1001", true},
        {FILE_ATTRIBUTE_DIRECTORY, L"S-1-5-21-1-2-3-1002", false},  // another user's
        {FILE_ATTRIBUTE_DIRECTORY, L"S-1-5-32-544", false},         // Administrators'
        {FILE_ATTRIBUTE_DIRECTORY, L"", false},                     // owner unreadable
        {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, L"S-1-5-21-1-2-3-1001", false},
        {FILE_ATTRIBUTE_ARCHIVE, L"S-1-5-21-1-2-3-1001", false},  // a file
        {INVALID_FILE_ATTRIBUTES, L"S-1-5-21-1-2-3-1001", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrivateFolderUsable(c.attributes, c.owner, user), c.usable)
            << c.owner << L" " << c.attributes;
    EXPECT_FALSE(PrivateFolderUsable(FILE_ATTRIBUTE_DIRECTORY, L"", L""));

    // The name: the first the claim takes, then fresh random names.
    std::set<std::wstring> taken = {L"C:\\T\\K", L"C:\\T\\K-2"};
    auto claim = [&](const std::wstring& name) { return !taken.count(name); };
    EXPECT_EQ(ChooseWorkDirectory(L"C:\\T\\K", claim), L"C:\\T\\K-3");
    std::vector<std::wstring> tried;
    std::wstring last = ChooseWorkDirectory(L"C:\\T\\K", [&](const std::wstring& name) {
        tried.push_back(name);
        return tried.size() == 12;
    });
    ASSERT_EQ(tried.size(), 12u);
    EXPECT_EQ(last, tried.back());
    EXPECT_EQ(last.size(), std::wstring(L"C:\\T\\K-").size() + 12);
    EXPECT_NE(tried[10], tried[11]);

    // The real claim: a new folder is made, a file in the way is refused, and a folder
    // of the user's own from before is taken.
    test::ScratchDir dir;
    EXPECT_TRUE(ClaimPrivateFolder(dir / L"new"));
    EXPECT_NE(GetFileAttributesW((dir / L"new").c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_TRUE(ClaimPrivateFolder(dir / L"new"));
    ASSERT_TRUE(test::WriteFileBytes(dir / L"file", "x"));
    EXPECT_FALSE(ClaimPrivateFolder(dir / L"file"));
}

// A folder that is there already serves downloads only when nobody but the user,
// Administrators and SYSTEM may change what it holds, whoever may read it.
TEST(FolderRights, OnlyFoldersNobodyElseMayChangeAreTrusted) {
    const std::wstring user = CurrentUserSid();
    ASSERT_FALSE(user.empty());
    const std::wstring ours = L"(A;OICI;FA;;;" + user + L")(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";
    struct Case {
        const wchar_t* name;
        std::wstring descriptor;
        bool trusted;
    } cases[] = {
        {L"ours", L"O:" + user + L"D:P" + ours, true},
        {L"Administrators own it", L"O:BAD:P" + ours, true},
        {L"everyone reads", L"O:" + user + L"D:P" + ours + L"(A;OICI;FR;;;WD)", true},
        {L"others denied", L"O:" + user + L"D:P" + ours + L"(D;OICI;FA;;;AU)", true},
        {L"for what creators make", L"O:" + user + L"D:P" + ours + L"(A;OICIIO;FA;;;CO)", true},
        {L"everyone changes", L"O:" + user + L"D:P" + ours + L"(A;OICI;FA;;;WD)", false},
        {L"users add folders", L"O:" + user + L"D:P" + ours + L"(A;;0x4;;;BU)",
         false},  // FILE_ADD_SUBDIRECTORY
        {L"users change rights", L"O:" + user + L"D:P" + ours + L"(A;;WD;;;BU)", false},
        {L"users may delete it", L"O:" + user + L"D:P" + ours + L"(A;;SD;;;BU)", false},
        {L"another owner", L"O:S-1-5-21-1-2-3-1001D:P" + ours, false},
        {L"no owner", L"D:P" + ours, false},
    };
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
            c.descriptor.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
            << c.name;
        EXPECT_EQ(OnlyTrustedMayChange(descriptor, user), c.trusted) << c.name;
        LocalFree(descriptor);
    }
    // No list at all lets everyone do anything.
    PSID userSid = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(user.c_str(), &userSid));
    SECURITY_DESCRIPTOR open = {};
    ASSERT_TRUE(InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&open, userSid, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE));
    EXPECT_FALSE(OnlyTrustedMayChange(&open, user));
    LocalFree(userSid);
    // A real folder: the program's own rights, then everyone's (as far as Wine keeps
    // them: it maps rights set on a file to its Unix mode).
    test::ScratchDir dir;
    ASSERT_TRUE(EnsureDirectory(dir / L"made", FolderRights::UserAdministratorsSystem));
    EXPECT_TRUE(OnlyTrustedMayChange(dir / L"made"));
    EXPECT_FALSE(OnlyTrustedMayChange(dir / L"missing"));
    PSECURITY_DESCRIPTOR everyone = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        (L"D:P" + ours + L"(A;OICI;FA;;;WD)").c_str(), SDDL_REVISION_1, &everyone, nullptr));
    EXPECT_TRUE(SetFileSecurityW((dir / L"made").c_str(), DACL_SECURITY_INFORMATION, everyone));
    LocalFree(everyone);
    EXPECT_FALSE(OnlyTrustedMayChange(dir / L"made"));
}

}  // namespace
}  // namespace sys
