// Stands in for an uninstaller that runs a while: sleeper.exe <milliseconds> [exit code]
#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const DWORD ms = __argc > 1 ? static_cast<DWORD>(std::atoi(__argv[1])) : 0;
    const int code = __argc > 2 ? std::atoi(__argv[2]) : 0;
    Sleep(ms);
    return code;
}
