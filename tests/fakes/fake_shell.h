// A shell that starts nothing: it records each call and answers with scripted results
// (by default every start succeeds: 42 for ShellExecuteA, 33 for WinExec).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace vorlane::fakes {

struct ExecuteCall {
    platform::WindowRef owner = 0;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string folder;
    int show = 0;
};

struct RunCall {
    std::string commandLine;
    int show = 0;
};

class FakeShell : public platform::Shell {
public:
    // The result for every call, or for calls naming this file or command line exactly.
    void SetExecuteResult(std::intptr_t result) { executeResult_ = result; }
    void SetExecuteResult(const std::string& file, std::intptr_t result);
    void SetRunResult(std::uint32_t result) { runResult_ = result; }
    void SetRunResult(const std::string& commandLine, std::uint32_t result);

    const std::vector<ExecuteCall>& executes() const { return executes_; }
    const std::vector<RunCall>& runs() const { return runs_; }

    std::intptr_t Execute(platform::WindowRef owner, std::string_view verb, std::string_view file,
                          std::string_view parameters, std::string_view folder,
                          int show) noexcept override;
    std::uint32_t RunCommandLine(std::string_view commandLine, int show) noexcept override;

private:
    std::intptr_t executeResult_ = 42;
    std::uint32_t runResult_ = 33;
    std::map<std::string, std::intptr_t, std::less<>> executeResults_;
    std::map<std::string, std::uint32_t, std::less<>> runResults_;
    std::vector<ExecuteCall> executes_;
    std::vector<RunCall> runs_;
};

}  // namespace vorlane::fakes
