// Start-up time of the main menu beside the least Win32 program that shows a window of the same
// size (bench_reference_window.exe), measured in the same run, taking turns, medians of 15
// starts after one warm-up start of each.
//
// The time runs from just before CreateProcess to the moment the window carries the property
// "Vorlane.FirstPaint": both programs set it right after their first WM_PAINT has drawn the
// whole window and handed it to the screen (EndPaint, GdiFlush). The menu's first picture is
// complete: every button, caption and hint is drawn from the first frame on; only the light
// plays afterwards. The bench polls every millisecond, the same for both.
//
// VORLANE_DIST names the Unix folder of vorlane.exe; the reference program sits beside this one.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "menu/menu_file.h"
#include "platform/win32/dpi.h"

namespace {

constexpr int kRuns = 15;
constexpr double kGoal = 1.3;

std::string WinePath(const char* unixPath) {
    std::string path = std::string("Z:") + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string OwnFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

struct Search {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindPainted(HWND window, LPARAM lParam) {
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && GetPropA(window, "Vorlane.FirstPaint") != nullptr) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Milliseconds from CreateProcess to the first complete paint; negative on failure.
double TimeToFirstPaint(const std::string& exe, const std::string& arguments,
                        const std::string& folder) {
    std::string commandLine = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &si, &pi)) {
        return -1;
    }
    CloseHandle(pi.hThread);
    double elapsed = -1;
    for (;;) {
        Search search{pi.dwProcessId, nullptr};
        EnumWindows(FindPainted, reinterpret_cast<LPARAM>(&search));
        QueryPerformanceCounter(&now);
        const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                          static_cast<double>(frequency.QuadPart);
        if (search.found != nullptr) {
            elapsed = ms;
            break;
        }
        if (ms > 30000 || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
            break;
        Sleep(1);
    }
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    Sleep(300);  // let the server and the display forget the window
    return elapsed;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const char* dist = std::getenv("VORLANE_DIST");
    if (dist == nullptr) {
        std::printf("VORLANE_DIST is not set\n");
        return 2;
    }
    const std::string folder = WinePath(dist);
    const std::string menu = folder + "\\vorlane.exe";
    const std::string reference = OwnFolder() + "\\bench_reference_window.exe";
    const int dpi = vorlane::win32::WindowDpi(nullptr);
    const std::string size =
        std::to_string(vorlane::platform::ScaleToDpi(vorlane::menu::kMenuWidth, dpi)) + " " +
        std::to_string(vorlane::platform::ScaleToDpi(vorlane::menu::kMenuHeight, dpi));

    std::vector<double> menuTimes;
    std::vector<double> referenceTimes;
    for (int run = 0; run <= kRuns; ++run) {
        // Turn about, so neither program always follows the other.
        double r = 0;
        double m = 0;
        if (run % 2 == 0) {
            r = TimeToFirstPaint(reference, size, folder);
            m = TimeToFirstPaint(menu, "", folder);
        } else {
            m = TimeToFirstPaint(menu, "", folder);
            r = TimeToFirstPaint(reference, size, folder);
        }
        if (r < 0 || m < 0) {
            std::printf(
                "run %d: a program did not show its first paint (reference %.0f, menu "
                "%.0f)\n",
                run, r, m);
            return 2;
        }
        if (run == 0)
            continue;  // warm-up: the first start of each loads its files from disk
        referenceTimes.push_back(r);
        menuTimes.push_back(m);
    }
    const double menuMs = Median(menuTimes);
    const double referenceMs = Median(referenceTimes);
    const double ratio = menuMs / referenceMs;
    std::printf("Start-up to the first complete paint under Wine, %d dpi (medians of %d starts)\n",
                dpi, kRuns);
    std::printf("  minimal window program: %7.1f ms\n", referenceMs);
    std::printf("  main menu:              %7.1f ms\n", menuMs);
    const bool ok = ratio <= kGoal;
    std::printf("  the main menu to the minimal window program: %.2fx\n", ratio);
    std::printf("startup time: %.2fx (goal <= %.1fx) %s\n", ratio, kGoal, ok ? "ok" : "MISSED");
    return ok ? 0 : 1;
}
