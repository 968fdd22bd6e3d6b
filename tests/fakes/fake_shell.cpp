#include "fakes/fake_shell.h"

#include <new>

namespace vorlane::fakes {

namespace {

constexpr std::uint32_t kFileNotFound = 2;

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

void FakeShell::SetExecuteResult(const std::string& file, std::intptr_t result) {
    executeResults_[file] = result;
}

void FakeShell::SetRunResult(const std::string& commandLine, std::uint32_t result) {
    runResults_[commandLine] = result;
}

std::intptr_t FakeShell::Execute(platform::WindowRef owner, std::string_view verb,
                                 std::string_view file, std::string_view parameters,
                                 std::string_view folder, int show) noexcept {
    try {
        executes_.push_back(ExecuteCall{owner, std::string(verb), std::string(file),
                                        std::string(parameters), std::string(folder), show});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (HasNul(verb) || HasNul(file) || HasNul(parameters) || HasNul(folder)) {
        return kFileNotFound;
    }
    const auto it = executeResults_.find(file);
    return it == executeResults_.end() ? executeResult_ : it->second;
}

std::uint32_t FakeShell::RunCommandLine(std::string_view commandLine, int show) noexcept {
    try {
        runs_.push_back(RunCall{std::string(commandLine), show});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (HasNul(commandLine)) {
        return kFileNotFound;
    }
    const auto it = runResults_.find(commandLine);
    return it == runResults_.end() ? runResult_ : it->second;
}

}  // namespace vorlane::fakes
