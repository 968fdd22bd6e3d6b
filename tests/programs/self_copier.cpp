// Stands in for an uninstaller that copies itself to the temporary folder, starts the copy and
// ends at once, as many do:
//   self_copier.exe <milliseconds> [registry name]
// The copy sleeps, then (like a successful uninstall) deletes the program's Uninstall key when a
// registry name is given, and ends.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

int RunCopy(DWORD ms, const char* registryName) {
    Sleep(ms);
    if (registryName != nullptr) {
        std::string key = std::string(kUninstallKey) + registryName;
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    }
    return 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 2 && std::string(__argv[1]) == "--copy") {
        return RunCopy(static_cast<DWORD>(std::atoi(__argv[2])), __argc > 3 ? __argv[3] : nullptr);
    }
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string copy =
        std::string(temp) + "vorlane-copied-" + std::to_string(GetCurrentProcessId()) + ".exe";
    if (!CopyFileA(self, copy.c_str(), FALSE)) return 2;

    std::string line = "\"" + copy + "\" --copy " + (__argc > 1 ? __argv[1] : "0");
    if (__argc > 2) line += std::string(" ") + __argv[2];
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        return 3;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 0;
}
