// What the two halves of the cleaner window share: the window object and its few constants.
// Not for use outside src/cleaners (the public side is cleaners/cleaner_window.h).
//
// The halves: cleaner_window.cpp makes the window, its controls and their places, and opens
// it; cleaner_run_window.cpp answers its messages and shows the run (the log list, progress,
// busy state) as the controller tells it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/cleaner_controller.h"
#include "cleaners/cleaner_design.h"
#include "cleaners/cleaner_window.h"
#include "cleaners/folder_purge.h"
#include "platform/geometry.h"
#include "platform/win32/handles.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "skin/skin.h"
#include "ui/services.h"

namespace vorlane::cleaners::detail {

inline constexpr wchar_t kWindowTitle[] = L"Vorlane";
inline constexpr COLORREF kBackground = RGB(0xE0, 0xE0, 0xE0);
inline constexpr UINT_PTR kBannerTimer = 1;
inline constexpr UINT kBannerIntervalMs = 100;

inline std::size_t IndexOf(CleanerKind kind) {
    return kind == CleanerKind::kBrowser ? 0 : 1;
}

inline const wchar_t* ClassOf(CleanerKind kind) {
    return kind == CleanerKind::kBrowser ? kBrowserCleanerClass : kWindowsCleanerClass;
}

// One cleaner window: its controls and its state, the view that the controller drives.
class CleanerWnd final : public CleanerView {
public:
    CleanerWnd(const ui::Services& services, CleanerKind kind)
        : kind_(kind),
          design_(DesignOf(kind)),
          services_(services),
          texts_(TextsFrom(services.language, kind)),
          controller_(kind,
                      CleanerPorts{services.registry, services.files, services.browser,
                                   SystemPurgeGuard(services.files, services.shell)},
                      services.codec, *this) {}
    CleanerWnd(const CleanerWnd&) = delete;
    CleanerWnd& operator=(const CleanerWnd&) = delete;

    // Creates, skins and loads the window, hidden. False when it could not be made.
    bool Open();
    HWND hwnd() const { return window_; }
    bool orphaned() const { return orphaned_; }
    bool busy() const { return depth_ > 0; }

    friend LRESULT CALLBACK win32::BoundWindowProc<CleanerWnd>(HWND, UINT, WPARAM, LPARAM);

    // CleanerView
    void ShowChecked(int box, bool checked) override {
        if (box >= 0 && static_cast<std::size_t>(box) < boxes_.size() &&
            boxes_[static_cast<std::size_t>(box)])
            SendMessageW(boxes_[static_cast<std::size_t>(box)], BM_SETCHECK,
                         checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void ShowFound(const std::vector<FoundProfileRow>& rows) override;
    void ShowBusy(bool busy) override;
    void ShowLog(const CleanLog& log) override;
    void ShowLogNow(const CleanLog& log);
    void ShowProgress(std::string_view heading, std::uint64_t removed) override;
    void PumpMessages() override;
    std::optional<std::string> AskSavePath() override;
    void ShowLogSaved() override {
        MessageBoxW(window_, platform::Widen(texts_.logSaved).c_str(),
                    kWindowTitle, MB_OK | MB_ICONINFORMATION);
    }
    void SetBannerTimer(bool on) override {
        if (!window_)
            return;
        if (on) {
            SetTimer(window_, kBannerTimer, kBannerIntervalMs, nullptr);
        } else {
            KillTimer(window_, kBannerTimer);
        }
    }
    void Close() override {
        if (window_)
            PostMessageW(window_, WM_CLOSE, 0, 0);
    }

private:
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(int id);
    void OnGetDispInfo(NMLVDISPINFOW& info) const;
    LRESULT OnCustomDraw(NMLVCUSTOMDRAW& draw) const;
    void CreateControls();
    void MakeFont();
    void Layout(bool keepCentre);
    void FitColumn();
    LONG FoundListWidth();
    void OnDpiChanged(int dpi, const RECT& suggested);
    bool SetCursorFor(HWND over);

    CleanerKind kind_;
    const Design& design_;
    HWND window_ = nullptr;
    HWND heading_ = nullptr;
    // The legacy four, then the browsers' items (the Windows Cleaner has only the four).
    std::array<HWND, 9> boxes_{};
    HWND browsersHeading_ = nullptr;
    HWND foundLabel_ = nullptr;
    HWND found_ = nullptr;
    std::vector<FoundProfileRow> foundRows_;
    HWND list_ = nullptr;
    HWND selectAll_ = nullptr;
    HWND clean_ = nullptr;
    HWND analyze_ = nullptr;
    HWND saveLog_ = nullptr;
    HWND progress_ = nullptr;
    HWND cancel_ = nullptr;
    HWND footnote_ = nullptr;
    std::array<HWND, 3> markers_{};
    win32::UniqueFont font_;
    int dpi_ = platform::kBaseDpi;
    int depth_ = 0;
    bool closed_ = false;
    bool orphaned_ = false;
    bool busy_ = false;
    bool analyzing_ = false;
    // What the list shows of the log: the log's generation and how many of its rows.
    std::size_t shownGeneration_ = static_cast<std::size_t>(-1);
    std::size_t shownRows_ = 0;
    std::optional<std::size_t> shownSelected_;
    ULONGLONG nextListTurn_ = 0;
    // The longest row measured so far, in characters and in pixels: only a longer row is
    // measured again, so the column fits the rows at the cost of a few measurements.
    std::size_t longestRow_ = 0;
    int columnNeed_ = 0;
    std::string progressText_;
    skin::Skin skin_;
    ui::Services services_;
    CleanerTexts texts_;
    CleanerController controller_;
};

// The open window of each kind, and the windows that went while a handler of theirs still ran.
win32::WindowObjects<CleanerWnd>& Objects(CleanerKind kind);
// What shows the menu again when the window of `kind` closes.
std::function<void()>& ShowMenuCallback(CleanerKind kind);

}  // namespace vorlane::cleaners::detail
