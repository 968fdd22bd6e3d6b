// The startup manager's language row: a label and the combo box that lists the language packs,
// each with its flag picture. The manager window places the row and forwards the choice.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32/handles.h"
#include "ui/caption_fit_window.h"

namespace vorlane::startup {

class LanguageRow {
public:
    // Makes the label (with `caption`) and the combo box as visible children of `parent`, not
    // placed yet.
    void Create(HWND parent, int labelId, int comboId, std::string_view caption);
    // The window has gone: its children went with it.
    void Forget() noexcept { label_ = combo_ = nullptr; }

    HWND label() const noexcept { return label_; }
    HWND combo() const noexcept { return combo_; }
    // The label's text; the next Place measures it.
    void SetCaption(std::string_view caption);

    // Adds the flag picture at `path` to the row's pictures: all of them take the first one's
    // size. False with `failure` saying why when it cannot be shown.
    bool AddFlag(const std::string& path, std::string& failure);
    // The combo shows the pictures added so far.
    void AttachFlags();
    // A pack's name at the end of the list, with picture `image` (1 for the first; 0: none).
    void AddLanguage(std::string_view name, std::size_t image);
    // Selects row `index`; an index past the end selects none.
    void Select(std::size_t index);
    // The selected row, or -1.
    int Selected() const;

    // Places the row with its label's top-left at `label`'s and the combo at `combo` (in client
    // pixels), the label grown to its caption and the combo kept clear of it by `gap`; the
    // combo's list drops `drop` pixels. Returns the bottom of the row.
    LONG Place(RECT label, RECT combo, const ui::CaptionMeasure& measure, int gap, int drop);

private:
    HWND label_ = nullptr;
    HWND combo_ = nullptr;
    std::string caption_;
    win32::UniqueImageList flags_;
    SIZE flagSize_{0, 0};
};

}  // namespace vorlane::startup
