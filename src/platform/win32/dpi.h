// The one way the program asks a window's DPI. Per-monitor aware on Windows 10 and later (the
// window's own monitor), the system DPI before that and under Wine.
#pragma once

#include <windows.h>

namespace vorlane::win32 {

// The DPI `window` is shown at (the system's when `window` is null); 96 when it cannot be read.
int WindowDpi(HWND window) noexcept;

// The system's metric `index` (SM_CXVSCROLL and the like) at `dpi`.
int MetricAtDpi(int index, int dpi) noexcept;

}  // namespace vorlane::win32
