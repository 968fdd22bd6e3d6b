// The processor time that waiting for an uninstaller costs, under Wine: a stand-in uninstaller
// that runs for 10 seconds, waited for as the uninstall list window does (the process port, the
// message pump, the window's 1-second clock ticking), beside the old way of waiting for
// reference: polling the exit code and the message queue without pause.
//
// Under Wine much of a wait's cost is not in the program: every poll of the exit code and of the
// message queue is a request that the Wine server answers. Both sides are counted: this process
// (GetProcessTimes, which Wine answers from the process's own Unix times) and the wineserver of
// its prefix, read from Linux's /proc through drive Z:.
//   bench_uninstall_wait_bench.exe [seconds]     (default: 10; the polling reference runs 3)
// VORLANE_PROGRAMS names the Unix folder of vorlane_sleeper.exe. VORLANE_WINESERVER_PID may name
// the wineserver's Unix process id. Without it: Wine's server opens the files its processes ask
// for, so Z:\proc\self is the very server that serves this process; should a Wine open files
// itself, the wineserver with the same WINEPREFIX is looked for in /proc instead.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/processes_win32.h"
#include "uninstall/uninstaller_run.h"

namespace {

constexpr double kGoalPercent = 2.0;
// Linux counts processor time in clock ticks of 1/100 s (USER_HZ) in /proc/<pid>/stat.
constexpr double kTicksPerSecond = 100.0;

// A file of Linux's /proc, read whole through drive Z:.
std::optional<std::string> ReadProcFile(const std::string& pid, const char* name) {
    const std::string path = "Z:\\proc\\" + pid + "\\" + name;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// User and system time of a Unix process, in seconds: fields 14 and 15 of its stat line, which
// follow the command name in parentheses (which may itself hold blanks and parentheses).
std::optional<double> UnixProcessorSeconds(const std::string& pid) {
    const std::optional<std::string> stat = ReadProcFile(pid, "stat");
    if (!stat)
        return std::nullopt;
    const std::size_t close = stat->rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat->substr(close + 1));
    std::string field;
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        if (number == 15) {
            system = std::strtoull(field.c_str(), nullptr, 10);
            return static_cast<double>(user + system) / kTicksPerSecond;
        }
    }
    return std::nullopt;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// NAME=value from a NUL-separated environment block; nothing when it has none.
std::optional<std::string> EnvironmentValue(const std::string& block, const std::string& name) {
    std::size_t at = 0;
    while (at < block.size()) {
        const std::size_t end = block.find('\0', at);
        const std::string entry = block.substr(at, end == std::string::npos ? end : end - at);
        if (entry.compare(0, name.size() + 1, name + "=") == 0) {
            std::string value = entry.substr(name.size() + 1);
            while (value.size() > 1 && value.back() == '/')
                value.pop_back();
            return value;
        }
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::nullopt;
}

bool IsWineserver(const std::string& pid) {
    const std::optional<std::string> comm = ReadProcFile(pid, "comm");
    return comm && Trimmed(*comm).rfind("wineserver", 0) == 0;
}

// The wineserver of this process's prefix, or the reason none could be told apart. Several
// servers may run on the machine (one per prefix); the right one shares this WINEPREFIX.
std::optional<std::string> FindWineserver(std::string& why) {
    if (const char* given = std::getenv("VORLANE_WINESERVER_PID")) {
        if (IsWineserver(given))
            return std::string(given);
        why = "VORLANE_WINESERVER_PID=" + std::string(given) + " is no running wineserver";
        return std::nullopt;
    }
    const std::optional<std::string> self = ReadProcFile("self", "stat");
    if (!self) {
        why = "Z:\\proc\\self\\stat cannot be read (not under Wine?)";
        return std::nullopt;
    }
    const std::string selfPid = self->substr(0, self->find(' '));
    if (IsWineserver(selfPid))
        return selfPid;

    std::optional<std::string> prefix;
    char value[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableA("WINEPREFIX", value, sizeof value);
    if (length > 0 && length < sizeof value)
        prefix = EnvironmentValue(std::string("WINEPREFIX=") + value, "WINEPREFIX");
    std::vector<std::string> matches;
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &found);
    if (find == INVALID_HANDLE_VALUE) {
        why = "Z:\\proc cannot be listed";
        return std::nullopt;
    }
    do {
        const std::string pid = found.cFileName;
        if (pid.find_first_not_of("0123456789") != std::string::npos || !IsWineserver(pid))
            continue;
        const std::optional<std::string> environment = ReadProcFile(pid, "environ");
        if (environment && EnvironmentValue(*environment, "WINEPREFIX") == prefix)
            matches.push_back(pid);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    if (matches.size() == 1)
        return matches.front();
    why = std::to_string(matches.size()) + " wineservers serve WINEPREFIX " +
          prefix.value_or("(unset)") + "; name one in VORLANE_WINESERVER_PID";
    return std::nullopt;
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
    double clientSeconds = 0;  // processor time of this process
    double serverSeconds = 0;  // processor time of the wineserver meanwhile
    int ticks = 0;
    bool ok = false;        // the wait ran and ended as it should
    bool measured = false;  // both processor times could be read
    double Percent() const {
        return seconds > 0 ? 100.0 * (clientSeconds + serverSeconds) / seconds : 0;
    }
};

std::optional<double> OwnProcessorSeconds() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return std::nullopt;
    auto value = [](const FILETIME& f) {
        return (static_cast<std::uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime;
    };
    return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

template <typename Wait>
Figures Measure(const std::string& server, Wait wait) {
    g_ticks = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 1000, Tick);
    const std::optional<double> clientBefore = OwnProcessorSeconds();
    const std::optional<double> serverBefore = UnixProcessorSeconds(server);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    Figures f;
    f.ok = wait();
    QueryPerformanceCounter(&end);
    const std::optional<double> clientAfter = OwnProcessorSeconds();
    const std::optional<double> serverAfter = UnixProcessorSeconds(server);
    KillTimer(nullptr, timer);
    f.seconds = static_cast<double>(end.QuadPart - start.QuadPart) /
                static_cast<double>(frequency.QuadPart);
    f.measured = clientBefore && serverBefore && clientAfter && serverAfter;
    if (f.measured) {
        f.clientSeconds = *clientAfter - *clientBefore;
        f.serverSeconds = *serverAfter - *serverBefore;
    }
    f.ticks = g_ticks;
    return f;
}

void Print(const char* name, const Figures& f) {
    std::printf(
        "  %-36s %6.2f s  program %6.3f s  wineserver %6.3f s  %6.2f%% of one core  "
        "clock ticks %d%s\n",
        name, f.seconds, f.clientSeconds, f.serverSeconds, f.Percent(), f.ticks,
        f.ok ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    std::string why;
    const std::optional<std::string> server = FindWineserver(why);
    if (!server) {
        std::printf("uninstall wait: no figure: %s (goal < %.0f%% of one core) MISSED\n",
                    why.c_str(), kGoalPercent);
        return 1;
    }
    vorlane::platform::ProcessesWin32 processes;

    const Figures ours = Measure(*server, [&] {
        const auto report = vorlane::uninstall::RunUninstaller(processes, Sleeper(seconds * 1000),
                                                               Pump, [] { return false; });
        return report.outcome == vorlane::uninstall::RunOutcome::Ended;
    });

    // The reference: the exit code polled, the queue emptied, again and again.
    const int pollSeconds = seconds < 3 ? seconds : 3;
    const Figures polling = Measure(*server, [&] {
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

    std::printf(
        "Waiting for a %d-second uninstaller; processor time of the program and of its "
        "wineserver (Unix pid %s)\n",
        seconds, server->c_str());
    Print("sleeping on the process and its job", ours);
    Print("polling without pause (reference)", polling);
    if (ours.Percent() > 0) {
        std::printf("  polling costs %.0f times the processor time per second\n",
                    polling.Percent() / ours.Percent());
    }
    if (!ours.measured || !polling.measured) {
        std::printf(
            "uninstall wait: no figure: the processor times could not be read "
            "(goal < %.0f%% of one core) MISSED\n",
            kGoalPercent);
        return 1;
    }
    if (!ours.ok) {
        std::printf(
            "uninstall wait: no figure: the wait did not end as the uninstaller "
            "did (goal < %.0f%% of one core) MISSED\n",
            kGoalPercent);
        return 1;
    }
    const bool met = ours.Percent() < kGoalPercent;
    std::printf("  the wait's processor use, program and wineserver: %.2f%% of one core\n",
                ours.Percent());
    std::printf("uninstall wait: %.2f%% (goal < %.0f%%) %s\n", ours.Percent(), kGoalPercent,
                met ? "ok" : "MISSED");
    return met ? 0 : 1;
}
