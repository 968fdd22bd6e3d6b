// Stands in for an uninstaller that removes its program's Uninstall key, opens a page in a
// browser that stays open, and ends:
//   key_remover.exe <registry name> <milliseconds the "browser" stays>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

constexpr char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 2 && std::string(__argv[1]) == "--browser") {
        Sleep(static_cast<DWORD>(std::atoi(__argv[2])));
        return 0;
    }
    if (__argc < 3)
        return 2;
    const std::string key = std::string(kUninstallKey) + __argv[1];
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self + "\" --browser " + __argv[2];
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi)) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return 0;
}
