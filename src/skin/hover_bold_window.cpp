// The hover effect of dialog buttons on real buttons: the mouse over one of a group's buttons
// makes its caption bold and the others' normal (HoverBold decides which). A skinned button
// paints its bold font itself; a plain one gets a bold copy of its own font.
#include <new>
#include <utility>
#include <vector>

#include "skin/skin_window.h"
#include "skin/skin_window_internal.h"

namespace vorlane::skin {

namespace {

using detail::Attach;
using detail::Detach;
using detail::kHoverId;
using detail::kPlainBoldId;
using detail::StateOf;

struct HoverGroup {
    explicit HoverGroup(std::vector<HWND> b) : state(b.size()), buttons(std::move(b)) {}
    HoverBold state;
    std::vector<HWND> buttons;
};

struct HoverLink {
    std::shared_ptr<HoverGroup> group;
    std::size_t index = 0;
};

LRESULT CALLBACK HoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                           DWORD_PTR data) {
    auto* link = reinterpret_cast<HoverLink*>(data);
    if (message == WM_NCDESTROY) {
        Detach(window, HoverProc, kHoverId);
        delete link;
    } else if (message == WM_MOUSEMOVE) {
        try {
            HoverGroup& group = *link->group;
            for (std::size_t i : group.state.MouseOver(link->index)) {
                if (IsWindow(group.buttons[i]))
                    SetButtonBold(group.buttons[i], group.state.IsBold(i));
            }
        } catch (...) {
            // Out of memory: the captions keep their weight.
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The bold caption of a push button that is not skinned: a bold copy of its own font.
struct PlainBold {
    win32::UniqueFont bold;
    HFONT normal = nullptr;  // the window's, not owned
    bool isBold = false;
};

// A bold copy of `font` (the system font when null).
win32::UniqueFont BoldCopy(HFONT font) noexcept {
    LOGFONTW logical{};
    GetObjectW(font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT), sizeof logical,
               &logical);
    logical.lfWeight = FW_BOLD;
    return win32::UniqueFont(CreateFontIndirectW(&logical));
}

LRESULT CALLBACK PlainBoldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    auto* plain = reinterpret_cast<PlainBold*>(data);
    if (message == WM_NCDESTROY) {
        Detach(window, PlainBoldProc, kPlainBoldId);
        delete plain;
    } else if (message == WM_SETFONT && reinterpret_cast<HFONT>(wParam) != plain->bold.get() &&
               reinterpret_cast<HFONT>(wParam) != plain->normal) {
        // The window gave the button a new font (a new DPI, say), and may delete the old one:
        // it becomes the normal font, and the bold one is made again from it.
        if (win32::UniqueFont bold = BoldCopy(reinterpret_cast<HFONT>(wParam))) {
            plain->normal = reinterpret_cast<HFONT>(wParam);
            const win32::UniqueFont old = std::exchange(plain->bold, std::move(bold));
            if (plain->isBold)
                wParam = reinterpret_cast<WPARAM>(plain->bold.get());
            return DefSubclassProc(window, message, wParam, lParam);
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void AttachHoverBold(const std::vector<HWND>& buttons) noexcept {
    try {
        auto group = std::make_shared<HoverGroup>(buttons);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (!buttons[i])
                continue;
            // A button attached again leaves its old group.
            if (auto* old = StateOf<HoverLink>(buttons[i], kHoverId)) {
                old->group = group;
                old->index = i;
                continue;
            }
            auto link = std::make_unique<HoverLink>(HoverLink{group, i});
            if (Attach(buttons[i], HoverProc, kHoverId, link.get()))
                link.release();
        }
    } catch (...) {
        // Out of memory: the captions keep their weight.
    }
}

void SetButtonBold(HWND button, bool bold) noexcept {
    if (detail::ControlState* state = detail::ControlOf(button)) {
        if (state->bold != bold) {
            state->bold = bold;
            InvalidateRect(button, nullptr, FALSE);
        }
        return;
    }
    auto* plain = StateOf<PlainBold>(button, kPlainBoldId);
    if (!plain) {
        if (!bold || !IsWindow(button))
            return;
        plain = new (std::nothrow) PlainBold;
        if (!plain)
            return;
        plain->normal = reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0));
        plain->bold = BoldCopy(plain->normal);
        if (!plain->bold || !Attach(button, PlainBoldProc, kPlainBoldId, plain)) {
            delete plain;
            return;
        }
    }
    if (plain->isBold == bold)
        return;
    plain->isBold = bold;
    SendMessageW(button, WM_SETFONT,
                 reinterpret_cast<WPARAM>(bold ? plain->bold.get() : plain->normal), TRUE);
}

bool IsButtonBold(HWND button) noexcept {
    if (const detail::ControlState* state = detail::ControlOf(button))
        return state->bold;
    const auto* plain = StateOf<PlainBold>(button, kPlainBoldId);
    return plain && plain->isBold;
}

}  // namespace vorlane::skin
