// A small driver that runs vorlane.exe as a user would and works its windows from outside:
// find a window, click at a place, read texts, take a screenshot. Every started program is
// ended when its owner goes, so no test leaves a process behind. It reads windows through the
// wide (W) calls and hands texts to the tests as UTF-8, so that a name outside the ANSI code
// page is compared as itself.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    HWND WaitForWindow(const wchar_t* className, std::string_view title = {},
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
HWND FindTopWindow(DWORD pid, const wchar_t* className, std::string_view title = {});
// The first child (any depth) with that class name, or nullptr.
HWND FindChild(HWND parent, std::string_view className);
std::string ClassName(HWND window);
// A window's title (GetWindowTextW: a control of another process is not asked).
std::string WindowText(HWND window);
// A control's own text, asked of it with WM_GETTEXT (an edit box of another process).
std::string ControlText(HWND control);

// The temporary folder (GetTempPathW), as UTF-8, ending in a backslash.
std::string TempPath();

// The registry as the tests seed and read it, every name UTF-8.
LONG CreateRegKey(HKEY root, std::string_view path, HKEY* key);
LONG DeleteRegKey(HKEY root, std::string_view path);
// A string value's text; nothing when the key or value is missing.
std::optional<std::string> GetRegText(HKEY root, std::string_view path, std::string_view name);

// Writes a REG_SZ value, name and text given as UTF-8; the Win32 status.
LONG SetRegText(HKEY key, std::string_view name, std::string_view text);

// The driver's own conversions, independent of the program's.
std::wstring ToWide(std::string_view utf8);
std::string ToUtf8(std::wstring_view wide);

// A list view of another process, read and driven through a block of that process's memory: a
// pointer of ours means nothing there.
class RemoteListView {
public:
    RemoteListView(DWORD pid, HWND list);
    ~RemoteListView();
    RemoteListView(const RemoteListView&) = delete;
    RemoteListView& operator=(const RemoteListView&) = delete;

    HWND list() const { return list_; }
    int Count() const;
    // The selected row, -1 when none.
    int Selected() const;
    // A cell's text (LVM_GETITEMTEXTW), as UTF-8; empty when unreadable.
    std::string Text(int row, int column = 0);
    // A column's header (LVM_GETCOLUMNW), as UTF-8; empty when unreadable.
    std::string Header(int column);
    // Every row's text in `column`.
    std::vector<std::string> Column(int column = 0);
    // Selects a row as a click does: the window hears of it.
    void Select(int row);
    // The centre of a row's label, in the list's client coordinates.
    POINT RowCentre(int row);

private:
    bool Write(const void* data, SIZE_T size);
    std::string ReadText(int length);

    HWND list_;
    HANDLE process_ = nullptr;
    char* base_ = nullptr;
};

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
