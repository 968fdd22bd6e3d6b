// Starting things through the shell: ShellExecuteW and plain command lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace vorlane::platform {

// A window handle as the shell sees it; 0 for none. Opaque to portable code.
using WindowRef = std::uintptr_t;

inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;

class Shell {
public:
    virtual ~Shell() = default;

    // ShellExecuteW, texts in UTF-8. verb may be empty for the default verb. Returns the call's
    // own result: greater than 32 on success, else an error such as 2 (file not found). A text
    // holding a NUL byte, or one that is not UTF-8, is refused with 2 rather than started as
    // another.
    virtual std::intptr_t Execute(WindowRef owner, std::string_view verb, std::string_view file,
                                  std::string_view parameters, std::string_view folder,
                                  int show) noexcept = 0;
    // Starts a command line (UTF-8) as WinExec would (unchanged, in a window shown with `show`).
    // Returns a WinExec-style result: greater than 31 when the program was started, else an
    // error such as 2 (file not found); a command line holding a NUL byte or not UTF-8 is
    // refused with 2.
    virtual std::uint32_t RunCommandLine(std::string_view commandLine, int show) noexcept = 0;

    // ---- special folders and shell links (the startup manager) ----
    // Special folders (CSIDL numbers) and the flag that has a missing one made.
    static constexpr int kCsidlStartup = 0x0007;
    static constexpr int kCsidlCommonStartup = 0x0018;
    static constexpr int kCsidlAppData = 0x001A;
    static constexpr int kCsidlFlagCreate = 0x8000;

    // SHGetFolderPathW with no window and no token, SHGFP_TYPE_CURRENT, `csidl` as given (add
    // kCsidlFlagCreate to have a missing folder made). The path as the shell gives it (a drive
    // root keeps its backslash). On failure a Win32 code (2 for a folder that does not exist
    // and was not to be made) and `path` untouched.
    virtual Status SpecialFolderPath(int csidl, std::string& path) noexcept = 0;
    // The target path of a Shell Link file: IShellLinkW::GetPath after IPersistFile::Load. A
    // missing file, or one that is no shell link, fails and leaves `target` untouched. A link
    // without a target path gives the empty text.
    virtual Status ReadShortcutTarget(std::string_view linkPath, std::string& target) noexcept = 0;
    // Creates or replaces the Shell Link file `linkPath` holding only this target path
    // (IShellLinkW::SetPath, then IPersistFile::Save). The target need not exist. A folder that
    // does not exist fails (3), and on Windows so does a read-only link (Wine replaces it).
    virtual Status WriteShortcut(std::string_view linkPath, std::string_view target) noexcept = 0;

    // ---- folders without a CSIDL (the purge's guard) ----
    enum class KnownFolder { kUsers, kPublic, kDownloads, kOneDrive };
    // SHGetKnownFolderPath for this user, in UTF-8; kErrorFileNotFound when this system has no
    // such folder. `path` is set on success only. The default has none.
    virtual Status KnownFolderPath(KnownFolder folder, std::string& path) noexcept {
        (void)folder;
        (void)path;
        return kErrorFileNotFound;
    }
    // The profile folder of every account of the machine (ProfileList's ProfileImagePath
    // values, expanded); `folders` is replaced on success. The default knows none.
    virtual Status ProfileFolders(std::vector<std::string>& folders) noexcept {
        folders.clear();
        return kOk;
    }
};

}  // namespace vorlane::platform
