// The common file dialogs as the startup manager's profile commands use them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace vorlane::startup {

// Asks for a file to save to (`saving`) or to open, owned by `owner`. `filter` is written the
// common-dialog way with "|" between its parts ("Profiles (*.pro)|*.pro"). The chosen path, or
// the empty text when the user cancels.
std::string AskFileName(HWND owner, std::string_view filter, bool saving);

}  // namespace vorlane::startup
