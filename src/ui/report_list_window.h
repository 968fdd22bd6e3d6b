// The report-style list views of the windows (the uninstall list, the startup manager's list,
// the cleaners' log): made the same way, with their columns' widths designed at 96 dpi, and
// their texts given and shown in the program's UTF-8. Each window keeps its own rows, order
// and events; these only speak to the control.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vorlane::ui {

struct ReportColumn {
    std::string_view caption;
    int width = 0;  // at 96 dpi
};

// A list view in report mode, child `id` of `parent` with a sunken edge, one row selected at a
// time and kept shown without the focus, the whole row selected; `style` adds list view styles
// (LVS_OWNERDATA, LVS_NOCOLUMNHEADER, LVS_SHAREIMAGELISTS). Its columns in order, their widths
// scaled to `dpi`. Null when the control could not be made.
HWND CreateReportList(HWND parent, int id, DWORD style, std::span<const ReportColumn> columns,
                      int dpi);

// Column `column`'s header text; its width stays.
void SetColumnCaption(HWND list, int column, std::string_view caption);

int ColumnWidth(HWND list, int column) noexcept;
void SetColumnWidth(HWND list, int column, int width) noexcept;
// The first `count` columns keep the widths they have (the user may have dragged them), scaled
// from `oldDpi` to `dpi`.
void RescaleColumns(HWND list, int count, int oldDpi, int dpi) noexcept;
// The width `text` takes in the list's font, without the cell's margins.
int TextWidth(HWND list, std::string_view text);

// Empties the list and gets it ready for `rows` rows, not drawn until the refill ends; at the
// end the list draws itself whole.
class Refill {
public:
    Refill(HWND list, std::size_t rows) noexcept;
    ~Refill();
    Refill(const Refill&) = delete;
    Refill& operator=(const Refill&) = delete;

private:
    HWND list_;
};

// A row at `index` with `text` in its first column, and where given the small image `image`
// and the item data `param`. The row's index as the list placed it, -1 when it failed.
int InsertRow(HWND list, int index, std::string_view text, std::optional<int> image = {},
              std::optional<LPARAM> param = {});
// The text of the cell of `row` in `column` (0 is the first column).
void SetCellText(HWND list, int row, int column, std::string_view text);

// Selects and focuses `row` and scrolls it into view.
void SelectRow(HWND list, std::size_t row) noexcept;
// Takes the selection and the focus from `row` alone (asking the list to clear every row
// walks all of them).
void DeselectRow(HWND list, std::size_t row) noexcept;
// The selected row, -1 when none.
int SelectedRow(HWND list) noexcept;

// For a list that asks for its texts (LVN_GETDISPINFO): `text` into the room the list gives,
// cut where it must be, never between the halves of a surrogate pair.
void FillDisplayText(NMLVDISPINFOW& info, std::string_view text);

}  // namespace vorlane::ui
