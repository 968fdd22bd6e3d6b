#include "platform/win32/shell_win32.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
// Special folders and shell links.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

constexpr std::uint32_t kFileNotFound = ERROR_FILE_NOT_FOUND;

bool HasNul(std::string_view text) noexcept {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

std::intptr_t ShellWin32::Execute(WindowRef owner, std::string_view verb, std::string_view file,
                                  std::string_view parameters, std::string_view folder,
                                  int show) noexcept {
    if (HasNul(verb) || HasNul(file) || HasNul(parameters) || HasNul(folder)) {
        return kFileNotFound;
    }
    try {
        const std::optional<std::wstring> verbW = Utf8ToWide(verb);
        const std::optional<std::wstring> fileW = Utf8ToWide(file);
        const std::optional<std::wstring> parametersW = Utf8ToWide(parameters);
        const std::optional<std::wstring> folderW = Utf8ToWide(folder);
        if (!verbW || !fileW || !parametersW || !folderW) {
            return kFileNotFound;
        }
        // Empty texts go as null pointers: the default verb, no parameters, the current folder.
        const HINSTANCE result = ShellExecuteW(
            reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : verbW->c_str(), fileW->c_str(),
            parameters.empty() ? nullptr : parametersW->c_str(),
            folder.empty() ? nullptr : folderW->c_str(), show);
        return reinterpret_cast<std::intptr_t>(result);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// WinExec's start on CreateProcessW: the command line unchanged, the show command in the startup
// information, and WinExec's results (33 started; else the error below 32, else 11). Unlike
// WinExec it does not wait for the program's first input wait.
std::uint32_t ShellWin32::RunCommandLine(std::string_view commandLine, int show) noexcept {
    if (HasNul(commandLine)) {
        return kFileNotFound;
    }
    try {
        std::optional<std::wstring> line = Utf8ToWide(commandLine);
        if (!line) {
            return kFileNotFound;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line->data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            const DWORD error = GetLastError();
            return error < 32 ? error : 11;
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 33;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

}  // namespace vorlane::platform

// ---- special folders and shell links (the startup manager) ----------------------------------

namespace vorlane::platform {
namespace {

// Owns one reference to a COM interface and releases it exactly once.
template <typename T>
class ComPtr {
public:
    ComPtr() noexcept = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    T* get() const noexcept { return pointer_; }
    T* operator->() const noexcept { return pointer_; }
    // For the calls that hand out a new reference.
    void** out() noexcept { return reinterpret_cast<void**>(&pointer_); }

private:
    T* pointer_ = nullptr;
};

// A failing HRESULT as the Win32 code it carries, or the general failure.
Status FromHresult(HRESULT result) noexcept {
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) {
        return static_cast<Status>(HRESULT_CODE(result));
    }
    return static_cast<Status>(ERROR_GEN_FAILURE);
}

// A path as the link calls take it; nothing for one holding a NUL or not UTF-8.
bool ToWide(std::string_view text, std::wstring& wide) noexcept {
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    try {
        std::optional<std::wstring> converted = Utf8ToWide(text);
        if (!converted) {
            return false;
        }
        wide = std::move(*converted);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A new shell-link object with its file interface.
Status NewShellLink(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file) noexcept {
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, link.out());
    if (FAILED(result)) {
        return FromHresult(result);
    }
    result = link->QueryInterface(IID_IPersistFile, file.out());
    return FAILED(result) ? FromHresult(result) : kOk;
}

}  // namespace

Status ShellWin32::SpecialFolderPath(int csidl, std::string& path) noexcept {
    wchar_t buffer[MAX_PATH + 1] = {};
    const HRESULT result = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (result != S_OK) {
        // S_FALSE: the folder does not exist and was not to be made.
        return result == S_FALSE ? kErrorFileNotFound : FromHresult(result);
    }
    try {
        path = Narrow(buffer);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return kOk;
}

Status ShellWin32::ReadShortcutTarget(std::string_view linkPath, std::string& target) noexcept {
    std::wstring wide;
    if (!ToWide(linkPath, wide)) {
        return kErrorInvalidParameter;
    }
    // Load would take a folder, or a missing file, for a link of its own making: ask first.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return static_cast<Status>(GetLastError());
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return kErrorAccessDenied;
    }
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (const Status status = NewShellLink(link, file); status != kOk) {
        return status;
    }
    HRESULT result = file->Load(wide.c_str(), STGM_READ);
    if (FAILED(result)) {
        return FromHresult(result);
    }
    // A link's target path is stored in at most MAX_PATH characters.
    wchar_t buffer[MAX_PATH + 1] = {};
    result = link->GetPath(buffer, MAX_PATH, nullptr, 0);
    if (FAILED(result)) {
        return FromHresult(result);
    }
    try {
        target = Narrow(buffer);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return kOk;
}

Status ShellWin32::WriteShortcut(std::string_view linkPath, std::string_view target) noexcept {
    std::wstring wide;
    std::wstring targetW;
    if (!ToWide(linkPath, wide) || !ToWide(target, targetW)) {
        return kErrorInvalidParameter;
    }
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
    if (const Status status = NewShellLink(link, file); status != kOk) {
        return status;
    }
    // S_FALSE for a target that does not exist: the link is made all the same.
    HRESULT result = link->SetPath(targetW.c_str());
    if (FAILED(result)) {
        return FromHresult(result);
    }
    result = file->Save(wide.c_str(), TRUE);
    return FAILED(result) ? FromHresult(result) : kOk;
}

}  // namespace vorlane::platform
