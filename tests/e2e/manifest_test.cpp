// What the manifest changes in the running program: Common Controls 6 and per-monitor DPI
// awareness.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "about/about_box_window.h"
#include "e2e/driver.h"
#include "menu/menu_file.h"
#include "platform/win32/handles.h"

namespace vorlane::e2e {
namespace {

struct LoadedModule {
    HMODULE base = nullptr;
    std::string path;
};

// Every module of that name in the process, with the file it was loaded from.
std::vector<LoadedModule> ModulesNamed(HANDLE process, const char* name) {
    std::vector<HMODULE> modules(512);
    DWORD needed = 0;
    if (!EnumProcessModulesEx(process, modules.data(),
                              static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &needed,
                              LIST_MODULES_ALL)) {
        return {};
    }
    modules.resize(std::min<std::size_t>(modules.size(), needed / sizeof(HMODULE)));
    std::vector<LoadedModule> found;
    for (HMODULE module : modules) {
        wchar_t base[MAX_PATH] = {};
        wchar_t path[MAX_PATH] = {};
        if (GetModuleBaseNameW(process, module, base, MAX_PATH) == 0 ||
            lstrcmpiW(base, ToWide(name).c_str()) != 0 ||
            GetModuleFileNameExW(process, module, path, MAX_PATH) == 0) {
            continue;
        }
        found.push_back({module, ToUtf8(path)});
    }
    return found;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The loader binds the program to Common Controls 6, which Windows and Wine keep apart from the
// system folder's version 5, in the side-by-side store under the assembly's name and version,
// and the about box's push buttons are that version's. (Wine's copy there is the same file as
// the system folder's, with the same version resource: the folder it was loaded from and the
// controls' classes tell the versions apart.) And the program's windows are per-monitor DPI
// aware, which nothing in its code asks for: the manifest declares it.
TEST(Manifest, TheRunningProgramHasCommonControls6AndPerMonitorDpiAwareness) {
    App app;
    ASSERT_TRUE(app.started());
    const HWND menu = app.WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu, nullptr);

    const win32::UniqueHandle process(
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.pid()));
    ASSERT_TRUE(process) << GetLastError();
    const std::vector<LoadedModule> comctl32 = ModulesNamed(process.get(), "comctl32.dll");
    ASSERT_EQ(comctl32.size(), 1u) << "Common Controls loaded " << comctl32.size() << " times";
    const std::string path = Lower(comctl32.front().path);
    EXPECT_NE(path.find("\\winsxs\\"), std::string::npos) << path;
    EXPECT_NE(path.find("microsoft.windows.common-controls_6595b64144ccf1df_6."), std::string::npos)
        << path;

    using GetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using AwarenessFn = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const auto windowContext = reinterpret_cast<GetContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    const auto awareness = reinterpret_cast<AwarenessFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    ASSERT_NE(windowContext, nullptr);
    ASSERT_NE(awareness, nullptr);
    // Wine 8 treats every program as per-monitor aware, manifest or not; there this guards
    // against the program lowering its own awareness (manifest_win32_test checks what the
    // manifest declares).
    constexpr int kPerMonitorAware = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE
    EXPECT_EQ(awareness(windowContext(menu)), kPerMonitorAware);

    const HWND surface = FindChild(menu, "VorlaneMenuPlayer");
    ASSERT_NE(surface, nullptr);
    const std::optional<menu::Rect> about = menu::MenuButtonRect(
        ReadFileText(DistFolder() + "\\vorlane.swf"), "ID_FS_about", WindowDpi(menu));
    ASSERT_TRUE(about.has_value());
    PostClick(surface, {about->left + about->width / 2, about->top + about->height / 2});
    const HWND box = app.WaitForWindow(about::kAboutWindowClass, "About ");
    ASSERT_NE(box, nullptr) << "the about box did not open";
    const HWND ok = GetDlgItem(box, about::kIdAboutOk);
    ASSERT_NE(ok, nullptr);
    // Inside the manifest's activation context a "BUTTON" is the class that Common Controls 6
    // registers under its versioned name, such as "6.0.2600.2982!Button"; outside it, user32's
    // own "Button". Class names live in the window station's atom table, readable from here.
    wchar_t className[256] = {};
    GetClipboardFormatNameW(static_cast<UINT>(GetClassLongW(ok, GCW_ATOM)), className,
                            static_cast<int>(std::size(className)));
    const std::string versioned = ToUtf8(className);
    EXPECT_EQ(versioned.rfind("6.", 0), 0u) << versioned;
    EXPECT_EQ(Lower(versioned.substr(versioned.find('!') + 1)), "button") << versioned;
}

}  // namespace
}  // namespace vorlane::e2e
