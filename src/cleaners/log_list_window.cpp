#include "cleaners/log_list_window.h"

#include <algorithm>

#include "platform/win32/wide.h"

namespace vorlane::cleaners {

void CopyLogRow(const std::vector<std::string>& rows, std::size_t shown, NMLVDISPINFOW& info) {
    if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    info.item.pszText[0] = L'\0';
    const auto index = static_cast<std::size_t>(info.item.iItem);
    if (info.item.iItem < 0 || index >= rows.size() || index >= shown)
        return;
    const std::wstring row = platform::Widen(rows[index]);
    std::size_t length = std::min(row.size(), static_cast<std::size_t>(info.item.cchTextMax) - 1);
    // A cut never leaves half of a surrogate pair at the end.
    if (length > 0 && length < row.size() && row[length - 1] >= 0xD800 && row[length - 1] < 0xDC00)
        --length;
    row.copy(info.item.pszText, length);
    info.item.pszText[length] = L'\0';
}

// The selected row (the newest, during a run) in the selection colours even while the list
// does not have the focus: otherwise it is barely told from the list's grey background.
LRESULT DrawSelectedRow(HWND list, NMLVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (SendMessageW(list, LVM_GETITEMSTATE, draw.nmcd.dwItemSpec, LVIS_SELECTED) &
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


}  // namespace vorlane::cleaners
