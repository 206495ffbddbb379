// Runs in the test prefix: C: holds Windows, D: and Z: are empty folders on one host
// file system (so they have the same free space), and no drive is removable.
#include "download/target_directory.h"

#include <gtest/gtest.h>

#include "sys/gbk.h"
#include "sys/registry.h"
#include "sys/text.h"
#include "sys/win_handle.h"
#include "tests/support/test_support.h"

namespace {

const wchar_t kKey[] = L"SOFTWARE\\ZovVuo";
const wchar_t kPath[] = L"SOFTWARE\\ZovVuo\\ZovPath";
const wchar_t kAutomatic[] = L"D:\\ZEZurarozu";
const wchar_t kRemovableQuestion[] =
    L"您选择将镜像保存到U盘,是否确认选择？\r\n注意:部分低速劣质U盘可能导致下载缓慢/"
    L"程序卡死无响应,不建议下载保存至U盘！";
const wchar_t kCannotWrite[] = L"无法写入数据,请重新选择！";

std::wstring MissingDrive() {
    DWORD present = GetLogicalDrives();
    for (int i = 'Q' - 'A'; i < 26; ++i)
        if (!(present & (1u << i))) return std::wstring{wchar_t(L'A' + i), L':'};
    return L"";
}

bool Exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Keeps what the folder command tells and asks, with its icon, and gives one answer.
struct RecordingMessages : download::MessageView {
    explicit RecordingMessages(bool answer = true) : answer(answer) {}
    void Tell(const std::wstring& text, download::MessageKind kind, bool) override {
        texts.push_back(text);
        kinds.push_back(kind == download::MessageKind::Error ? L"error" : L"other");
    }
    bool Ask(const std::wstring& text, Question question) override {
        texts.push_back(text);
        kinds.push_back(question == Question::YesOrNoWarning ? L"warning question" : L"other");
        return answer;
    }
    download::FolderChoice ChooseFolder(const std::wstring& prompt, const std::wstring& initial) override {
        texts.push_back(prompt + L" @ " + initial);
        kinds.push_back(L"folder");
        return choice;
    }
    bool answer;
    download::FolderChoice choice;  // what the user picks in the folder browser
    std::vector<std::wstring> texts, kinds;
};

std::string Trace(const std::wstring& text) {
    return "\"" + sys::ToGbk(text) + "\"";
}

// ZovPath starts out missing in every test and is removed again afterwards.
class DownloadDirectoryTest : public testing::Test {
protected:
    void SetUp() override {
        ClearStored();
        ASSERT_FALSE(MissingDrive().empty());
    }
    void TearDown() override { ClearStored(); }

    static void ClearStored() {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            sys::RegKey key;
            if (RegOpenKeyExW(root, kKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, key.out()) == ERROR_SUCCESS)
                RegDeleteValueW(key.get(), L"ZovPath");
        }
    }
    static void SetStored(const std::wstring& text) {
        ASSERT_TRUE(sys::WriteRegistryText(sys::kLocalMachine, kKey, L"ZovPath", text));
    }
    static std::wstring Stored() { return sys::ReadRegistryText(sys::kLocalMachine, kPath); }
    static std::wstring UserStored() { return sys::ReadRegistryText(sys::kCurrentUser, kPath); }

    // D: and Z: share the host's free space, which other work on the host can move
    // between the two measurements; a Z: answer is retried a few times for that.
    static std::wstring DetermineFrom(const std::wstring* stored) {
        std::wstring result;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (stored)
                SetStored(*stored);
            else
                ClearStored();
            result = download::DetermineDownloadDirectory();
            if (result != L"Z:\\ZEZurarozu") break;
        }
        return result;
    }
};

TEST_F(DownloadDirectoryTest, DriveQueries) {
    std::wstring missing = MissingDrive() + L"\\Images";
    EXPECT_TRUE(download::DriveRootExists(L"D:\\Images\\not\\there"));
    EXPECT_FALSE(download::DriveRootExists(missing));
    EXPECT_FALSE(download::DriveRootExists(L"\\\\server\\share\\Images"));
    EXPECT_FALSE(download::DriveRootExists(L""));

    EXPECT_TRUE(download::IsWindowsDrive(L"c:\\Games"));
    EXPECT_FALSE(download::IsWindowsDrive(L"D:\\"));
    EXPECT_FALSE(download::IsWindowsDrive(L""));

    EXPECT_FALSE(download::DriveFileSystemName(L"D:\\Images").empty());
    EXPECT_EQ(download::DriveFileSystemName(missing), L"");

    EXPECT_TRUE(download::DriveRootWritable(L"d:\\Images"));
    EXPECT_FALSE(Exists(L"D:\\TEMP.log")) << "the probe file is removed";
    EXPECT_FALSE(download::DriveRootWritable(missing));
    EXPECT_FALSE(download::DriveRootWritable(L""));
}

TEST_F(DownloadDirectoryTest, ProbeLeavesAnExistingTempLogAlone) {
    ASSERT_TRUE(test::WriteFileBytes(L"D:\\TEMP.log", "the user's own log"));
    EXPECT_TRUE(download::DriveRootWritable(L"D:\\Images"));
    EXPECT_EQ(test::ReadFileBytes(L"D:\\TEMP.log"), "the user's own log");
    DeleteFileW(L"D:\\TEMP.log");
}

TEST_F(DownloadDirectoryTest, StoredDirectoryIsJudgedByItsDriveOnly) {
    struct Case {
        std::wstring path;
        bool usable;
    } cases[] = {
        {L"", false},
        {L"  \t", false},
        {L"\\\\server\\share\\Images", false},
        {MissingDrive() + L"\\Images", false},
        {L" D:\\Images", false},
        {L"D:\\Images", true},  // need not exist
        {L"d:\\镜像\\系统", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Trace(c.path));
        EXPECT_EQ(download::IsUsableStoredDirectory(c.path), c.usable);
    }
    EXPECT_FALSE(Exists(L"D:\\Images"));
    EXPECT_EQ(download::QualifyPath(L"D:\\Images"), L"D:\\Images");
}

TEST_F(DownloadDirectoryTest, AutomaticChoiceIsDOfEqualDAndZ) {
    std::wstring drive;
    for (int attempt = 0; attempt < 5 && drive != L"D:"; ++attempt) drive = download::ChooseDownloadDrive();
    EXPECT_EQ(drive, L"D:");
}

TEST_F(DownloadDirectoryTest, WithoutStoredValueTheBestDriveIsTakenAndRemembered) {
    EXPECT_EQ(DetermineFrom(nullptr), kAutomatic);
    EXPECT_EQ(Stored(), kAutomatic);
    EXPECT_FALSE(Exists(kAutomatic)) << "created only when a download needs it";
    EXPECT_FALSE(Exists(L"D:\\TEMP.log"));
    EXPECT_FALSE(Exists(L"Z:\\TEMP.log"));

    // Remembered in the 64-bit view, not under Wow6432Node.
    sys::RegKey native, wow32;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, native.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(native.get(), L"ZovPath", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_WOW64_32KEY, wow32.out()),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(DownloadDirectoryTest, UsableStoredDirectoryIsKeptQualified) {
    std::wstring stored = L"D:\\Images";
    EXPECT_EQ(DetermineFrom(&stored), L"D:\\Images");
    EXPECT_EQ(Stored(), L"D:\\Images");
}

TEST_F(DownloadDirectoryTest, UnusableStoredDirectoryIsReplacedAndOverwritten) {
    for (std::wstring stored :
         {std::wstring(L" "), std::wstring(L"\\\\server\\share"), MissingDrive() + L"\\Old"}) {
        SCOPED_TRACE(Trace(stored));
        EXPECT_EQ(DetermineFrom(&stored), kAutomatic);
        EXPECT_EQ(Stored(), kAutomatic);
    }
}

bool RefuseMachineSetting(const std::wstring&) {
    return false;
}

// A user who may not write the machine's settings keeps a choice in their own, which
// is read first: the folder chosen is the one the next start takes. The machine's
// value, which a distributor may have set, is read when the user has none.
TEST_F(DownloadDirectoryTest, WithTheMachineKeyRefusedAChoiceSurvivesARestart) {
    SetStored(L"D:\\Preset");
    download::MachineSettingWriter own = download::SetMachineSettingWriter(RefuseMachineSetting);
    EXPECT_EQ(download::DetermineDownloadDirectory(), L"D:\\Preset");
    EXPECT_EQ(UserStored(), L"D:\\Preset");
    std::wstring directory;
    RecordingMessages messages;
    EXPECT_TRUE(download::ApplyChosenDownloadDirectory(messages, L"D:\\Mine", false, directory));
    EXPECT_EQ(Stored(), L"D:\\Preset") << "the machine's value stays as it was";
    EXPECT_EQ(UserStored(), L"D:\\Mine");
    EXPECT_EQ(download::DetermineDownloadDirectory(), L"D:\\Mine") << "the next start";

    // Open to the user again (an administrator now): both follow each choice, so the
    // user's value, read first, is never an older one.
    download::SetMachineSettingWriter(own);
    EXPECT_TRUE(download::ApplyChosenDownloadDirectory(messages, L"D:\\Other", false, directory));
    EXPECT_EQ(Stored(), L"D:\\Other");
    EXPECT_EQ(UserStored(), L"D:\\Other");
    EXPECT_EQ(download::DetermineDownloadDirectory(), L"D:\\Other");
}

TEST_F(DownloadDirectoryTest, RemovableDriveAsksFirst) {
    std::wstring directory = L"D:\\Old";
    {
        RecordingMessages answerer(false);
        EXPECT_FALSE(download::ApplyChosenDownloadDirectory(answerer, L"D:\\U盘", true, directory));
        ASSERT_EQ(answerer.texts, std::vector<std::wstring>{kRemovableQuestion});
        EXPECT_EQ(answerer.kinds, std::vector<std::wstring>{L"warning question"});
    }
    EXPECT_EQ(directory, L"D:\\Old");
    EXPECT_EQ(Stored(), L"");

    RecordingMessages answerer(true);
    EXPECT_TRUE(download::ApplyChosenDownloadDirectory(answerer, L"D:\\U盘", true, directory));
    EXPECT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(directory, L"D:\\U盘");
    EXPECT_EQ(Stored(), L"D:\\U盘");
}

TEST_F(DownloadDirectoryTest, ChosenFolderIsTakenAsGivenOrRefusedWhenItCannotBeWritten) {
    RecordingMessages answerer;
    std::wstring directory = L"D:\\Old";
    EXPECT_FALSE(
        download::ApplyChosenDownloadDirectory(answerer, MissingDrive() + L"\\Folder", false, directory));
    EXPECT_EQ(answerer.texts, std::vector<std::wstring>{kCannotWrite});
    EXPECT_EQ(answerer.kinds, std::vector<std::wstring>{L"error"});
    EXPECT_EQ(directory, L"D:\\Old");
    EXPECT_EQ(Stored(), L"");

    EXPECT_TRUE(download::ApplyChosenDownloadDirectory(answerer, L"d:\\镜像\\", false, directory));
    EXPECT_EQ(directory, L"d:\\镜像\\") << "not qualified, nothing appended";
    EXPECT_EQ(Stored(), L"d:\\镜像\\");
    EXPECT_EQ(answerer.texts.size(), 1u) << "no message when the folder is taken";

    // A folder closed to the user on a drive open to the user is refused too.
    std::wstring closed = test::Env(L"KQ_READ_ONLY_FOLDER");
    if (closed.empty()) return;  // no such folder on this machine (tools/run-tests.sh)
    EXPECT_FALSE(download::ApplyChosenDownloadDirectory(answerer, closed, false, directory));
    EXPECT_EQ(answerer.texts.size(), 2u);
    EXPECT_EQ(directory, L"d:\\镜像\\");
}

// The command asks the window for a folder, starting at the current one: a cancel
// changes nothing, a place that is no folder on a disk is refused by its name.
TEST_F(DownloadDirectoryTest, TheFolderCommandTakesTheFolderTheWindowGives) {
    const std::wstring asked = L"请选择保存目录: @ D:\\Old";
    struct Case {
        download::FolderChoice choice;
        std::vector<std::wstring> texts;
        std::wstring directory;  // after the command
    } cases[] = {
        {{L"", L""}, {asked}, L"D:\\Old"},
        {{L"", L"回收站"}, {asked, download::VirtualFolderMessage(L"回收站")}, L"D:\\Old"},
        {{L"D:\\新目录", L"新目录"}, {asked}, L"D:\\新目录"},
    };
    for (const Case& c : cases) {
        RecordingMessages view;
        view.choice = c.choice;
        std::wstring directory = L"D:\\Old";
        download::SetDownloadDirectoryCommand(view, directory);
        EXPECT_EQ(view.texts, c.texts) << Trace(c.choice.name);
        EXPECT_EQ(directory, c.directory) << Trace(c.choice.name);
        EXPECT_EQ(Stored(), c.choice.path) << Trace(c.choice.name);
    }
}

}  // namespace
