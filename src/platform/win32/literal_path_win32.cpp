/*
 * Converts paths between UTF-8 and the wide literal spelling, and supplies the last error as a
 * status. LiteralPath picks a prefix from how the path starts, then copies the rest behind it
 * while tidying separators. WithoutLiteralPrefix takes only the prefix off again, so dropped
 * separators do not return.
 */
#include "platform/win32/literal_path_win32.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "platform/win32/wide.h"

namespace vorlane::platform::paths {

Status LastError() noexcept {
    const DWORD error = GetLastError();
    return error == 0 ? static_cast<Status>(ERROR_GEN_FAILURE) : static_cast<Status>(error);
}

Status LiteralPath(std::string_view path, std::wstring& wide) noexcept {
    // The wide calls stop at a NUL and would act on a shorter path.
    if (path.find('\0') != std::string_view::npos) {
        return kErrorInvalidParameter;
    }
    try {
        std::optional<std::wstring> converted = Utf8ToWide(path);
        if (!converted) {
            return kErrorNoUnicodeTranslation;
        }
        std::wstring p = std::move(*converted);
        std::replace(p.begin(), p.end(), L'/', L'\\');
        std::wstring prefix;
        std::wstring rest;
        // Tested before the UNC case, because this prefix starts with two backslashes as well.
        if (p.rfind(L"\\\\?\\", 0) == 0) {
            prefix = L"\\\\?\\";
            rest = p.substr(4);
        } else if (p.size() >= 3 && p[1] == L':' && p[2] == L'\\') {
            prefix = L"\\\\?\\";
            rest = p;
        } else if (p.rfind(L"\\\\", 0) == 0) {
            prefix = L"\\\\?\\UNC\\";
            rest = p.substr(2);
        } else {
            wide = std::move(p);
            return kOk;
        }
        std::wstring out = prefix;
        for (const wchar_t c : rest) {
            // The prefix ends in a separator, so extra ones at the start of `rest` go too.
            if (c != L'\\' || (!out.empty() && out.back() != L'\\')) {
                out += c;
            }
        }
        // "\\?\C:" would be the volume itself: a root keeps its separator.
        if (out.size() > prefix.size() + 3 && out.back() == L'\\') {
            out.pop_back();
        }
        if (out.size() == prefix.size() + 2 && out.back() == L':') {
            out += L'\\';
        }
        wide = std::move(out);
        return kOk;
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

std::string WithoutLiteralPrefix(std::wstring_view path) {
    // The longer prefix goes first, since the shorter one matches it too.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        return "\\\\" + Narrow(path.substr(8));
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) {
        return Narrow(path.substr(4));
    }
    return Narrow(path);
}

}  // namespace vorlane::platform::paths
