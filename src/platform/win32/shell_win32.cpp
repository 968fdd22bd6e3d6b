#include "platform/win32/shell_win32.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>
// Special folders and shell links.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <new>
#include <string>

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
        const std::string verbZ(verb);
        const std::string fileZ(file);
        const std::string parametersZ(parameters);
        const std::string folderZ(folder);
        // Empty texts go as null pointers: the default verb, no parameters, the current folder.
        const HINSTANCE result =
            ShellExecuteA(reinterpret_cast<HWND>(owner), verb.empty() ? nullptr : verbZ.c_str(),
                          fileZ.c_str(), parameters.empty() ? nullptr : parametersZ.c_str(),
                          folder.empty() ? nullptr : folderZ.c_str(), show);
        return reinterpret_cast<std::intptr_t>(result);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::uint32_t ShellWin32::RunCommandLine(std::string_view commandLine, int show) noexcept {
    if (HasNul(commandLine)) {
        return kFileNotFound;
    }
    try {
        const std::string line(commandLine);
        return WinExec(line.c_str(), static_cast<UINT>(show));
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

// The one wide conversion of this file: IPersistFile takes UTF-16 paths.
bool ToWide(std::string_view text, std::wstring& wide) noexcept {
    if (text.find('\0') != std::string_view::npos) {
        return false;
    }
    try {
        if (text.empty()) {
            wide.clear();
            return true;
        }
        const int length =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        if (length <= 0) {
            return false;
        }
        wide.assign(static_cast<std::size_t>(length), L'\0');
        return MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                   wide.data(), length) == length;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A new shell-link object with its file interface.
Status NewShellLink(ComPtr<IShellLinkA>& link, ComPtr<IPersistFile>& file) noexcept {
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkA, link.out());
    if (FAILED(result)) {
        return FromHresult(result);
    }
    result = link->QueryInterface(IID_IPersistFile, file.out());
    return FAILED(result) ? FromHresult(result) : kOk;
}

}  // namespace

Status ShellWin32::SpecialFolderPath(int csidl, std::string& path) noexcept {
    char buffer[MAX_PATH + 1] = {};
    const HRESULT result = SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (result != S_OK) {
        // S_FALSE: the folder does not exist and was not to be made.
        return result == S_FALSE ? kErrorFileNotFound : FromHresult(result);
    }
    try {
        path.assign(buffer);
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
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (const Status status = NewShellLink(link, file); status != kOk) {
        return status;
    }
    HRESULT result = file->Load(wide.c_str(), STGM_READ);
    if (FAILED(result)) {
        return FromHresult(result);
    }
    char buffer[MAX_PATH + 1] = {};
    result = link->GetPath(buffer, MAX_PATH, nullptr, 0);
    if (FAILED(result)) {
        return FromHresult(result);
    }
    try {
        target.assign(buffer);
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    return kOk;
}

Status ShellWin32::WriteShortcut(std::string_view linkPath, std::string_view target) noexcept {
    std::wstring wide;
    if (!ToWide(linkPath, wide) || target.find('\0') != std::string_view::npos) {
        return kErrorInvalidParameter;
    }
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;
    if (const Status status = NewShellLink(link, file); status != kOk) {
        return status;
    }
    try {
        const std::string targetZ(target);
        // S_FALSE for a target that does not exist: the link is made all the same.
        HRESULT result = link->SetPath(targetZ.c_str());
        if (FAILED(result)) {
            return FromHresult(result);
        }
        result = file->Save(wide.c_str(), TRUE);
        return FAILED(result) ? FromHresult(result) : kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
