// The catalogue scan under Wine, beside two references: `reg query <Uninstall key> /s` of each
// place the catalogue reads (what a user would otherwise run) and a bare loop of the same
// registry calls (the floor: what the scan costs without building a single text). The programs
// are spread as on a 64-bit machine: half in the machine's 64-bit view, a quarter in its 32-bit
// view, a quarter installed for the current user. Seeds the running prefix with each count of
// programs, prints the medians and their ratios, and removes its entries again. The goal holds
// at every count: the scan at most 1.15 of the floor, the same calls and nothing else. The ratio
// to `reg query` is printed without a goal: three process starts and a text dump flatter any
// scan. A reference that cannot be measured (reg.exe missing or failing) is a failure, not a
// figure.
//   bench_catalogue_bench.exe [count...]      (default: 1000 5000)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/registry_win32.h"
#include "uninstall/catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;
using vorlane::uninstall::kUninstallKeyPath;

constexpr int kScanRuns = 5;
constexpr int kRegQueryRuns = 3;
constexpr double kGoalOfFloor = 1.15;

// What a list window keeps: every row.
class RowList final : public vorlane::uninstall::UninstallList {
public:
    void Clear() override { rows.clear(); }
    void Add(const vorlane::uninstall::UninstallRow& row) override { rows.push_back(row); }
    std::size_t Count() const override { return rows.size(); }
    std::vector<vorlane::uninstall::UninstallRow> rows;
};

// Where the programs live, in the catalogue's order, and how reg.exe names each.
struct Place {
    HKEY root;
    REGSAM view;
    const char* regRoot;
    const char* regView;
};
const Place kPlaces[] = {
    {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, "HKLM", " /reg:64"},
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "HKLM", " /reg:32"},
    {HKEY_CURRENT_USER, 0, "HKCU", ""},
};
// Program i's place: two of every four in the 64-bit view.
const Place& PlaceOf(int i) {
    return kPlaces[i % 4 == 3 ? 2 : i % 4 == 2 ? 1 : 0];
}

std::string SubkeyName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "{B3NC4%03d-%04d-4000-8000-%012d}", i % 1000, i % 10000, i);
    return name;
}

bool SetText(HKEY key, const char* name, const std::string& text) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// The Uninstall key of each place, open for writing.
struct UninstallKeys {
    HKEY keys[3] = {};
    bool Open() {
        for (std::size_t p = 0; p < 3; ++p) {
            if (RegCreateKeyExA(kPlaces[p].root, std::string(kUninstallKeyPath).c_str(), 0,
                                nullptr, 0, KEY_ALL_ACCESS | kPlaces[p].view, nullptr, &keys[p],
                                nullptr) != ERROR_SUCCESS) {
                return false;
            }
        }
        return true;
    }
    HKEY Of(int i) const { return keys[&PlaceOf(i) - kPlaces]; }
    ~UninstallKeys() {
        for (HKEY key : keys) {
            if (key)
                RegCloseKey(key);
        }
    }
};

// Programs first..last-1, each with the seven values a real installer writes.
bool Seed(const UninstallKeys& uninstall, int first, int last) {
    for (int i = first; i < last; ++i) {
        HKEY key = nullptr;
        if (RegCreateKeyExA(uninstall.Of(i), SubkeyName(i).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const std::string n = std::to_string(i);
        const bool ok = SetText(key, "DisplayName", "Bench Program " + n) &&
                        SetText(key, "UninstallString",
                                "\"C:\\Program Files\\Bench " + n + "\\unins000.exe\"") &&
                        SetText(key, "Publisher", "Bench Publisher") &&
                        SetText(key, "DisplayVersion", "1.0." + n) &&
                        SetText(key, "HelpLink", "http://bench.example/help/" + n) &&
                        SetText(key, "URLInfoAbout", "http://bench.example/" + n) &&
                        SetText(key, "Contact", "support@bench.example");
        RegCloseKey(key);
        if (!ok) {
            return false;
        }
    }
    return true;
}

void Unseed(const UninstallKeys& uninstall, int count) {
    for (int i = 0; i < count; ++i) {
        RegDeleteKeyA(uninstall.Of(i), SubkeyName(i).c_str());
    }
}

// The same registry calls as the scan, and nothing else, for each place: names into a list, then
// per subkey one open, one read of each value into a fixed buffer (the seven shown and the two
// that hide an entry), one close. With `probe`, each value is read the older way instead: a size
// probe, then a read (twice the calls).
std::size_t FloorOf(const Place& place, bool probe) {
    static const char* const kValues[] = {"DisplayName",    "UninstallString", "Publisher",
                                          "DisplayVersion", "HelpLink",        "URLInfoAbout",
                                          "Contact",        "SystemComponent", "ParentKeyName"};
    const std::string path(kUninstallKeyPath);
    std::vector<std::string> names;
    HKEY uninstall = nullptr;
    if (RegOpenKeyExA(place.root, path.c_str(), 0, KEY_READ | place.view, &uninstall) !=
        ERROR_SUCCESS) {
        return 0;
    }
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD length = sizeof name;
        if (RegEnumKeyExA(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, length);
    }
    RegCloseKey(uninstall);

    std::size_t read = 0;
    RegOpenKeyExA(place.root, path.c_str(), 0, KEY_READ | place.view, &uninstall);
    for (const std::string& name : names) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(uninstall, name.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            continue;
        }
        for (const char* value : kValues) {
            BYTE data[1024];
            DWORD type = 0;
            DWORD length = sizeof data;
            if (probe &&
                RegQueryValueExA(key, value, nullptr, &type, nullptr, &length) != ERROR_SUCCESS) {
                continue;
            }
            if (RegQueryValueExA(key, value, nullptr, &type, data, &length) == ERROR_SUCCESS) {
                read += length;
            }
        }
        RegCloseKey(key);
    }
    RegCloseKey(uninstall);
    return read;
}

std::size_t Floor(bool probe) {
    std::size_t read = 0;
    for (const Place& place : kPlaces) {
        read += FloorOf(place, probe);
    }
    return read;
}

// reg.exe of the prefix on one place, its output thrown away; the time from start to its end, or
// nothing (with the reason in `why`) when it did not start or did not succeed.
std::optional<double> RegQueryOneMs(const Place& place, std::string& why) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    std::string path(kUninstallKeyPath);
    path.pop_back();  // reg.exe wants no closing backslash
    std::string command =
        std::string("reg.exe query \"") + place.regRoot + "\\" + path + "\" /s" + place.regView;
    PROCESS_INFORMATION process{};
    const auto start = Clock::now();
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        why = "reg.exe did not start (error " + std::to_string(GetLastError()) + ")";
        if (nul != INVALID_HANDLE_VALUE)
            CloseHandle(nul);
        return std::nullopt;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    const auto end = Clock::now();
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (code != 0) {
        why = "reg query failed (exit code " + std::to_string(code) + ")";
        return std::nullopt;
    }
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// All three places, one after the other, as a user would have to query them.
std::optional<double> RegQueryMs(std::string& why) {
    double total = 0;
    for (const Place& place : kPlaces) {
        const std::optional<double> ms = RegQueryOneMs(place, why);
        if (!ms)
            return std::nullopt;
        total += *ms;
    }
    return total;
}

double CpuMs() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& time) {
        ULARGE_INTEGER ticks;
        ticks.LowPart = time.dwLowDateTime;
        ticks.HighPart = time.dwHighDateTime;
        return static_cast<double>(ticks.QuadPart) / 1e4;
    };
    return ms(kernel) + ms(user);
}

// Wall time, and this process's own processor time: on a busy machine the wall time of the
// server round trips swings, while the time our code spends between them stays put.
struct Timing {
    double wall;
    double cpu;
};

template <typename F>
Timing Time(F&& work) {
    const double cpu = CpuMs();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), CpuMs() - cpu};
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double Median(const std::vector<Timing>& timings, double Timing::*field) {
    std::vector<double> times;
    for (const Timing& timing : timings) {
        times.push_back(timing.*field);
    }
    return Median(times);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        counts.push_back(std::atoi(argv[i]));
    }
    if (counts.empty()) {
        counts = {1000, 5000};
    }
    std::sort(counts.begin(), counts.end());

    char goals[48];
    std::snprintf(goals, sizeof goals, "goal %.2f", kGoalOfFloor);
    UninstallKeys uninstall;
    if (!uninstall.Open()) {
        std::printf("catalogue scan: no figure: cannot open the Uninstall keys (%s) MISSED\n",
                    goals);
        return 1;
    }

    std::printf("%8s %10s %10s %12s %14s %12s %12s %9s %9s\n", "programs", "catalogue", "floor",
                "probe+read", "reg query /s", "cat/reg", "cat/floor", "cat cpu", "floor cpu");
    std::printf("%8s %10s %10s %12s %14s %12s %12s %9s %9s\n", "", "ms", "ms", "ms", "ms",
                "no goal", "goal <=1.15", "ms", "ms");
    int seeded = 0;
    std::string failure;  // why there is no figure
    double worstOfReg = 0;
    double worstOfFloor = 0;
    for (const int count : counts) {
        if (!Seed(uninstall, seeded, count)) {
            failure = "seeding " + std::to_string(count) + " programs failed";
            break;
        }
        seeded = count;

        RowList list;
        vorlane::uninstall::Catalogue catalogue(vorlane::platform::SystemRegistry(), list);
        catalogue.ShowUninstallList();  // warm-up
        if (list.Count() != static_cast<std::size_t>(count)) {
            failure = "the scan listed " + std::to_string(list.Count()) + " of " +
                      std::to_string(count) + " programs";
            break;
        }

        std::vector<Timing> scan;
        std::vector<Timing> bare;
        std::vector<Timing> probed;
        std::vector<double> reg;
        for (int run = 0; run < kScanRuns && failure.empty(); ++run) {
            if (run < kRegQueryRuns) {
                const std::optional<double> ms = RegQueryMs(failure);
                if (!ms)
                    break;
                reg.push_back(*ms);
                // Let the server finish with the ended process before the next timing.
                Sleep(500);
            }
            // A different one goes first each run, so none always pays for what came before.
            for (int turn = 0; turn < 3; ++turn) {
                switch ((run + turn) % 3) {
                    case 0:
                        scan.push_back(Time([&] { catalogue.ShowUninstallList(); }));
                        break;
                    case 1:
                        bare.push_back(Time([] { Floor(false); }));
                        break;
                    default:
                        probed.push_back(Time([] { Floor(true); }));
                        break;
                }
            }
        }
        if (!failure.empty())
            break;
        const double s = Median(scan, &Timing::wall);
        const double f = Median(bare, &Timing::wall);
        const double p = Median(probed, &Timing::wall);
        const double r = Median(reg);
        const double sCpu = Median(scan, &Timing::cpu);
        const double fCpu = Median(bare, &Timing::cpu);
        if (r <= 0 || f <= 0) {
            failure = "a reference took no measurable time";
            break;
        }
        std::printf("%8d %10.0f %10.0f %12.0f %14.0f %12.2f %12.2f %9.0f %9.0f\n", count, s, f, p,
                    r, s / r, s / f, sCpu, fCpu);
        std::fflush(stdout);
        worstOfReg = std::max(worstOfReg, s / r);
        worstOfFloor = std::max(worstOfFloor, s / f);
    }
    Unseed(uninstall, seeded);

    if (!failure.empty()) {
        std::printf("catalogue scan: no figure: %s (%s) MISSED\n", failure.c_str(), goals);
        return 1;
    }
    const bool met = worstOfFloor <= kGoalOfFloor;
    std::printf("catalogue scan to reg query /s: worst %.2f (no goal: a reference that flatters)\n",
                worstOfReg);
    std::printf("catalogue scan: %.2f (%s) %s\n", worstOfFloor, goals, met ? "ok" : "MISSED");
    return met ? 0 : 1;
}
