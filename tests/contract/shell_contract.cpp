#include "contract/shell_contract.h"

#include <vector>

namespace vorlane::contract {
namespace {

using platform::kOk;
using platform::Shell;

TEST_P(ShellContract, StartupFoldersAreThereWithoutAClosingBackslash) {
    for (const int csidl : {Shell::kCsidlStartup, Shell::kCsidlCommonStartup}) {
        SCOPED_TRACE(csidl);
        std::string path;
        ASSERT_EQ(shell().SpecialFolderPath(csidl | Shell::kCsidlFlagCreate, path), kOk);
        ASSERT_FALSE(path.empty());
        EXPECT_NE(path.back(), '\\');
        EXPECT_TRUE(files().FolderExists(path));
        std::string again;
        ASSERT_EQ(shell().SpecialFolderPath(csidl, again), kOk);
        EXPECT_EQ(again, path);
    }
}

TEST_P(ShellContract, ShortcutsKeepTheirTargetAndAreReplacedWhole) {
    const std::string target = At("tool.exe");
    ASSERT_EQ(files().WriteFile(target, "MZ"), kOk);
    const std::string link = At("Tool.lnk");
    ASSERT_EQ(shell().WriteShortcut(link, target), kOk);
    EXPECT_TRUE(files().FileExists(link));
    std::string read;
    ASSERT_EQ(shell().ReadShortcutTarget(link, read), kOk);
    EXPECT_EQ(read, target);

    // A target that does not exist (yet) is kept as given.
    const std::string missing = At("not-there\\later.exe");
    ASSERT_EQ(shell().WriteShortcut(link, missing), kOk);
    ASSERT_EQ(shell().ReadShortcutTarget(link, read), kOk);
    EXPECT_EQ(read, missing);

    std::vector<std::string> names;
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    EXPECT_EQ(names.size(), 2u);
}

TEST_P(ShellContract, WhatIsNoShortcutGivesNoTarget) {
    ASSERT_EQ(files().WriteFile(At("notes.txt"), "just text\r\n"), kOk);
    ASSERT_EQ(files().CreateFolder(At("folder.lnk")), kOk);
    for (const std::string& path :
         {At("missing.lnk"), At("notes.txt"), At("folder.lnk"), At("no-folder\\x.lnk")}) {
        SCOPED_TRACE(path);
        std::string target = "untouched";
        EXPECT_NE(shell().ReadShortcutTarget(path, target), kOk);
        EXPECT_EQ(target, "untouched");
    }
}

TEST_P(ShellContract, AShortcutInAMissingFolderIsNotMade) {
    EXPECT_NE(shell().WriteShortcut(At("no-folder\\x.lnk"), "C:\\x.exe"), kOk);
    EXPECT_FALSE(files().FolderExists(At("no-folder")));
}

TEST_P(ShellContract, ShortcutsNamedOutsideTheCodePageKeepTheirNames) {
    // A link named "Редактор.lnk", written out as UTF-8 bytes. Its target stays within the code
    // page: Wine 8 saves a link's target path through the ANSI code page ("图片" comes back as
    // "??"), which Windows does not.
    const std::string link = At("\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80.lnk");
    const std::string target = At("later\\tool.exe");
    ASSERT_EQ(shell().WriteShortcut(link, target), kOk);
    std::string read;
    ASSERT_EQ(shell().ReadShortcutTarget(link, read), kOk);
    EXPECT_EQ(read, target);

    // Bytes that are no UTF-8 (an overlong ".") name nothing: no link is made.
    const std::string notUtf8 = At("\xC0\xAE.lnk");
    EXPECT_EQ(shell().WriteShortcut(notUtf8, target), platform::kErrorInvalidParameter);
    EXPECT_EQ(shell().WriteShortcut(link, "C:\\\xC0\xAE.exe"), platform::kErrorInvalidParameter);
    ASSERT_EQ(shell().ReadShortcutTarget(link, read), kOk);
    EXPECT_EQ(read, target) << "the link is unchanged";
}

}  // namespace
}  // namespace vorlane::contract
