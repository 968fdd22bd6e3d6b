#include "startup/file_dialog_window.h"

#include <commdlg.h>

#include <algorithm>

namespace vorlane::startup {

std::string AskFileName(HWND owner, std::string_view filter, bool saving) {
    // The dialog takes its filter as NUL-separated parts ending with two NULs.
    std::string parts(filter);
    std::replace(parts.begin(), parts.end(), '|', '\0');
    parts.append(2, '\0');
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = parts.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    // An existing file is replaced without a question; a file that cannot be read is
    // reported by the load itself.
    dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (saving ? OFN_PATHMUSTEXIST : 0);
    const BOOL chosen = saving ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    return chosen ? std::string(file) : std::string();
}

}  // namespace vorlane::startup
