#include <windows.h>

#include <commctrl.h>

#include "shell/about_box_window.h"
#include "shell/main_menu_window.h"
#include "uninstall/uninstall_list_window.h"

namespace {

// Drawn at the system's real DPI rather than stretched by the system. Looked up at run time:
// the call does not exist before Windows Vista.
void BecomeDpiAware() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32 == nullptr)
        return;
    using SetProcessDpiAwareFn = BOOL(WINAPI*)();
    FARPROC address = GetProcAddress(user32, "SetProcessDPIAware");
    if (address == nullptr)
        return;
    auto setAware = reinterpret_cast<SetProcessDpiAwareFn>(reinterpret_cast<void*>(address));
    setAware();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    BecomeDpiAware();
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    // Skinned windows apply their controls' look through the uninstall list window's skin.
    vorlane::uninstall::InstallSkinFormProvider();
    vorlane::uninstall::SetAboutBoxOpener(vorlane::shell::ShowAboutBoxModeless);
    if (!vorlane::shell::CreateMainMenu(showCommand))
        return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}
