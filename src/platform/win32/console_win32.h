// Standard output and error of a program built as a GUI program, which Windows starts without a
// console of its own:
//  - a handle that was redirected (a file or a pipe: "vorlane.exe ... > list.txt" in cmd.exe,
//    a script reading its output) gets the UTF-8 bytes as they are;
//  - otherwise, when the program that started this one has a console (cmd.exe, PowerShell),
//    the program attaches to it and writes there as UTF-16 (WriteConsoleW), so every character
//    shows whatever the console's code page;
//  - a character device that is no console (Wine started from a Unix terminal) gets the bytes;
//  - started from Explorer or a shortcut there is neither, and the text is dropped.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/win32/handles.h"

namespace vorlane::platform {

class ConsoleWin32 : public Console {
public:
    ConsoleWin32() noexcept;
    bool Write(std::string_view utf8) override;
    void WriteError(std::string_view utf8) override;
    // Ctrl+C and Ctrl+Break no longer end the process at once: a clean stops at its next step
    // and its log is still written.
    bool StopRequested() override;

private:
    struct Target {
        HANDLE handle = nullptr;  // nullptr: nowhere to write
        bool console = false;     // WriteConsoleW, else WriteFile
    };
    static bool WriteTo(const Target& target, std::string_view utf8);

    Target out_;
    Target err_;
    win32::UniqueFile consoleOut_;  // CONOUT$ of the parent's console, once attached
};

// The program's arguments after its own name, as UTF-8 (GetCommandLineW, CommandLineToArgvW).
std::vector<std::string> CommandLineArgumentsUtf8();

}  // namespace vorlane::platform
