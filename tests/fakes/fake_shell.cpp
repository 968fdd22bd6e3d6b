/*
 * Answers the shell port from scripted tables and a FakeFiles. Program starts are recorded first,
 * then checked, then answered by the entry for that exact name or else by the general result.
 * Folder queries and shell links go through files_, which points to a file system that is either
 * owned or shared. The folder queries and WriteShortcut look at their scripted failure before
 * anything else, and a refused query leaves the caller's output as it was.
 */
#include "fakes/fake_shell.h"

#include <new>
#include <utility>

#include "fakes/utf8_text.h"

namespace vorlane::fakes {

namespace {

constexpr std::uint32_t kFileNotFound = 2;

bool HasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

// own_ is declared before files_ in the class, so it is already built when files_ takes its
// pointer; swapping the members would break this.
FakeShell::FakeShell() : own_(std::make_unique<FakeFiles>()), files_(own_.get()) {}

// own_ stays null and the given files are only borrowed, so they must outlive this shell.
FakeShell::FakeShell(FakeFiles& files) : files_(&files) {}

// Only the file decides which result applies, byte for byte and with regard to case; the verb and
// parameters play no part.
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
        // Recording comes before the checks, so a refused call can still be seen in executes().
        executes_.push_back(ExecuteCall{owner, std::string(verb), std::string(file),
                                        std::string(parameters), std::string(folder), show});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Malformed text is refused before the scripted results are consulted, so a scripted success
    // cannot hide it.
    if (HasNul(verb) || HasNul(file) || HasNul(parameters) || HasNul(folder) || !IsUtf8(verb) ||
        !IsUtf8(file) || !IsUtf8(parameters) || !IsUtf8(folder)) {
        return kFileNotFound;
    }
    // The map compares with std::less<>, so the view is looked up without building a string that
    // could fail to allocate outside the try.
    const auto it = executeResults_.find(file);
    return it == executeResults_.end() ? executeResult_ : it->second;
}

std::uint32_t FakeShell::RunCommandLine(std::string_view commandLine, int show) noexcept {
    try {
        runs_.push_back(RunCall{std::string(commandLine), show});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (HasNul(commandLine) || !IsUtf8(commandLine)) {
        return kFileNotFound;
    }
    const auto it = runResults_.find(commandLine);
    return it == runResults_.end() ? runResult_ : it->second;
}

// ---- special folders and shell links (the startup manager) ----------------------------------

void FakeShell::SetSpecialFolder(int csidl, std::string path) {
    specialFolders_[csidl] = std::move(path);
}

void FakeShell::AddShortcut(std::string_view linkPath, std::string_view target) {
    // This goes straight to AddFile, so a failure set with FailShortcutWrites does not stop a test
    // from placing its shortcuts.
    files_->AddFile(linkPath, std::string(kShortcutMagic) + std::string(target));
}

platform::Status FakeShell::KnownFolderPath(KnownFolder folder, std::string& path) noexcept {
    if (folderFailure_ != platform::kOk) {
        return folderFailure_;
    }
    const auto it = knownFolders_.find(folder);
    if (it == knownFolders_.end()) {
        return platform::kErrorFileNotFound;
    }
    try {
        path = it->second;
    } catch (const std::bad_alloc&) {
        return 8;
    }
    return platform::kOk;
}

platform::Status FakeShell::ProfileFolders(std::vector<std::string>& folders) noexcept {
    if (folderFailure_ != platform::kOk) {
        return folderFailure_;
    }
    try {
        folders = profiles_;
    } catch (const std::bad_alloc&) {
        return 8;
    }
    return platform::kOk;
}

platform::Status FakeShell::SpecialFolderPath(int csidl, std::string& path) noexcept {
    if (folderFailure_ != platform::kOk) {
        return folderFailure_;
    }
    // The create flag is taken off before the lookup, because SetSpecialFolder stores the bare
    // number.
    const auto it = specialFolders_.find(csidl & ~platform::Shell::kCsidlFlagCreate);
    if (it == specialFolders_.end()) {
        return platform::kErrorInvalidParameter;
    }
    try {
        if (!files_->FolderExists(it->second)) {
            if (!(csidl & platform::Shell::kCsidlFlagCreate)) {
                return platform::kErrorFileNotFound;
            }
            files_->AddFolder(it->second);
        }
        path = it->second;
    } catch (const std::bad_alloc&) {
        return 8;
    }
    return platform::kOk;
}

platform::Status FakeShell::ReadShortcutTarget(std::string_view linkPath,
                                               std::string& target) noexcept {
    try {
        std::string bytes;
        if (const platform::Status status = files_->ReadFile(linkPath, bytes);
            status != platform::kOk) {
            return status;
        }
        // compare stops at the end of a short file, so an empty or cut-off one is simply unequal
        // and gives 31.
        if (bytes.compare(0, kShortcutMagic.size(), kShortcutMagic) != 0) {
            return 31;  // ERROR_GEN_FAILURE, as E_FAIL from IPersistFile::Load
        }
        // A file holding nothing but the magic gives an empty target and still succeeds.
        target = bytes.substr(kShortcutMagic.size());
    } catch (const std::bad_alloc&) {
        return 8;
    }
    return platform::kOk;
}

platform::Status FakeShell::WriteShortcut(std::string_view linkPath,
                                          std::string_view target) noexcept {
    if (shortcutWriteFailure_ != platform::kOk) {
        return shortcutWriteFailure_;
    }
    if (HasNul(target) || HasNul(linkPath) || !IsUtf8(target) || !IsUtf8(linkPath)) {
        return platform::kErrorInvalidParameter;
    }
    try {
        return files_->WriteFile(linkPath, std::string(kShortcutMagic) + std::string(target));
    } catch (const std::bad_alloc&) {
        return 8;
    }
}

}  // namespace vorlane::fakes
