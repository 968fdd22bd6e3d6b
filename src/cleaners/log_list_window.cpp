#include "cleaners/log_list_window.h"

#include <algorithm>

namespace vorlane::cleaners {

void CopyLogRow(const std::vector<std::string>& rows, std::size_t shown, NMLVDISPINFOA& info) {
    if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    const auto index = static_cast<std::size_t>(info.item.iItem);
    if (info.item.iItem < 0 || index >= rows.size() || index >= shown) {
        info.item.pszText[0] = '\0';
        return;
    }
    const std::string& row = rows[index];
    const std::size_t room = static_cast<std::size_t>(info.item.cchTextMax) - 1;
    const std::size_t length = std::min(row.size(), room);
    row.copy(info.item.pszText, length);
    info.item.pszText[length] = '\0';
}

// The selected row (the newest, during a run) in the selection colours even while the list
// does not have the focus: otherwise it is barely told from the list's grey background.
LRESULT DrawSelectedRow(HWND list, NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (SendMessageA(list, LVM_GETITEMSTATE, draw.nmcd.dwItemSpec, LVIS_SELECTED) &
                LVIS_SELECTED) {
                draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
                draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
                draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
            }
            return CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
    }
}

// A list that speaks wide characters to its parent (the system decides) gets the row
// converted from the ANSI code page.
void CopyLogRow(const std::vector<std::string>& rows, std::size_t shown, NMLVDISPINFOW& info) {
    if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    info.item.pszText[0] = L'\0';
    const auto index = static_cast<std::size_t>(info.item.iItem);
    if (info.item.iItem < 0 || index >= rows.size() || index >= shown || rows[index].empty())
        return;
    const std::string& row = rows[index];
    const int room = info.item.cchTextMax - 1;
    const int length = MultiByteToWideChar(
        CP_ACP, 0, row.data(),
        static_cast<int>(std::min<std::size_t>(row.size(), static_cast<std::size_t>(room))),
        info.item.pszText, room);
    info.item.pszText[std::max(0, length)] = L'\0';
}

}  // namespace vorlane::cleaners
