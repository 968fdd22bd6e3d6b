// The reference for the menu's benchmarks: the least a Win32 program does to show a window of
// the menu's size. It registers a class, creates one borderless window centred on the work area
// as the menu is, fills it with one colour on every WM_PAINT, and marks its first paint with the
// same window property the menu sets ("Vorlane.FirstPaint"), so both are timed by one rule.
//   bench_reference_window.exe <width> <height>   shows the window until it is closed
//   bench_reference_window.exe --park-pointer     moves the pointer to the screen's corner
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool g_painted = false;

LRESULT CALLBACK ReferenceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client{};
            GetClientRect(window, &client);
            HBRUSH brush = CreateSolidBrush(RGB(0x1B, 0x23, 0x47));
            FillRect(dc, &client, brush);
            DeleteObject(brush);
            EndPaint(window, &ps);
            if (!g_painted) {
                GdiFlush();
                g_painted = SetPropA(window, "Vorlane.FirstPaint", reinterpret_cast<HANDLE>(1));
            }
            return 0;
        }
        case WM_DESTROY:
            RemovePropA(window, "Vorlane.FirstPaint");
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (std::strstr(commandLine, "--park-pointer") != nullptr) {
        POINT at{-1, -1};
        SetCursorPos(0, 0);
        GetCursorPos(&at);
        return at.x == 0 && at.y == 0 ? 0 : 1;
    }
    char* end = nullptr;
    const long width = std::strtol(commandLine, &end, 10);
    const long height = std::strtol(end, nullptr, 10);
    if (width <= 0 || height <= 0)
        return 2;

    WNDCLASSEXA type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = ReferenceProc;
    type.hInstance = instance;
    type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    type.lpszClassName = "VorlaneReference";
    if (RegisterClassExA(&type) == 0)
        return 1;
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, "VorlaneReference", "Reference",
                                  WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX,
                                  work.left + (work.right - work.left - width) / 2,
                                  work.top + (work.bottom - work.top - height) / 2, width, height,
                                  nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 1;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
