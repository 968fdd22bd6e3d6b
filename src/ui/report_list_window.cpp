/*
 * Speaks to a list view through window messages, widening UTF-8 texts to UTF-16 and scaling the
 * designed column widths to the dpi on the way. Nothing is remembered here about a list: its rows,
 * widths and selection are read from the control itself. To fill a list, a Refill is kept alive
 * around the calls to InsertRow, and a row has to be inserted before SetCellText can write its
 * further cells.
 */
#include "ui/report_list_window.h"

#include <algorithm>
#include <string>

#include "platform/geometry.h"
#include "platform/win32/wide.h"

namespace vorlane::ui {

HWND CreateReportList(HWND parent, int id, DWORD style, std::span<const ReportColumn> columns,
                      int dpi) {
    HWND list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | style,
        0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        GetModuleHandleW(nullptr), nullptr);
    if (!list)
        return nullptr;
    // The first value is the mask of the styles to change, so other extended styles stay as they
    // are.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A local string that can be written to, because pszText is not a pointer to const. It has
        // to live until the message returns.
        std::wstring caption = platform::Widen(columns[i].caption);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = caption.data();
        column.cx = platform::ScaleToDpi(columns[i].width, dpi);
        column.iSubItem = static_cast<int>(i);
        SendMessageW(list, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    return list;
}

void SetColumnCaption(HWND list, int column, std::string_view caption) {
    std::wstring text = platform::Widen(caption);
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT;
    header.pszText = text.data();
    SendMessageW(list, LVM_SETCOLUMNW, static_cast<WPARAM>(column),
                 reinterpret_cast<LPARAM>(&header));
}

int ColumnWidth(HWND list, int column) noexcept {
    return static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

void SetColumnWidth(HWND list, int column, int width) noexcept {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width);
}

void RescaleColumns(HWND list, int count, int oldDpi, int dpi) noexcept {
    // Starts from the width the column has now. 140 pixels going from 96 to 144 dpi become 140 *
    // 144 / 96 = 210.
    for (int i = 0; i < count; ++i)
        SetColumnWidth(list, i, platform::ScaleRounded(ColumnWidth(list, i), dpi, oldDpi));
}

int TextWidth(HWND list, std::string_view text) {
    const std::wstring wide = platform::Widen(text);
    return static_cast<int>(
        SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
}

Refill::Refill(HWND list, std::size_t rows) noexcept : list_(list) {
    // Drawing stops before the rows are deleted, so the emptied list is not painted.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    // An ordinary list only reserves memory for this many rows; one with LVS_OWNERDATA takes it as
    // its actual row count.
    SendMessageW(list_, LVM_SETITEMCOUNT, rows, 0);
}

Refill::~Refill() {
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    // Turning drawing on does not repaint what changed meanwhile, so the whole list is marked for
    // painting.
    InvalidateRect(list_, nullptr, TRUE);
}

int InsertRow(HWND list, int index, std::string_view text, std::optional<int> image,
              std::optional<LPARAM> param) {
    std::wstring wide = platform::Widen(text);
    LVITEMW item{};
    // The list reads only the fields the mask names, so an image or item data not given is left
    // out and not set to zero.
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = wide.data();
    if (image) {
        item.mask |= LVIF_IMAGE;
        item.iImage = *image;
    }
    if (param) {
        item.mask |= LVIF_PARAM;
        item.lParam = *param;
    }
    return static_cast<int>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void SetCellText(HWND list, int row, int column, std::string_view text) {
    std::wstring wide = platform::Widen(text);
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = wide.data();
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

void SelectRow(HWND list, std::size_t row) noexcept {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list, LVM_ENSUREVISIBLE, row, FALSE);
}

void DeselectRow(HWND list, std::size_t row) noexcept {
    // The mask names both bits and state stays zero, which clears them; SelectRow sets the same
    // two.
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

int SelectedRow(HWND list) noexcept {
    return static_cast<int>(
        SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void FillDisplayText(NMLVDISPINFOW& info, std::string_view text) {
    // Nothing is written unless the list asks for text and gives room for it. A size of zero must
    // stop here, since one is subtracted from it below.
    if (!(info.item.mask & LVIF_TEXT) || info.item.pszText == nullptr || info.item.cchTextMax <= 0)
        return;
    const std::wstring wide = platform::Widen(text);
    // One place is kept for the terminating null, so room for 260 holds 259 units of text.
    std::size_t length = std::min(wide.size(), static_cast<std::size_t>(info.item.cchTextMax) - 1);
    // Steps back when the cut falls right after the first half of a pair. With room for 3, a
    // letter followed by a pair is first cut to 2 units and then to 1, leaving the letter alone. A
    // text that fits whole is not touched.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 &&
        wide[length - 1] < 0xDC00)
        --length;
    wide.copy(info.item.pszText, length);
    info.item.pszText[length] = L'\0';
}

}  // namespace vorlane::ui
