// Shows what command line a started program really received: writes it, as the UTF-16 that
// GetCommandLineW gives, to the file named by the environment variable VORLANE_COMMAND_LINE_FILE.
//   command_line_writer.exe [anything]
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"VORLANE_COMMAND_LINE_FILE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return 2;
    }
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    const wchar_t* line = GetCommandLineW();
    const DWORD bytes = static_cast<DWORD>(lstrlenW(line)) * sizeof(wchar_t);
    DWORD written = 0;
    const BOOL ok = WriteFile(file, line, bytes, &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes ? 0 : 4;
}
