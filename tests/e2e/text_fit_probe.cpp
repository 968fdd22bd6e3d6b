// Opens every window of the program inside this process, once with the design texts and once
// per shipped language pack, and measures the text of each label and button with the control's
// own font. Prints one line per text that does not fit its control and exits with their count
// (100 and up: the probe itself could not run). The text-fit test starts it at each DPI, from
// a copy of the program folder, so the windows find their skin and language packs beside it.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "about/about_box.h"
#include "about/about_box_window.h"
#include "cleaners/cleaner_window.h"
#include "platform/win32/browser_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/session_win32.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "platform/win32/wide.h"
#include "platform/win32/window_support.h"
#include "startup/startup_manager_window.h"
#include "ui/services.h"
#include "uninstall/uninstall_list_window.h"

namespace {

using namespace vorlane;

// SeedSample writes this key under HKEY_LOCAL_MACHINE, where writing normally takes administrator
// rights, and main deletes it again after the last situation.
constexpr wchar_t kSampleKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VorlaneTextFitSample";
constexpr char kSampleName[] = "Text Fit Sample Program";

// Collects more than texts that are too large: a window or dialog that did not open and a sample
// missing from the list also add a line, so each of them raises the exit code too.
std::vector<std::string> g_misfits;
// Counted once per situation, so the same window adds one for the design texts and one for each
// language pack.
int g_windowsMeasured = 0;
int g_textsMeasured = 0;
std::string g_situation;  // "<dpi> dpi, <language>"

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return platform::Narrow(name);
}

// The buffer has room for the terminator that GetWindowTextW writes, and the resize takes it off
// again so that it does not end up in the converted text.
std::string TextOf(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return platform::Narrow(text);
}

// How the control lays its text out: the DrawText flags that match its style, and the room
// its frame and glyphs leave for the text.
struct Layout {
    // Stays false for a control whose style does not tell how its text is drawn; MeasureControl
    // then skips the control instead of guessing.
    bool measured = false;
    UINT format = 0;
    // Both sides together, in pixels at the DPI passed to LayoutOf.
    int horizontalPadding = 0;
};

// Classes other than the three handled here, such as edit boxes and lists, come back unmeasured.
// The format has to follow the control's real drawing: a wrapping label measured as a single line
// would be reported although it fits on two.
Layout LayoutOf(HWND control, const std::string& className, int dpi) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    Layout layout;
    if (className == "Static") {
        // The type bits hold one number, not independent flags, so the kind has to be masked out
        // and compared as a whole.
        const DWORD kind = style & SS_TYPEMASK;
        if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_SIMPLE &&
            kind != SS_LEFTNOWORDWRAP)
            return layout;  // icons, bitmaps, frames
        layout.measured = true;
        const bool wraps = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
        const bool ellipsis = (style & SS_ELLIPSISMASK) != 0;
        // Left, centered and right labels wrap, but an ellipsis style keeps the text on one line.
        // Such a text is measured at its full width, so one that would be cut short with dots
        // counts as a misfit.
        layout.format = (wraps && !ellipsis) ? DT_WORDBREAK : DT_SINGLELINE;
        // Without this style an ampersand marks the access key and takes no width of its own; with
        // it the ampersand is drawn and must be measured.
        if (style & SS_NOPREFIX)
            layout.format |= DT_NOPREFIX;
        return layout;
    }
    if (className == "Button") {
        const DWORD kind = style & BS_TYPEMASK;
        // An owner-drawn button is painted by its parent, so its style says nothing about the room
        // its text gets.
        if (kind == BS_GROUPBOX || kind == BS_OWNERDRAW)
            return layout;
        layout.measured = true;
        layout.format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
        // At 120 dpi a push button gives up 10 pixels and any other kind gets the check box
        // allowance of 24 (19 * 120 / 96 = 23.75, rounded by MulDiv).
        const bool pushButton = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
        // A push button's edge and focus rectangle; a check box's or radio button's box and gap.
        layout.horizontalPadding = pushButton ? MulDiv(8, dpi, 96) : MulDiv(13 + 6, dpi, 96);
        return layout;
    }
    if (className == "VorlaneSkinLabel") {
        layout.measured = true;
        layout.format = DT_WORDBREAK;
        return layout;
    }
    return layout;
}

// A null window gives the DC of the whole screen, which is how main asks for the DPI it puts into
// the report.
int DpiOf(HWND window) {
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ReleaseDC(window, dc);
    return dpi;
}

// IsWindowVisible also looks at the parents, so nothing inside a hidden window or page is
// measured.
void MeasureControl(HWND control, const std::string& windowName) {
    if (!IsWindowVisible(control))
        return;
    const std::string className = ClassOf(control);
    const std::string text = TextOf(control);
    if (text.empty())
        return;
    const int dpi = DpiOf(control);
    const Layout layout = LayoutOf(control, className, dpi);
    if (!layout.measured)
        return;

    RECT client{};
    GetClientRect(control, &client);
    const int roomWidth = client.right - client.left - layout.horizontalPadding;
    const int roomHeight = client.bottom - client.top;

    HDC dc = GetDC(control);
    // A control that was never given a font answers null and draws with the system font, so that
    // font is measured instead.
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    // DT_CALCRECT draws nothing and resizes this rectangle. Wrapped text keeps the given width and
    // grows downwards, getting wider only when a single word is too long; single-line text grows
    // to the right. The width is at least 1 so that the rectangle stays valid when the padding
    // uses up the whole control.
    RECT need{0, 0, roomWidth > 0 ? roomWidth : 1, 0};
    win32::DrawUtf8(dc, text, &need,
              layout.format | DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(control, dc);

    ++g_textsMeasured;
    const int needWidth = need.right - need.left;
    const int needHeight = need.bottom - need.top;
    // An exact fit passes. A wrapping label with room for 100x16 whose text breaks into two lines
    // of 16 needs a height of 32 and is reported.
    if (needWidth <= roomWidth && needHeight <= roomHeight)
        return;
    // A longer line is cut at 1023 bytes and still terminated, so a very long text shortens the
    // report but cannot overrun the buffer.
    char line[1024];
    std::snprintf(line, sizeof line,
                  "%s [%s]: %s %d \"%s\" needs %dx%d pixels, has %dx%d", windowName.c_str(),
                  g_situation.c_str(), className.c_str(), GetDlgCtrlID(control), text.c_str(),
                  needWidth, needHeight, roomWidth, roomHeight);
    g_misfits.emplace_back(line);
}

void MeasureWindow(HWND window, const std::string& windowName) {
    if (window == nullptr) {
        g_misfits.push_back(windowName + " [" + g_situation + "]: the window did not open");
        return;
    }
    ++g_windowsMeasured;
    struct Context {
        const std::string* name;
    } context{&windowName};
    // The enumeration also reaches children of children, so controls inside nested panels are
    // measured. It finishes before it returns, which lets the context live on the stack.
    EnumChildWindows(
        window,
        [](HWND child, LPARAM param) -> BOOL {
            MeasureControl(child, *reinterpret_cast<Context*>(param)->name);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));
}

// A modal dialog is measured from inside its own message loop: a timer looks for it, measures
// it and closes it, and the command that opened it then returns.
struct ModalProbe {
    const wchar_t* windowClass = nullptr;
    const char* name = nullptr;
    bool seen = false;
};
// Global because a timer callback has no parameter for the caller's data; MeasureModal refills it
// before each dialog.
ModalProbe g_modal;

void CALLBACK MeasureOpenDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(g_modal.windowClass, nullptr);
    if (dialog == nullptr || !IsWindowVisible(dialog))
        return;
    // The timer stops before the measuring starts, so a dialog is measured and closed only once.
    // Until the dialog is visible the callback just returns and the next tick looks again.
    KillTimer(nullptr, timer);
    g_modal.seen = true;
    MeasureWindow(dialog, g_modal.name);
    // Posted, not sent, so that this callback returns to the dialog's message loop before the
    // dialog starts to close.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
}

void MeasureModal(HWND list, int commandId, const wchar_t* windowClass, const char* name) {
    g_modal = ModalProbe{windowClass, name, false};
    // With no window the timer gets a new id from the system, and that id is the one KillTimer
    // needs. The ticks arrive through whichever message loop runs on this thread, here the
    // dialog's own.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, MeasureOpenDialog);
    // Looks to the list window like a click on its button. The call returns only after the command
    // has been handled, which for a modal dialog means after it was closed.
    SendMessageW(list, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(list, commandId)));
    // The command came back without a dialog, so the timer is still running; left alone, it would
    // fire during a later Pump.
    if (!g_modal.seen) {
        KillTimer(nullptr, timer);
        g_misfits.push_back(std::string(name) + " [" + g_situation + "]: the dialog did not open");
    }
}

// Finds the seeded program by the text in its first column and selects it, so that the uninstall
// and details commands have a row to work on.
bool SelectSample(HWND listWindow) {
    HWND list = GetDlgItem(listWindow, uninstall::kIdList);
    const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        wchar_t text[256] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = static_cast<int>(std::size(text));
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
        if (platform::Narrow(text) != kSampleName)
            continue;
        LVITEMW state{};
        // Only the bits named in the mask are changed; the row's other state bits stay as they
        // are.
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&state));
        return true;
    }
    return false;
}

// Handles what is already queued and returns without waiting for more. A WM_QUIT is taken out like
// any other message, so closing a window cannot end the probe early.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A program whose details are as long as real ones get: the captions beside them must fit
// whatever the values are.
void SeedSample() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSampleKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"DisplayName", platform::Widen(kSampleName)},
        {L"DisplayVersion", L"12.345.6789.0"},
        {L"Publisher", L"Sample Publisher Incorporated"},
        {L"UninstallString", L"C:\\Program Files\\Sample\\uninstall.exe /quiet"},
        {L"HelpLink", L"http://www.example.com/help"},
        {L"URLInfoAbout", L"http://www.example.com/about"},
        {L"InstallLocation", L"C:\\Program Files\\Sample"},
    };
    // The size is in bytes and includes the terminator: the version text has 13 characters, so 14
    // * 2 = 28 bytes are written.
    for (const auto& [name, text] : values)
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

// Returns bare file names without the folder, the form that main hands to SetLanguageFile and
// prints in the report.
std::vector<std::string> LanguagePacks(const std::string& programFolder) {
    std::vector<std::string> packs;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(platform::Widen(programFolder + "\\Lang\\*.ini").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return packs;
    do {
        packs.push_back(platform::Narrow(found.cFileName));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return packs;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&controls);
    // Has to come before the uninstall list is first opened, or the sample could not be among its
    // rows.
    SeedSample();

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
    const ui::Services services{registry, files,   ini,     shell, processes, settings,
                                clock,    session, browser, codec, language};
    uninstall::InstallSkinFormProvider(services);

    const int dpi = DpiOf(nullptr);
    // The empty entry stands for the design texts and comes first; each pack found adds one more
    // pass.
    std::vector<std::string> situations{""};
    for (const std::string& pack : LanguagePacks(files.ProgramFolder()))
        situations.push_back(pack);
    // Only the design entry is there, so a run would look successful without having measured a
    // single translation.
    if (situations.size() < 2) {
        std::printf("no language packs beside the probe\n");
        return 100;
    }

    for (const std::string& pack : situations) {
        g_situation = std::to_string(dpi) + " dpi, " + (pack.empty() ? "design texts" : pack);
        // Set before this pass opens its windows, so that they can pick up the texts of the pack
        // being measured.
        language.SetLanguageFile(pack);

        if (!uninstall::OpenUninstallManager(services, [] {})) {
            std::printf("the uninstall manager did not open\n");
            return 101;
        }
        Pump();
        HWND list = reinterpret_cast<HWND>(uninstall::UninstallListWindow());
        MeasureWindow(list, "Uninstall list");
        // Both dialogs act on the selected program, so without the sample they are not tried and
        // one line reports the reason.
        if (SelectSample(list)) {
            MeasureModal(list, uninstall::kIdUninstall, uninstall::kConfirmWindowClass,
                         "Uninstall confirmation");
            MeasureModal(list, uninstall::kIdDetails, uninstall::kDetailsWindowClass,
                         "Program details");
        } else {
            g_misfits.push_back("Uninstall list [" + g_situation + "]: the sample is not listed");
        }

        about::AboutBoxController* box = about::AboutBoxForWriting(services);
        if (box != nullptr) {
            // In the first pass the box keeps its design captions, as those are the texts to be
            // measured there.
            if (!pack.empty())
                box->ApplyLanguageCaptions();
            about::ShowAboutBoxModeless(services);
            Pump();
        }
        HWND about = reinterpret_cast<HWND>(about::AboutBoxWindow());
        MeasureWindow(about, "About box");
        // Closed and pumped before the next window opens, so that the next pass starts with a new
        // box in its own language.
        if (about != nullptr)
            SendMessageW(about, WM_CLOSE, 0, 0);
        Pump();

        startup::OpenStartupManager(services, [] {});
        Pump();
        HWND manager = reinterpret_cast<HWND>(startup::StartupManagerWindow());
        MeasureWindow(manager, "Startup manager");
        if (manager != nullptr)
            SendMessageW(manager, WM_CLOSE, 0, 0);
        Pump();

        for (const auto& [kind, name] :
             {std::pair{cleaners::CleanerKind::kBrowser, "Browser Cleaner"},
              std::pair{cleaners::CleanerKind::kWindows, "Windows Cleaner"}}) {
            cleaners::OpenCleaner(services, kind, [] {});
            Pump();
            HWND cleaner = reinterpret_cast<HWND>(cleaners::CleanerWindow(kind));
            MeasureWindow(cleaner, name);
            if (cleaner != nullptr)
                SendMessageW(cleaner, WM_CLOSE, 0, 0);
            Pump();
        }
    }

    // Unlike the other windows, the list is not closed inside the loop, so it is destroyed here,
    // after the last pass.
    HWND list = reinterpret_cast<HWND>(uninstall::UninstallListWindow());
    if (list != nullptr)
        DestroyWindow(list);
    // RegDeleteKeyW refuses a key that has subkeys; the sample holds only values, so this one call
    // removes it completely.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSampleKey);

    for (const std::string& misfit : g_misfits)
        std::printf("%s\n", misfit.c_str());
    std::printf("measured %d texts in %d windows\n", g_textsMeasured, g_windowsMeasured);
    std::printf("%zu texts do not fit\n", g_misfits.size());
    std::fflush(stdout);
    // Capped so that a long list of misfits cannot be taken for a failed run: 250 lines still exit
    // with 99, below the 100 and 101 returned above.
    return static_cast<int>(g_misfits.size() < 99 ? g_misfits.size() : 99);
}
