// A small driver that runs vorlane.exe as a user would and works its windows from outside:
// find a window, click at a place, read texts, take a screenshot. Every started program is
// ended when its owner goes, so no test leaves a process behind.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>

namespace vorlane::e2e {

using namespace std::chrono_literals;

// The program folder under test (a Windows path), from VORLANE_DIST.
std::string DistFolder();
// A Unix path from the test environment as Wine sees it (Z:\...).
std::string WinePath(std::string_view unixPath);

// Polls `condition` every 20 ms until it holds or `timeout` passes; true when it held.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(20);
    }
}

// A running vorlane.exe. Ends the process (if still running) when it goes out of scope.
class App {
public:
    // Starts `folder`\vorlane.exe (default: the program folder under test) with that folder as
    // its working folder.
    explicit App(const std::string& folder = DistFolder());
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD pid() const { return pid_; }
    // Waits for a visible top-level window of this process with that class (and title, when not
    // empty); nullptr on timeout.
    HWND WaitForWindow(std::string_view className, std::string_view title = {},
                       std::chrono::milliseconds timeout = 15s) const;
    // True when the process ended within `timeout`; its exit code in `code`.
    bool WaitForExit(std::chrono::milliseconds timeout, DWORD* code = nullptr) const;
    // True while the process runs.
    bool Running() const;

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// A visible top-level window of process `pid` with that class and title (empty = any).
HWND FindTopWindow(DWORD pid, std::string_view className, std::string_view title = {});
// The first child (any depth) with that class name, or nullptr.
HWND FindChild(HWND parent, std::string_view className);
std::string ClassName(HWND window);
std::string WindowText(HWND window);

// Posts a left click (move, press, release) at a point in `window`'s client area.
void PostClick(HWND window, POINT client);
// The same through the real input queue (the cursor moves), for things that need the real
// mouse, such as a window drag.
void RealDrag(POINT screenFrom, POINT screenTo);

// The window's dots per inch, as the program scales by them.
int WindowDpi(HWND window);

// Saves what the screen shows of the window's rectangle as a 24-bit BMP named `name`.bmp in
// VORLANE_SHOTS, else in "screenshots" beside the program folder (created when missing). True when saved.
bool SaveScreenshot(HWND window, std::string_view name);

}  // namespace vorlane::e2e
