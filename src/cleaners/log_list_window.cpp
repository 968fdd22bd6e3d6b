#include "cleaners/log_list_window.h"

#include <string_view>

#include "ui/report_list_window.h"

namespace vorlane::cleaners {

void CopyLogRow(const std::vector<std::string>& rows, std::size_t shown, NMLVDISPINFOW& info) {
    const auto index = static_cast<std::size_t>(info.item.iItem);
    const bool listed = info.item.iItem >= 0 && index < rows.size() && index < shown;
    ui::FillDisplayText(info, listed ? std::string_view(rows[index]) : std::string_view());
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
