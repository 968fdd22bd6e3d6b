// The fake shell under the shell contract, and what the contract cannot show under Wine.
#include <gtest/gtest.h>

#include "contract/shell_contract.h"
#include "fakes/fake_shell.h"

namespace vorlane::contract {
namespace {

// Supplies the contract suite with a fake shell and fake files that work on the same state, so a
// folder or shortcut made through one is visible through the other. The scratch root is added to
// the files, but the two Startup paths are only named to the shell; neither folder is created
// here.
class FakeShellWorld : public ShellWorld {
public:
    FakeShellWorld() {
        files_.AddFolder(root_);
        shell_.SetSpecialFolder(platform::Shell::kCsidlStartup, "C:\\Users\\me\\Startup");
        shell_.SetSpecialFolder(platform::Shell::kCsidlCommonStartup, "C:\\ProgramData\\Startup");
    }
    platform::Shell& shell() override { return shell_; }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return root_; }

private:
    fakes::FakeFiles files_;
    // Members are built in declaration order, and the shell takes the files in its initializer, so
    // files_ has to stay above it.
    fakes::FakeShell shell_{files_};
    std::string root_ = "C:\\Scratch\\shell";
};

INSTANTIATE_TEST_SUITE_P(Fake, ShellContract,
                         ::testing::Values(ShellWorldMaker{
                             "Fake", [] { return std::make_unique<FakeShellWorld>(); }}),
                         ShellWorldName());

}  // namespace
}  // namespace vorlane::contract

namespace vorlane::fakes {
namespace {

using platform::kOk;
using platform::Shell;

TEST(FakeShell, MakesAMissingSpecialFolderOnlyWhenAskedTo) {
    FakeFiles files;
    FakeShell shell(files);
    shell.SetSpecialFolder(Shell::kCsidlStartup, "C:\\Start\\Up");
    std::string path = "untouched";
    EXPECT_EQ(shell.SpecialFolderPath(Shell::kCsidlStartup, path), platform::kErrorFileNotFound);
    EXPECT_EQ(path, "untouched");
    EXPECT_FALSE(files.FolderExists("C:\\Start\\Up"));
    ASSERT_EQ(shell.SpecialFolderPath(Shell::kCsidlStartup | Shell::kCsidlFlagCreate, path), kOk);
    EXPECT_EQ(path, "C:\\Start\\Up");
    EXPECT_TRUE(files.FolderExists("C:\\Start\\Up"));
    // 0x55 was never given a path, so the create flag has nothing to make and the answer is an
    // invalid parameter, not a missing file.
    EXPECT_EQ(shell.SpecialFolderPath(0x55 | Shell::kCsidlFlagCreate, path),
              platform::kErrorInvalidParameter);
}

// Windows refuses to replace a read-only file; Wine running as root does not.
TEST(FakeShell, AReadOnlyShortcutIsNotReplaced) {
    FakeFiles files;
    FakeShell shell(files);
    shell.AddShortcut("C:\\Up\\Tool.lnk", "old.exe");
    // The attribute is set through the files, yet it is the shell's write that must honour it and
    // leave the old target readable.
    files.SetAttributes("C:\\Up\\Tool.lnk", platform::kFileAttributeReadOnly);
    EXPECT_EQ(shell.WriteShortcut("C:\\Up\\Tool.lnk", "new.exe"), platform::kErrorAccessDenied);
    std::string target;
    ASSERT_EQ(shell.ReadShortcutTarget("C:\\Up\\Tool.lnk", target), kOk);
    EXPECT_EQ(target, "old.exe");
}

TEST(FakeFiles, AtomicWriteRefusesAReadOnlyFileAndCanBeToldToFail) {
    FakeFiles files;
    files.AddFile("C:\\W\\SaveProf.pro", "old", platform::kFileAttributeReadOnly);
    EXPECT_EQ(files.WriteFileAtomic("C:\\W\\SaveProf.pro", "new"), platform::kErrorAccessDenied);
    files.SetAttributes("C:\\W\\SaveProf.pro", platform::kFileAttributeArchive);
    // The read-only attribute is gone by now, so the refusal can come only from the injected 112,
    // which is handed back unchanged and leaves the old contents in place.
    files.FailOperation(FakeFiles::Op::kWriteAtomic, 112);
    EXPECT_EQ(files.WriteFileAtomic("C:\\W\\SaveProf.pro", "new"), 112);
    EXPECT_EQ(files.Contents("C:\\W\\SaveProf.pro"), "old");
}

}  // namespace
}  // namespace vorlane::fakes
