// The windows' shared report list against Wine's list view: texts given in UTF-8 come back from
// the control as the UTF-16 that Windows shows (names outside the ANSI code page included),
// columns at the designed widths for the DPI, and the selection as the windows drive it.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/report_list_window.h"

namespace vorlane::ui {
namespace {

std::wstring ColumnCaption(HWND list, int column) {
    wchar_t text[64] = {};
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 64;
    if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(&info)))
        return L"(no column)";
    return text;
}

std::wstring CellText(HWND list, int row, int column) {
    wchar_t text[64] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

class ReportListWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
    }
    void TearDown() override {
        if (parent_)
            DestroyWindow(parent_);
    }

    HWND parent_ = nullptr;
};

TEST_F(ReportListWin32, ColumnsTakeTheirCaptionsAndTheirWidthsAtTheDpi) {
    // "Имя" and "名前" in UTF-8.
    const ReportColumn columns[] = {{"\xD0\x98\xD0\xBC\xD1\x8F", 120},
                                    {"\xE5\x90\x8D\xE5\x89\x8D", 65}};
    HWND list = CreateReportList(parent_, 77, LVS_NOCOLUMNHEADER, columns, 144);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetDlgCtrlID(list), 77);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(list, GWL_STYLE));
    EXPECT_EQ(
        style & (LVS_TYPEMASK | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER),
        static_cast<DWORD>(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER));
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT,
              LVS_EX_FULLROWSELECT);
    EXPECT_EQ(ColumnCaption(list, 0), L"\u0418\u043C\u044F");
    EXPECT_EQ(ColumnCaption(list, 1), L"\u540D\u524D");
    EXPECT_EQ(ColumnCaption(list, 2), L"(no column)");
    // 120 and 65 pixels at 96 dpi; at 144 dpi half as much again, 97.5 rounded away from zero.
    EXPECT_EQ(ColumnWidth(list, 0), 180);
    EXPECT_EQ(ColumnWidth(list, 1), 98);

    SetColumnCaption(list, 1, "Publisher");
    EXPECT_EQ(ColumnCaption(list, 1), L"Publisher");
    EXPECT_EQ(ColumnWidth(list, 1), 98);

    // Back to 96 dpi, a width the user dragged kept in proportion.
    SetColumnWidth(list, 0, 300);
    RescaleColumns(list, 2, 144, 96);
    EXPECT_EQ(ColumnWidth(list, 0), 200);
    EXPECT_EQ(ColumnWidth(list, 1), 65);
}

TEST_F(ReportListWin32, RowsAreFilledInUtf8AndOneIsSelected) {
    const ReportColumn columns[] = {{"Name", 100}, {"Status", 100}};
    HWND list = CreateReportList(parent_, 1, 0, columns, 96);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(InsertRow(list, 0, "stale"), 0);
    {
        const Refill refill(list, 2);
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
        // "Ｄａｔａ．．" (fullwidth, as a folder may be named) and a character past the BMP.
        EXPECT_EQ(InsertRow(list, 0, "\xEF\xBC\xA4\xEF\xBD\x81\xEF\xBC\x8E\xEF\xBC\x8E", 0, 41), 0);
        EXPECT_EQ(InsertRow(list, 1, "\xF0\x9F\x98\x80 Smile"), 1);
        SetCellText(list, 0, 1, "\xD0\x92\xD0\xBA\xD0\xBB");  // "Вкл"
        SetCellText(list, 1, 1, "Disabled");
    }
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(CellText(list, 0, 0), L"\uFF24\uFF41\uFF0E\uFF0E");
    EXPECT_EQ(CellText(list, 0, 1), L"\u0412\u043A\u043B");
    EXPECT_EQ(CellText(list, 1, 0), L"\U0001F600 Smile");
    EXPECT_EQ(CellText(list, 1, 1), L"Disabled");

    LVITEMW first{};
    first.mask = LVIF_IMAGE | LVIF_PARAM;
    first.iItem = 0;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&first)));
    EXPECT_EQ(first.iImage, 0);
    EXPECT_EQ(first.lParam, 41);

    EXPECT_EQ(SelectedRow(list), -1);
    SelectRow(list, 1);
    EXPECT_EQ(SelectedRow(list), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED),
              LVIS_SELECTED | LVIS_FOCUSED);
    DeselectRow(list, 1);
    EXPECT_EQ(SelectedRow(list), -1);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), 0);
}

// What a list that asks for its texts is given, in the room it offers.
TEST(ReportListDisplayText, FitsTheRoomWithoutSplittingASurrogatePair) {
    const struct {
        const char* name;
        const char* text;
        UINT mask;
        int room;
        std::wstring expected;
    } kCases[] = {
        {"fits", "C:\\Temp\\a.tmp", LVIF_TEXT, 64, L"C:\\Temp\\a.tmp"},
        {"cut to the room", "abcdef", LVIF_TEXT, 4, L"abc"},
        {"cut before a pair", "ab\xF0\x9F\x98\x80", LVIF_TEXT, 4, L"ab"},
        {"pair whole when it fits", "ab\xF0\x9F\x98\x80", LVIF_TEXT, 5, L"ab\U0001F600"},
        {"room for the end only", "abc", LVIF_TEXT, 1, L""},
        {"empty text", "", LVIF_TEXT, 8, L""},
        {"text not asked for", "abc", LVIF_IMAGE, 8, L"untouched"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        wchar_t buffer[64] = L"untouched";
        NMLVDISPINFOW info{};
        info.item.mask = c.mask;
        info.item.pszText = buffer;
        info.item.cchTextMax = c.room;
        FillDisplayText(info, c.text);
        EXPECT_EQ(std::wstring(buffer), c.expected);
    }
}

}  // namespace
}  // namespace vorlane::ui
