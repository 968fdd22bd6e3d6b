/*
 * Answers DPI questions through the per-window calls where user32 has them, and otherwise from the
 * screen's device context. Both public functions keep the looked-up address in a static, so each
 * lookup runs once, and both fall back on SystemDpi.
 */
#include "platform/win32/dpi.h"

#include "platform/geometry.h"

namespace vorlane::win32 {

namespace {

// Looked up at run time: these calls exist from Windows 10 version 1607 on.
template <typename Fn>
Fn User32Function(const char* name) noexcept {
    // The module is only looked up, not loaded, so there is no reference to release.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

int SystemDpi() noexcept {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr)
        return platform::kBaseDpi;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : platform::kBaseDpi;
}

}  // namespace

int WindowDpi(HWND window) noexcept {
    if (window != nullptr) {
        using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
        static const auto getDpiForWindow = User32Function<GetDpiForWindowFn>("GetDpiForWindow");
        if (getDpiForWindow != nullptr) {
            const UINT dpi = getDpiForWindow(window);
            // 0 is the answer for an invalid window, which then gets the system DPI.
            if (dpi > 0)
                return static_cast<int>(dpi);
        }
    }
    return SystemDpi();
}

int MetricAtDpi(int index, int dpi) noexcept {
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = User32Function<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    if (forDpi != nullptr && dpi > 0)
        return forDpi(index, static_cast<UINT>(dpi));
    // GetSystemMetrics answers for the system DPI, hence SystemDpi as the base to scale from.
    return platform::ScaleRounded(GetSystemMetrics(index), dpi > 0 ? dpi : platform::kBaseDpi,
                                  SystemDpi());
}

}  // namespace vorlane::win32
