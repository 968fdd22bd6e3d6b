// The processor time that the program spends while it waits for an uninstaller, under Wine: a
// stand-in uninstaller that runs for 10 seconds, waited for as the uninstall list window does
// (the process port, the message pump, the window's 1-second clock ticking), beside the old
// way of waiting for reference: polling the exit code and the message queue without pause.
//   bench_uninstall_wait_bench.exe [seconds]     (default: 10; the polling reference runs 3)
// VORLANE_PROGRAMS names the Unix folder of vorlane_sleeper.exe.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win32/processes_win32.h"
#include "uninstall/uninstaller_run.h"

namespace {

std::uint64_t ProcessorTime100ns() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& f) {
        return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return value(kernel) + value(user);
}

std::string Sleeper(int ms) {
    const char* folder = std::getenv("VORLANE_PROGRAMS");
    std::string path = std::string("Z:") + (folder ? folder : ".") + "/vorlane_sleeper.exe";
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return "\"" + path + "\" " + std::to_string(ms);
}

int g_ticks = 0;
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_ticks;
}

bool Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        DispatchMessageA(&msg);
    }
    return true;
}

struct Figures {
    double seconds = 0;
    double processorSeconds = 0;
    int ticks = 0;
    bool ok = false;
    double Percent() const { return seconds > 0 ? 100.0 * processorSeconds / seconds : 0; }
};

template <typename Wait>
Figures Measure(Wait wait) {
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1000, Tick);
    const std::uint64_t cpu = ProcessorTime100ns();
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Figures f;
    f.ok = wait();
    QueryPerformanceCounter(&end);
    f.processorSeconds = static_cast<double>(ProcessorTime100ns() - cpu) / 1e7;
    f.seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart);
    KillTimer(nullptr, timer);
    f.ticks = g_ticks;
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf("  %-44s %6.2f s  processor %6.3f s  %6.2f%% of one core  clock ticks %d%s\n", name,
                f.seconds, f.processorSeconds, f.Percent(), f.ticks, f.ok ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    vorlane::platform::ProcessesWin32 processes;

    const Figures ours = Measure([&] {
        const auto report = vorlane::uninstall::RunUninstaller(processes, Sleeper(seconds * 1000),
                                                               Pump, [] { return false; });
        return report.outcome == vorlane::uninstall::RunOutcome::Ended;
    });

    // The reference: the exit code polled, the queue emptied, again and again.
    const int pollSeconds = seconds < 3 ? seconds : 3;
    const Figures polling = Measure([&] {
        std::string line = Sleeper(pollSeconds * 1000);
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                            &pi)) {
            return false;
        }
        DWORD code = STILL_ACTIVE;
        while (GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE)
            Pump();
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return true;
    });

    std::printf("Waiting for a %d-second uninstaller (goal: under 2%% of one core)\n", seconds);
    Print("sleeping on the process and its job", ours);
    Print("polling without pause (reference)", polling);
    if (ours.Percent() > 0) {
        std::printf("  polling costs %.0f times the processor time per second\n",
                    polling.Percent() / ours.Percent());
    }
    return ours.ok && ours.Percent() < 2.0 ? 0 : 1;
}
