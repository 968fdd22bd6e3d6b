#include "e2e/driver.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorlane::e2e {

std::string WinePath(std::string_view unixPath) {
    std::string path = "Z:";
    path += unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

std::string DistFolder() {
    const char* dist = std::getenv("VORLANE_DIST");
    return dist != nullptr ? WinePath(dist) : std::string();
}

App::App(const std::string& folder) {
    std::string exe = folder + "\\vorlane.exe";
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        WaitForInputIdle(process_, 10000);
    }
}

App::~App() {
    if (process_ == nullptr) return;
    if (Running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
}

bool App::Running() const {
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

bool App::WaitForExit(std::chrono::milliseconds timeout, DWORD* code) const {
    if (process_ == nullptr) return false;
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return false;
    }
    if (code != nullptr) GetExitCodeProcess(process_, code);
    return true;
}

HWND App::WaitForWindow(std::string_view className, std::string_view title,
                        std::chrono::milliseconds timeout) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindTopWindow(pid_, className, title)) != nullptr; }, timeout);
    return found;
}

namespace {

struct TopSearch {
    DWORD pid;
    std::string_view className;
    std::string_view title;
    HWND found;
};

BOOL CALLBACK MatchTopWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<TopSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->pid || !IsWindowVisible(window)) return TRUE;
    if (ClassName(window) != search->className) return TRUE;
    if (!search->title.empty() && WindowText(window) != search->title) return TRUE;
    search->found = window;
    return FALSE;
}

struct ChildSearch {
    std::string_view className;
    HWND found;
};

BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (ClassName(window) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindTopWindow(DWORD pid, std::string_view className, std::string_view title) {
    TopSearch search{pid, className, title, nullptr};
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindChild(HWND parent, std::string_view className) {
    ChildSearch search{className, nullptr};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ClassName(HWND window) {
    char name[256] = {};
    int n = GetClassNameW(window, name, sizeof name);
    return std::string(name, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string WindowText(HWND window) {
    char text[1024] = {};
    int n = GetWindowTextW(window, text, sizeof text);
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

void PostClick(HWND window, POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

namespace {

void SendMouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void RealDrag(POINT screenFrom, POINT screenTo) {
    SetCursorPos(screenFrom.x, screenFrom.y);
    Sleep(100);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(200);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        SetCursorPos(screenFrom.x + (screenTo.x - screenFrom.x) * i / steps,
                     screenFrom.y + (screenTo.y - screenFrom.y) * i / steps);
        Sleep(30);
    }
    Sleep(100);
    SendMouse(MOUSEEVENTF_LEFTUP);
    Sleep(200);
}

int WindowDpi(HWND window) {
    HDC dc = GetDC(window);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(window, dc);
    return dpi;
}

bool SaveScreenshot(HWND window, std::string_view name) {
    // Beside the program folder under test, unless VORLANE_SHOTS names another.
    const char* shots = std::getenv("VORLANE_SHOTS");
    const char* dist = std::getenv("VORLANE_DIST");
    if (shots == nullptr && dist == nullptr) return false;
    std::string folder = shots != nullptr ? WinePath(shots) : WinePath(dist) + "\\..\\screenshots";
    CreateDirectoryW(folder.c_str(), nullptr);

    RECT r{};
    GetWindowRect(window, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
        GdiFlush();
        SelectObject(memory, old);

        const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
        const DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;

        std::string path = folder + "\\" + std::string(name) + ".bmp";
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            saved = WriteFile(out, &file, sizeof file, &written, nullptr) &&
                    WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
                    WriteFile(out, bits, imageSize, &written, nullptr);
            CloseHandle(out);
        }
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return saved;
}

}  // namespace vorlane::e2e
