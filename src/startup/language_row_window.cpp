/*
 * Keeps a label and an extended combo box as window handles and drives them by messages. Create
 * comes first: until it has run, calls that need a control skip it, and Selected gives -1. AddFlag
 * gathers bitmaps in one image list, AttachFlags hands that list to the combo, and AddLanguage
 * refers to a picture by its number. The caption is also kept as text, because Place measures it
 * to decide how far right the combo must go.
 */
#include "startup/language_row_window.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"

namespace vorlane::startup {

void LanguageRow::Create(HWND parent, int labelId, int comboId, std::string_view caption) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto id = [](int value) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(value)); };
    caption_ = caption;
    label_ = CreateWindowExW(0, L"STATIC", platform::Widen(caption_).c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0,
                             0, 0, 0, parent, id(labelId), instance, nullptr);
    combo_ = CreateWindowExW(0, WC_COMBOBOXEXW, L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0,
                             0, 0, 0, parent, id(comboId), instance, nullptr);
}

void LanguageRow::SetCaption(std::string_view caption) {
    caption_ = caption;
    if (label_)
        SetWindowTextW(label_, platform::Widen(caption_).c_str());
}

bool LanguageRow::AddFlag(const std::string& path, std::string& failure) {
    // Pictures of other sizes are stretched to the first one's.
    const std::optional<std::wstring> widePath = platform::Utf8ToWide(path);
    // flagSize_ is 0 by 0 until the first picture, which makes LoadImageW keep the file's own
    // size. After a first picture of 24 by 16, a 48 by 32 file is loaded as 24 by 16.
    auto bitmap = widePath ? static_cast<HBITMAP>(LoadImageW(nullptr, widePath->c_str(),
                                                             IMAGE_BITMAP, flagSize_.cx,
                                                             flagSize_.cy, LR_LOADFROMFILE))
                           : nullptr;
    if (!bitmap) {
        failure = "the file is no picture that can be shown.";
        return false;
    }
    // Frees the bitmap on each return below; ImageList_Add copies the pixels, so the list does not
    // need it afterwards.
    win32::UniqueBitmap owned(bitmap);
    if (!flags_) {
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        flagSize_ = {info.bmWidth, info.bmHeight};
        flags_.reset(ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24, 4, 4));
        if (!flags_) {
            failure = "there is not enough memory for the flag pictures.";
            return false;
        }
    }
    if (ImageList_Add(flags_.get(), bitmap, nullptr) < 0) {
        failure = "the picture could not be added to the flags.";
        return false;
    }
    return true;
}

void LanguageRow::AttachFlags() {
    if (combo_ && flags_)
        SendMessageW(combo_, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(flags_.get()));
}

void LanguageRow::AddLanguage(std::string_view name, std::size_t image) {
    if (!combo_)
        return;
    std::wstring text = platform::Widen(name);
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;
    item.pszText = text.data();
    // Picture 1 becomes list index 0, and 0 becomes -1.
    item.iImage = static_cast<int>(image) - 1;
    item.iSelectedImage = item.iImage;
    SendMessageW(combo_, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void LanguageRow::Select(std::size_t index) {
    if (combo_)
        SendMessageW(combo_, CB_SETCURSEL, index, 0);
}

int LanguageRow::Selected() const {
    return combo_ ? static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0)) : -1;
}

LONG LanguageRow::Place(RECT label, RECT combo, const ui::CaptionMeasure& measure, int gap,
                        int drop) {
    if (label_) {
        label = ui::CaptionMeasure::Grown(label, measure.Label(caption_));
        win32::MoveControl(label_, label);
        // Shifts the combo only by what is lacking and keeps its width: with the label ending at
        // 130, a gap of 8 and the combo at 120, it moves by 18 to 138.
        if (combo.left < label.right + gap)
            OffsetRect(&combo, label.right + gap - combo.left, 0);
    }
    if (combo_) {
        RECT dropped = combo;
        // The height given to a combo box takes in its dropped list, so the closed height is read
        // back from the window: 21 pixels planned and 24 shown give 24.
        dropped.bottom = dropped.top + drop;
        win32::MoveControl(combo_, dropped);
        RECT shown{};
        GetWindowRect(combo_, &shown);
        combo.bottom =
            combo.top + std::max<LONG>(combo.bottom - combo.top, shown.bottom - shown.top);
    }
    return combo.bottom;
}

}  // namespace vorlane::startup
