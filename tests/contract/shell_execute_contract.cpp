#include "contract/shell_execute_contract.h"

#include <cstdint>
#include <string>

namespace vorlane::contract {
namespace {

using platform::kShowHide;

// Results above 32 (ShellExecute) and above 31 (WinExec) are a started program; the windows test
// exactly that bound, and name the smaller ones as the reason.
TEST_P(ShellExecuteContract, AProgramThatExistsIsStarted) {
    const std::string program = world().Program();
    EXPECT_GT(shell().Execute(0, "open", program, "0", "", kShowHide), 32);
    EXPECT_GT(shell().Execute(0, "", program, "0", "", kShowHide), 32) << "the default verb";
    EXPECT_GT(shell().RunCommandLine("\"" + program + "\" 0", kShowHide), 31u);
}

TEST_P(ShellExecuteContract, AMissingProgramIsFileNotFound) {
    const std::string missing = world().MissingProgram();
    EXPECT_EQ(shell().Execute(0, "open", missing, "", "", kShowHide), 2);
    EXPECT_EQ(shell().RunCommandLine("\"" + missing + "\" /S", kShowHide), 2u);
}

// A text holding a NUL would reach the system cut short at it, and start the shorter program.
TEST_P(ShellExecuteContract, ATextHoldingANulIsRefusedAsFileNotFound) {
    const std::string program = world().Program();
    const std::string cut = program + std::string("\0 0", 3);
    EXPECT_EQ(shell().Execute(0, "open", cut, "0", "", kShowHide), 2);
    EXPECT_EQ(shell().Execute(0, "open", program, std::string("0\0x", 3), "", kShowHide), 2);
    EXPECT_EQ(shell().Execute(0, std::string("open\0", 5), program, "0", "", kShowHide), 2);
    EXPECT_EQ(shell().RunCommandLine("\"" + program + "\"" + std::string("\0 0", 3), kShowHide),
              2u);
}

}  // namespace
}  // namespace vorlane::contract
