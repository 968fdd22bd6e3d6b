// The fake shell under the shell execute contract. The fake starts nothing and answers what it is
// told; this world tells it what Windows answers for its one program and its missing one, and the
// contract, run under Wine too, shows those answers are the platform's. The NUL refusal is the
// fake's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "contract/shell_execute_contract.h"
#include "fakes/fake_shell.h"

namespace vorlane::contract {
namespace {

class FakeShellExecuteWorld : public ShellExecuteWorld {
public:
    FakeShellExecuteWorld() {
        shell_.SetExecuteResult(std::intptr_t{0});
        shell_.SetRunResult(0u);
        shell_.SetExecuteResult(kProgram, 42);
        shell_.SetRunResult("\"" + std::string(kProgram) + "\" 0", 33);
        shell_.SetExecuteResult(kMissing, 2);
        shell_.SetRunResult("\"" + std::string(kMissing) + "\" /S", 2);
    }
    platform::Shell& shell() override { return shell_; }
    std::string Program() override { return kProgram; }
    std::string MissingProgram() override { return kMissing; }

private:
    static constexpr char kProgram[] = "C:\\Programs\\sleeper.exe";
    static constexpr char kMissing[] = "C:\\Programs\\no-such-program.exe";
    fakes::FakeShell shell_;
};

INSTANTIATE_TEST_SUITE_P(Fake, ShellExecuteContract,
                         ::testing::Values(ShellExecuteWorldMaker{
                             "Fake", [] { return std::make_unique<FakeShellExecuteWorld>(); }}),
                         ShellExecuteWorldName());

}  // namespace
}  // namespace vorlane::contract
