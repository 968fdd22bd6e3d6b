// The shell port's folders that have no CSIDL (SHGetKnownFolderPath) and the machine's
// profile folders (the registry's ProfileList), for the purge's guard.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <new>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/wide.h"

namespace vorlane::platform {
namespace {

// The known-folder identifiers, as the shell documents them.
constexpr GUID kFolderUserProfiles = {
    0x0762D272, 0xC50A, 0x4BB0, {0xA3, 0x82, 0x69, 0x7D, 0xCD, 0x72, 0x9B, 0x80}};
constexpr GUID kFolderPublic = {
    0xDFDF76A2, 0xC82A, 0x4D63, {0x90, 0x6A, 0x56, 0x44, 0xAC, 0x45, 0x73, 0x85}};
constexpr GUID kFolderDownloads = {
    0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E, 0x46, 0x7B}};
constexpr GUID kFolderOneDrive = {
    0xA52BBA46, 0xE9E1, 0x435F, {0xB3, 0xD9, 0x28, 0xDA, 0xA6, 0x48, 0xC0, 0xF6}};

// A REG_SZ or REG_EXPAND_SZ value, expanded; empty when there is none.
std::wstring ExpandedValue(HKEY key, const wchar_t* subkey, const wchar_t* name) {
    DWORD bytes = 0;
    // With no buffer given, the first call only asks for the size in bytes, and fewer bytes than
    // one wchar_t cannot hold even a closing NUL.
    if (RegGetValueW(key, subkey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return {};
    }
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(key, subkey, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr,
                     value.data(), &bytes) != ERROR_SUCCESS) {
        return {};
    }
    // The registry's size counts the closing NUL, which would otherwise stay in the string as a
    // character: 12 bytes make six units, and the cut at the first NUL leaves five.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

}  // namespace

// Sets `path` on success only. A folder the shell has no place for comes back as
// kErrorFileNotFound, so a caller can tell it from a real failure.
Status ShellWin32::KnownFolderPath(KnownFolder folder, std::string& path) noexcept {
    const GUID* id = nullptr;
    switch (folder) {
        case KnownFolder::kUsers: id = &kFolderUserProfiles; break;
        case KnownFolder::kPublic: id = &kFolderPublic; break;
        case KnownFolder::kDownloads: id = &kFolderDownloads; break;
        case KnownFolder::kOneDrive: id = &kFolderOneDrive; break;
    }
    // The switch has no default, so a value outside the enumeration leaves `id` null and ends here
    // before it is dereferenced.
    if (id == nullptr) {
        return kErrorInvalidParameter;
    }
    PWSTR found = nullptr;
    // A null token asks for the current user's folder, and flags of 0 let the shell check that the
    // folder exists.
    const HRESULT result = SHGetKnownFolderPath(*id, 0, nullptr, &found);
    Status status = kOk;
    try {
        if (SUCCEEDED(result) && found != nullptr && *found != L'\0') {
            path = Narrow(found);
        } else if (result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
                   result == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || SUCCEEDED(result)) {
            status = kErrorFileNotFound;
        } else {
            // A Win32 error wrapped in an HRESULT is unwrapped to its low 16 bits: 0x80070005
            // gives 5. A code from another facility, such as 0x80004005, has no Win32 number and
            // becomes ERROR_GEN_FAILURE.
            status = (result & 0xFFFF0000) == 0x80070000 ? static_cast<Status>(result & 0xFFFF)
                                                         : static_cast<Status>(ERROR_GEN_FAILURE);
        }
    } catch (const std::bad_alloc&) {
        status = ERROR_NOT_ENOUGH_MEMORY;
    }
    // The shell's string is the caller's to free whether the call succeeded or not, and null is
    // accepted. The catch above sets a status instead of returning, so this line is reached on
    // every path.
    CoTaskMemFree(found);
    return status;
}

// Gathers into a local list and hands it over at the end, so `folders` keeps its old content on
// any failure. Equal paths are not merged.
Status ShellWin32::ProfileFolders(std::vector<std::string>& folders) noexcept {
    static const wchar_t kProfileList[] =
        L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    HKEY opened = nullptr;
    const LSTATUS open =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ, &opened);
    if (open != ERROR_SUCCESS) {
        return static_cast<Status>(open);
    }
    win32::UniqueKey list(opened);
    try {
        std::vector<std::string> found;
        // These values sit on the list key itself, hence the null subkey. One that reads as empty
        // is left out and is no error.
        for (const wchar_t* value : {L"ProfilesDirectory", L"Default", L"Public"}) {
            if (const std::wstring path = ExpandedValue(list.get(), nullptr, value); !path.empty()) {
                found.push_back(Narrow(path));
            }
        }
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            // RegEnumKeyExW overwrites the length with that of the name it found, so it is set
            // afresh each round. Key names have at most 255 characters, so 256 leaves room for the
            // NUL.
            DWORD length = 256;
            const LSTATUS status =
                RegEnumKeyExW(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) {
                break;
            }
            // An enumeration that breaks off fails the whole call: a partial list would look
            // complete to the caller.
            if (status != ERROR_SUCCESS) {
                return static_cast<Status>(status);
            }
            if (const std::wstring path = ExpandedValue(list.get(), name, L"ProfileImagePath");
                !path.empty()) {
                found.push_back(Narrow(path));
            }
        }
        folders = std::move(found);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

}  // namespace vorlane::platform
