// A shell that starts nothing: it records each call and answers with scripted results
// (by default every start succeeds: 42 for ShellExecuteA, 33 for WinExec). Its special folders
// and shortcut files live in a FakeFiles.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_files.h"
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
    // Special folders and shortcut files live in a file system of its own, or in a shared one
    // (so that a files port sees the shortcuts this shell writes).
    FakeShell();
    explicit FakeShell(FakeFiles& files);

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

    // ---- special folders and shell links (the startup manager) ----
    // A shortcut file is kept as kShortcutMagic followed by its target path; any other file
    // is no shell link.
    static constexpr std::string_view kShortcutMagic = "[fake shell link]\r\n";

    FakeFiles& files() { return *files_; }
    // Where a special folder is (CSIDL without flags). An unknown CSIDL fails with 87, as
    // SHGetFolderPathA refuses it with E_INVALIDARG; a known one whose folder is missing is
    // made when asked with kCsidlFlagCreate, and gives 2 otherwise.
    void SetSpecialFolder(int csidl, std::string path);
    // Every later special-folder query (or shortcut write) fails with `status`; kOk ends that.
    void FailSpecialFolders(platform::Status status) { folderFailure_ = status; }
    void FailShortcutWrites(platform::Status status) { shortcutWriteFailure_ = status; }
    // Puts a shortcut file in place, making its folders.
    void AddShortcut(std::string_view linkPath, std::string_view target);

    // Where a known folder is; one never set answers 2.
    void SetKnownFolder(KnownFolder folder, std::string path) { knownFolders_[folder] = std::move(path); }
    void SetProfileFolders(std::vector<std::string> folders) { profiles_ = std::move(folders); }

    platform::Status SpecialFolderPath(int csidl, std::string& path) noexcept override;
    platform::Status KnownFolderPath(KnownFolder folder, std::string& path) noexcept override;
    platform::Status ProfileFolders(std::vector<std::string>& folders) noexcept override;
    platform::Status ReadShortcutTarget(std::string_view linkPath,
                                        std::string& target) noexcept override;
    platform::Status WriteShortcut(std::string_view linkPath,
                                   std::string_view target) noexcept override;

private:
    std::intptr_t executeResult_ = 42;
    std::uint32_t runResult_ = 33;
    std::map<std::string, std::intptr_t, std::less<>> executeResults_;
    std::map<std::string, std::uint32_t, std::less<>> runResults_;
    std::vector<ExecuteCall> executes_;
    std::vector<RunCall> runs_;

    std::unique_ptr<FakeFiles> own_;
    FakeFiles* files_;
    std::map<int, std::string> specialFolders_;
    std::map<KnownFolder, std::string> knownFolders_;
    std::vector<std::string> profiles_;
    platform::Status folderFailure_ = platform::kOk;
    platform::Status shortcutWriteFailure_ = platform::kOk;
};

}  // namespace vorlane::fakes
