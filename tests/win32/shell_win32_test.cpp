/*
 * Checks the shell port's result codes: above 31 from RunCommandLine and above 32 from Execute
 * mean started, and 2 means not found.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/shell_win32.h"

namespace vorlane::platform {
namespace {

TEST(ShellWin32, ResultsAreThoseOfWinExecAndShellExecute) {
    ShellWin32 shell;
    EXPECT_EQ(shell.RunCommandLine("vorlane-no-such-program.exe /x", kShowNormal), 2u);
    EXPECT_GT(shell.RunCommandLine("cmd.exe /c exit 0", kShowHide), 31u);
    // The explicit length keeps the embedded NUL: 7 letters, the NUL and 10 more make 18. The text
    // must be refused, not cut to "cmd.exe" and run.
    EXPECT_EQ(shell.RunCommandLine(std::string("cmd.exe\0 /c exit 0", 18), kShowHide), 2u);

    EXPECT_EQ(shell.Execute(0, "", "vorlane-no-such-program.exe", "", "", kShowNormal), 2);
    EXPECT_EQ(shell.Execute(0, "open", std::string("cmd.exe\0", 8), "", "", kShowHide), 2);
    EXPECT_GT(shell.Execute(0, "", "cmd.exe", "/c exit 0", "C:\\", kShowHide), 32);
    // Texts that are no UTF-8 (an overlong ".") start nothing.
    EXPECT_EQ(shell.RunCommandLine("cmd.exe /c exit \xC0\xAE", kShowHide), 2u);
    EXPECT_EQ(shell.Execute(0, "", "cmd.exe", "/c \xC0\xAE", "", kShowHide), 2);
}

}  // namespace
}  // namespace vorlane::platform
