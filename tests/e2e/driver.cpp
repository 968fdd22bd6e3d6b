/*
 * Starts the program under test and works its windows from outside, taking and returning text as
 * UTF-8 and converting it to UTF-16 for the system calls. App owns the process handle, and its
 * process id narrows the window searches to that program's windows. RemoteListView keeps one block
 * of memory inside the target process, because list-view messages carry pointers that must be
 * valid there; a call overwrites what the one before left in it. Posted clicks use client
 * coordinates and go to a given window, while drags use screen coordinates and move the real
 * pointer.
 */
#include "e2e/driver.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <vector>

namespace vorlane::e2e {

// Wine maps drive Z: to the root of the Unix file system, so /opt/app becomes Z:\opt\app. The path
// must be absolute, as nothing is added between the drive and its first character.
std::string WinePath(std::string_view unixPath) {
    std::string path = "Z:";
    path += unixPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// An unset variable gives an empty string, not an error.
std::string DistFolder() {
    const char* dist = std::getenv("VORLANE_DIST");
    return dist != nullptr ? WinePath(dist) : std::string();
}

// Measures, then fills. The early return is there because the API treats a length of 0 as an
// error, and a failed measurement gives an empty string as well.
std::wstring ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string ToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n,
                            nullptr, nullptr);
    return utf8;
}

// GetTempPathW returns the length when the path fits and the size needed when it does not. A
// result above MAX_PATH therefore means the buffer was not filled, and the path comes back empty.
std::string TempPath() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    return ToUtf8(std::wstring_view(temp, n <= MAX_PATH ? n : 0));
}

// Opens the key if it already exists. On ERROR_SUCCESS the caller owns *key and has to close it.
LONG CreateRegKey(HKEY root, std::string_view path, HKEY* key) {
    return RegCreateKeyExW(root, ToWide(path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key,
                           nullptr);
}

// Fails on a key that still has subkeys, so those must be deleted first.
LONG DeleteRegKey(HKEY root, std::string_view path) {
    return RegDeleteKeyW(root, ToWide(path).c_str());
}

// A missing key, a missing value and a failed read give nullopt, which keeps them apart from a
// value that is an empty string. The type is not asked for, so data of another type would be read
// as text too.
std::optional<std::string> GetRegText(HKEY root, std::string_view path, std::string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, ToWide(path).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<wchar_t> data(32768, L'\0');
    // Offers one character less than the buffer holds, 32767 of 32768. The last one stays zero, so
    // data stored without a terminator still ends inside the buffer.
    DWORD size = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
    const LONG status = RegQueryValueExW(key, ToWide(name).c_str(), nullptr, nullptr,
                                         reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    // Built from the pointer alone, the view stops at the first NUL and leaves out the terminator
    // that the stored size may count.
    return ToUtf8(std::wstring_view(data.data()));
}

// The size is in bytes and includes the terminator: "ab" gives (2 + 1) * 2 = 6. The key must have
// been opened with the right to set values.
LONG SetRegText(HKEY key, std::string_view name, std::string_view text) {
    const std::wstring wideText = ToWide(text);
    return RegSetValueExW(key, ToWide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wideText.c_str()),
                          static_cast<DWORD>((wideText.size() + 1) * sizeof(wchar_t)));
}

// If the process cannot be started, neither the handle nor the id is assigned; the other methods
// test the handle for null.
App::App(const std::string& folder) {
    const std::wstring exe = ToWide(folder + "\\vorlane.exe");
    std::wstring commandLine = L"\"" + exe + L"\"";
    const std::wstring workingFolder = ToWide(folder);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       workingFolder.c_str(), &si, &pi)) {
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        pid_ = pi.dwProcessId;
        // Returns once the program waits for input, or after 10 seconds. Its window may still not
        // be there, which is why WaitForWindow polls.
        WaitForInputIdle(process_, 10000);
    }
}

App::~App() {
    if (process_ == nullptr) return;
    if (Running()) {
        TerminateProcess(process_, 1);
        // TerminateProcess returns before the process is gone, so this wait keeps the next test
        // from meeting its files or windows.
        WaitForSingleObject(process_, 10000);
    }
    CloseHandle(process_);
}

bool App::Running() const {
    // A timeout of 0 makes this a query: WAIT_TIMEOUT means the process has not ended.
    return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

// Returns false both when nothing was started and when the time runs out, and leaves *code
// untouched then. `code` may be null.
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
    // The lambda stores the result of each try, so `found` is the window on success and null after
    // a timeout.
    WaitFor([&] { return (found = FindTopWindow(pid_, className, title)) != nullptr; }, timeout);
    return found;
}

HWND App::WaitForWindow(const wchar_t* className, std::string_view title,
                        std::chrono::milliseconds timeout) const {
    // The converted class name is a temporary that lives until the call returns, so the view into
    // it holds for the whole wait.
    return WaitForWindow(ToUtf8(className), title, timeout);
}

namespace {

// The views borrow the caller's text, which works because EnumWindows finishes before
// FindTopWindow returns.
struct TopSearch {
    DWORD pid;
    std::string_view className;
    std::string_view title;
    HWND found;
};

// TRUE goes on to the next window and FALSE ends the search, so the first match wins. Hidden
// windows are passed over, and an empty title accepts any.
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

// Unlike the top-level search, this does not ask whether the window is visible, so hidden controls
// are found as well.
BOOL CALLBACK MatchChild(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (ClassName(window) != search->className) return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

HWND FindTopWindow(DWORD pid, std::string_view className, std::string_view title) {
    TopSearch search{pid, className, title, nullptr};
    // EnumWindows also returns FALSE when the callback stops it, so the answer is taken from
    // search.found.
    EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND FindTopWindow(DWORD pid, const wchar_t* className, std::string_view title) {
    return FindTopWindow(pid, ToUtf8(className), title);
}

HWND FindChild(HWND parent, std::string_view className) {
    ChildSearch search{className, nullptr};
    // Visits grandchildren and deeper windows too, not just direct children.
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string ClassName(HWND window) {
    wchar_t name[256] = {};
    int n = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return ToUtf8(std::wstring_view(name, n > 0 ? static_cast<size_t>(n) : 0));
}

// For a window of another process GetWindowTextW reads the caption kept by the system and cannot
// fetch the text of a control; ControlText is for that.
std::string WindowText(HWND window) {
    wchar_t text[1024] = {};
    int n = GetWindowTextW(window, text, static_cast<int>(std::size(text)));
    return ToUtf8(std::wstring_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

std::string ControlText(HWND control) {
    wchar_t text[1024] = {};
    // The system carries WM_GETTEXT buffers across processes, so a local array is enough here. The
    // call blocks until the control's thread answers.
    const auto n = SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return ToUtf8(std::wstring_view(text, n > 0 ? static_cast<size_t>(n) : 0));
}

namespace {

// The block's layout: the structure the message carries, then the text it points at.
constexpr SIZE_T kBlockSize = 8192;
// A structure written at the start of the block must fit in these 1024 bytes. That leaves (8192 -
// 1024) / 2 = 3584 characters for text.
constexpr SIZE_T kTextOffset = 1024;
constexpr int kTextChars = static_cast<int>((kBlockSize - kTextOffset) / sizeof(wchar_t));

}  // namespace

// The structures are written as this process lays them out, pointers included, so both processes
// need the same pointer size. If either step fails, base_ is null and Write refuses.
RemoteListView::RemoteListView(DWORD pid, HWND list) : list_(list) {
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (process_)
        base_ = static_cast<char*>(
            VirtualAllocEx(process_, nullptr, kBlockSize, MEM_COMMIT, PAGE_READWRITE));
}

RemoteListView::~RemoteListView() {
    // MEM_RELEASE requires a size of 0, and the handle must still be open for it.
    if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
}

int RemoteListView::Count() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

int RemoteListView::Selected() const {
    return static_cast<int>(
        SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool RemoteListView::Write(const void* data, SIZE_T size) {
    return base_ && WriteProcessMemory(process_, base_, data, size, nullptr);
}

// `length` counts characters without the NUL and is capped at 3583, so the read stays inside the
// block.
std::string RemoteListView::ReadText(int length) {
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(std::min(length, kTextChars - 1)), L'\0');
    if (!ReadProcessMemory(process_, base_ + kTextOffset, text.data(),
                           text.size() * sizeof(wchar_t), nullptr))
        return {};
    return ToUtf8(text);
}

std::string RemoteListView::Text(int row, int column) {
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = kTextChars;
    // An address in the target process: the control writes there, and this process must not
    // dereference it.
    item.pszText = reinterpret_cast<wchar_t*>(base_ + kTextOffset);
    if (!Write(&item, sizeof item)) return {};
    const auto length = static_cast<int>(SendMessageW(
        list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(base_)));
    return ReadText(length);
}

std::string RemoteListView::Header(int column) {
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT;
    header.cchTextMax = kTextChars;
    header.pszText = reinterpret_cast<wchar_t*>(base_ + kTextOffset);
    if (!Write(&header, sizeof header) ||
        !SendMessageW(list_, LVM_GETCOLUMNW, static_cast<WPARAM>(column),
                      reinterpret_cast<LPARAM>(base_)))
        return {};
    // The column message gives no length: the text ends at its NUL.
    std::wstring text(static_cast<std::size_t>(kTextChars), L'\0');
    if (!ReadProcessMemory(process_, base_ + kTextOffset, text.data(),
                           (text.size() - 1) * sizeof(wchar_t), nullptr))
        return {};
    // The read stops one character short of the string, whose last character thus stays zero. The
    // search therefore finds a NUL even when the text fills the buffer.
    text.resize(text.find(L'\0'));
    return ToUtf8(text);
}

std::vector<std::string> RemoteListView::Column(int column) {
    std::vector<std::string> rows;
    // Asks for the count again before each row, so the loop follows a list that grows or shrinks
    // meanwhile.
    for (int row = 0; row < Count(); ++row) rows.push_back(Text(row, column));
    return rows;
}

// Adds the row to the selection; in a list that allows several, the others stay selected.
void RemoteListView::Select(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    if (Write(&item, sizeof item))
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(base_));
}

POINT RemoteListView::RowCentre(int row) {
    RECT r{};
    // The message takes the wanted part of the row from `left` and then overwrites the rectangle
    // with coordinates. These are relative to the list, as PostClick expects: left 20, right 120,
    // top 40 and bottom 56 give (70, 48).
    r.left = LVIR_LABEL;
    if (!Write(&r, sizeof r)) return POINT{0, 0};
    SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(base_));
    ReadProcessMemory(process_, base_, &r, sizeof r, nullptr);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Posted messages keep their order but are handled after this returns, so the caller has to wait
// for the effect. The real pointer does not move.
void PostClick(HWND window, POINT client) {
    const LPARAM at = MAKELPARAM(client.x, client.y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

namespace {

// Carries no position: the button acts wherever the pointer stands, so SetCursorPos has to come
// first.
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
        // Multiplies before dividing, since i / steps alone would be 0 until the last step. From
        // 100 to 250, step 3 gives 100 + 150 * 3 / 10 = 145, and step 10 lands exactly on the
        // target.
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

// Copies the window's area from the screen, so whatever covers the window is in the picture too.
bool SaveScreenshot(HWND window, std::string_view name) {
    // Beside the program folder under test, unless VORLANE_SHOTS names another.
    const char* shots = std::getenv("VORLANE_SHOTS");
    const char* dist = std::getenv("VORLANE_DIST");
    if (shots == nullptr && dist == nullptr) return false;
    std::string folder = shots != nullptr ? WinePath(shots) : WinePath(dist) + "\\..\\screenshots";
    // Makes just the last level of the path, so the parent must exist. A folder that is already
    // there does no harm.
    CreateDirectoryW(ToWide(folder).c_str(), nullptr);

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
    // A positive height stores the bottom row first, the order a BMP file uses, so the bits can be
    // written out unchanged.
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
        // GDI may hold drawing calls back in a batch; the flush completes the copy before the bits
        // are read directly.
        GdiFlush();
        SelectObject(memory, old);

        // BMP rows are padded to a multiple of 4 bytes: a width of 101 needs 303 bytes and takes
        // 304.
        const DWORD stride = static_cast<DWORD>((width * 3 + 3) & ~3);
        const DWORD imageSize = stride * static_cast<DWORD>(height);
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        info.bmiHeader.biSizeImage = imageSize;

        std::string path = folder + "\\" + std::string(name) + ".bmp";
        HANDLE out = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            // Stops at the first write that fails. The pixels belong to the bitmap, so they must
            // be written before it is deleted.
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
