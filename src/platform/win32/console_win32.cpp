#include "platform/win32/console_win32.h"

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/win32/text_codec_win32.h"

namespace vorlane::platform {

namespace {

// Set by the console's control handler, which runs on a thread of its own.
std::atomic<bool> stopRequested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        stopRequested = true;
        return TRUE;
    }
    return FALSE;  // closing the console, logging off: the default, which ends the process
}

bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

bool WriteBytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// Older consoles refuse a single write of more than about 64 KB: pieces of 8192 UTF-16 units,
// never splitting a surrogate pair.
bool WriteWide(HANDLE handle, std::wstring_view text) {
    constexpr std::size_t kPiece = 8192;
    while (!text.empty()) {
        std::size_t count = std::min(text.size(), kPiece);
        if (count < text.size() && count > 1 && text[count - 1] >= 0xD800 &&
            text[count - 1] <= 0xDBFF) {
            --count;
        }
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), static_cast<DWORD>(count), &written, nullptr) ||
            written == 0) {
            return false;
        }
        text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
    return true;
}

}  // namespace

ConsoleWin32::ConsoleWin32() noexcept {
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    bool wantsConsole = false;
    const auto choose = [&](DWORD which, Target& target) {
        const HANDLE handle = GetStdHandle(which);
        if (!Usable(handle)) {
            wantsConsole = true;
            return;
        }
        const DWORD type = GetFileType(handle);
        if (type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) {
            target = Target{handle, false};
        } else if (type == FILE_TYPE_CHAR) {
            target = Target{handle, IsConsole(handle)};
        } else {
            wantsConsole = true;
        }
    };
    choose(STD_OUTPUT_HANDLE, out_);
    choose(STD_ERROR_HANDLE, err_);
    if (!wantsConsole || !AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;
    }
    consoleOut_.reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
    if (!consoleOut_) {
        return;
    }
    const Target attached{consoleOut_.get(), IsConsole(consoleOut_.get())};
    if (out_.handle == nullptr) {
        out_ = attached;
    }
    if (err_.handle == nullptr) {
        err_ = attached;
    }
}

bool ConsoleWin32::WriteTo(const Target& target, std::string_view utf8) {
    if (target.handle == nullptr) {
        return true;  // nowhere to write: started without a console
    }
    if (!target.console) {
        return WriteBytes(target.handle, utf8);
    }
    // A byte-order mark marks a file's encoding; on a console it would show as a character.
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8.remove_prefix(3);
    }
    const std::optional<std::wstring> wide = Utf8ToWide(utf8);
    return wide && WriteWide(target.handle, *wide);
}

bool ConsoleWin32::Write(std::string_view utf8) {
    return WriteTo(out_, utf8);
}

void ConsoleWin32::WriteError(std::string_view utf8) {
    WriteTo(err_, utf8);
}

bool ConsoleWin32::StopRequested() {
    return stopRequested;
}

namespace {

// Whether anything but blanks follows the program's name, read by the rule that
// CommandLineToArgvW applies to that name: up to the closing quote when it opens with one,
// else up to the first blank. A start without arguments so never loads shell32.
bool HasArguments(const wchar_t* commandLine) noexcept {
    const wchar_t* at = commandLine;
    if (*at == L'"') {
        ++at;
        while (*at != L'\0' && *at != L'"') {
            ++at;
        }
        if (*at == L'"') {
            ++at;
        }
    } else {
        while (*at != L'\0' && *at != L' ' && *at != L'\t') {
            ++at;
        }
    }
    while (*at == L' ' || *at == L'\t') {
        ++at;
    }
    return *at != L'\0';
}

}  // namespace

std::vector<std::string> CommandLineArgumentsUtf8() {
    std::vector<std::string> args;
    if (!HasArguments(GetCommandLineW())) {
        return args;
    }
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr) {
        return args;
    }
    for (int i = 1; i < count; ++i) {
        args.push_back(WideToUtf8(argv[i]));
    }
    LocalFree(argv);
    return args;
}

}  // namespace vorlane::platform
