// The cleaner windows' log list is a virtual list view: it asks for the text of each row it
// draws. These answer it from the log's rows, of which the first `shown` are the list's.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <string>
#include <vector>

namespace vorlane::cleaners {

// Row `info.item.iItem` (UTF-8) in the list's UTF-16, cut to the room the list gives; an empty
// text past the rows shown.
void CopyLogRow(const std::vector<std::string>& rows, std::size_t shown, NMLVDISPINFOW& info);

// The selected row (the newest, during a run) in the selection colours even while the list
// does not have the focus: otherwise it is barely told from the list's grey background.
LRESULT DrawSelectedRow(HWND list, NMLVCUSTOMDRAW& draw);

}  // namespace vorlane::cleaners
