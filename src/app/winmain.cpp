#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "about/about_box_window.h"
#include "cli/cli_runner.h"
#include "journal/journaled_registry.h"
#include "language/language.h"
#include "menu/main_menu_window.h"
#include "platform/win32/browser_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/console_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/session_win32.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "ui/services.h"
#include "uninstall/uninstall_list_window.h"

namespace {

// COM for this thread (shell links, the URL-history object). S_FALSE ("already initialised")
// is a success too and needs its matching CoUninitialize just the same.
class ComScope {
public:
    ComScope() noexcept
        : initialised_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (initialised_)
            CoUninitialize();
    }

private:
    bool initialised_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    using namespace vorlane;
    ComScope com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);

    // The platform, once for the whole program, and the one language every window speaks.
    platform::RegistryWin32 registry;
    platform::FilesWin32 files;
    platform::IniWin32 ini;
    platform::ShellWin32 shell;
    platform::ProcessesWin32 processes;
    platform::SettingsWin32 settings;
    platform::ClockWin32 clock;
    platform::SessionWin32 session;
    platform::BrowserWin32 browser;
    platform::TextCodecWin32 codec;
    language::Language language{files, ini, clock, settings, &codec};
    // Every tool reaches the registry through the journal: what a run changes is backed up
    // first, and can be put back.
    journal::Journal journal{files, clock, journal::JournalFolder(shell)};
    journal::JournaledRegistry journaled{registry, journal};
    const ui::Services services{journaled, files,   ini,     shell, processes, settings,
                                clock,     session, browser, codec, language};

    // With arguments the program is a command: no window, its output on the console it was
    // started from (or in a file), and its exit code.
    const std::vector<std::string> arguments = platform::CommandLineArgumentsUtf8();
    if (!arguments.empty()) {
        platform::ConsoleWin32 console;
        return cli::RunCommandLine(arguments, cli::CliPorts{services, console});
    }

    // The stored pack, so that the menu and every window speak it from the first one on.
    language::LoadStartLanguage(language, files);
    // Skinned windows apply their controls' look through the uninstall list window's skin.
    uninstall::InstallSkinFormProvider(services);
    uninstall::SetAboutBoxOpener([&services] { about::ShowAboutBoxModeless(services); });
    about::FollowCaptionPass(services);
    if (!menu::CreateMainMenu(services, showCommand))
        return 1;
    MSG message{};
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // WM_QUIT carries the exit code; a failing GetMessageW is no clean end.
    return got == 0 ? static_cast<int>(message.wParam) : 1;
}
