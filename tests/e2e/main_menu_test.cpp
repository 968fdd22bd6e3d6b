// The main menu as a user meets it: vorlane.exe under Wine, clicked at the places where the
// documented built-in layout (docs/menu-file.md) puts its buttons; the shipped menu file
// describes the same menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/driver.h"
#include "platform/geometry.h"

namespace vorlane::e2e {
namespace {

// Drives the running program from outside and checks what a user would see after a click, a drag
// or a key. The MainMenu fixture starts a fresh copy before its tests, finds the menu and its
// drawing surface and measures the dpi; clicks then go from the table of places through the
// scaling to a message posted at the surface. Posting does not wait for the program, so results
// are polled with WaitFor, either as window state or as the dispatch row that LastCommand asks
// for. The damaged-file test stands outside the fixture, since it must prepare its own folder
// before the program starts.
constexpr char kMenuClass[] = "VorlaneMainMenu";
constexpr char kSurfaceClass[] = "VorlaneMenuPlayer";

constexpr int kMenuWidth = 320;  // at 96 dpi
constexpr int kMenuHeight = 200;

// The buttons' places at 96 dpi, as docs/menu-file.md gives the built-in layout.
struct Place {
    std::string_view command;
    platform::Rect place;
};
// Each rectangle is left, top, width, height. The first card covers x 12 to 156 and y 50 to 112,
// so 8 pixels stay free before the second column at 164. If the built-in layout moves a button,
// its row here must move too, or clicks land elsewhere.
constexpr Place kPlaces[] = {
    {"ID_Fs_unistallPro", {12, 50, 144, 62}},   {"ID_Fs_unistallStartup", {164, 50, 144, 62}},
    {"ID_Fs_cleanBrowser", {12, 120, 144, 62}}, {"ID_Fs_windowsCleaner", {164, 120, 144, 62}},
    {"ID_FS_Help", {226, 10, 18, 18}},          {"ID_FS_about", {248, 10, 18, 18}},
    {"ID_FS_Minimize", {270, 10, 18, 18}},      {"ID_FS_Quit", {292, 10, 18, 18}},
};
// A point that no button covers: left of the cards, between their rows.
constexpr POINT kBackground{6, 100};

// The centre of the button that sends `command`, in the surface's pixels at `dpi`.
POINT ButtonCentre(std::string_view command, int dpi) {
    // Scales the whole rectangle first and halves afterwards. At 96 dpi ID_Fs_unistallPro gives 12
    // + 144 / 2 = 84 and 50 + 62 / 2 = 81. An unknown command marks the test as failed and yields
    // the corner 0, 0, so the caller still runs on.
    for (const Place& p : kPlaces) {
        if (p.command == command) {
            const platform::Rect r = platform::ScaleToDpi(p.place, dpi);
            return {r.left + r.width / 2, r.top + r.height / 2};
        }
    }
    ADD_FAILURE() << "no button sends " << command;
    return {0, 0};
}

// The message boxes (dialogs titled "Vorlane") that process `pid` shows.
int MessageBoxCount(DWORD pid, HWND* last = nullptr) {
    // The callback captures nothing, as EnumWindows takes a plain function pointer, so the search
    // travels through the LPARAM.
    struct Search {
        DWORD pid;
        int count;
        HWND last;
    } search{pid, 0, nullptr};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->pid && IsWindowVisible(window) && ClassName(window) == "#32770" &&
                WindowText(window) == "Vorlane") {
                ++s->count;
                s->last = window;
            }
            // TRUE keeps the enumeration going, so the count covers every match and `last` ends as
            // the final one met, or nullptr when there was none.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (last != nullptr)
        *last = search.last;
    return search.count;
}

// Which dispatch row ran last, as the menu reports it to test drivers.
unsigned LastCommand(HWND menu) {
    // Registering the same string gives the same message number in both processes, so the number
    // need not be shared otherwise. SendMessageW waits for the menu's thread to answer, so a menu
    // that hangs holds up the test as well.
    static const UINT query = RegisterWindowMessageW(L"Vorlane.LastCommand");
    return static_cast<unsigned>(SendMessageW(menu, query, 0, 0));
}

// "#32768" is the system's window class for popup menus.
bool PopupMenuShown(DWORD pid) {
    return FindTopWindow(pid, "#32768") != nullptr;
}

// The program lives in an optional because it starts in Open rather than with the fixture. A fatal
// failure in Open also fails SetUp, and the test body is then skipped, so the bodies may use app_,
// menu_ and surface_ unchecked. The process ends when the fixture is destroyed.
class MainMenu : public ::testing::Test {
protected:
    void SetUp() override { Open(DistFolder()); }

    void Open(const std::string& folder) {
        app_.emplace(folder);
        ASSERT_TRUE(app_->started()) << "vorlane.exe did not start from " << folder;
        menu_ = app_->WaitForWindow(kMenuClass, "Vorlane");
        ASSERT_NE(menu_, nullptr) << "no main menu window";
        surface_ = FindChild(menu_, kSurfaceClass);
        ASSERT_NE(surface_, nullptr) << "no drawing surface in the menu";
        dpi_ = WindowDpi(menu_);
    }

    void Click(std::string_view command) { PostClick(surface_, ButtonCentre(command, dpi_)); }

    // In the surface's client coordinates; a drag needs them turned into screen coordinates first.
    POINT Background() const {
        return {platform::ScaleToDpi(kBackground.x, dpi_),
                platform::ScaleToDpi(kBackground.y, dpi_)};
    }

    std::optional<App> app_;
    HWND menu_ = nullptr;
    HWND surface_ = nullptr;
    int dpi_ = 96;
};

TEST_F(MainMenu, OpensBorderlessAndCentredWithItsMutex) {
    RECT r{};
    GetWindowRect(menu_, &r);
    EXPECT_EQ(r.right - r.left, platform::ScaleToDpi(kMenuWidth, dpi_));
    EXPECT_EQ(r.bottom - r.top, platform::ScaleToDpi(kMenuHeight, dpi_));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The 2 pixels of tolerance absorb the rounding of the halved sums.
    EXPECT_NEAR((r.left + r.right) / 2, screenWidth / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, screenHeight / 2, 2);
    // WS_CAPTION is made of two bits, border and dialog frame; zero means that neither is set.
    EXPECT_EQ(GetWindowLongW(menu_, GWL_STYLE) & WS_CAPTION, 0);

    // OpenMutexW does not create a mutex, so a handle proves that one with this name already
    // exists.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"QuorvathVorlane");
    EXPECT_NE(mutex, nullptr) << "the single-instance mutex is missing";
    if (mutex != nullptr)
        CloseHandle(mutex);

    Sleep(800);  // let the opening animation settle before the picture
    EXPECT_TRUE(SaveScreenshot(menu_, "main-menu"));
}

TEST_F(MainMenu, UninstallButtonSwapsTheMenuForTheUninstallManager) {
    Click("ID_Fs_unistallPro");
    EXPECT_TRUE(WaitFor([&] { return LastCommand(menu_) == 5u; }, 5s));
    HWND list = app_->WaitForWindow("VorlaneUninstallList");
    ASSERT_NE(list, nullptr) << "the uninstall manager did not open";
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(menu_); }, 5s));
    // Closing the uninstall manager is what brings the menu back.
    PostMessageW(list, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(menu_) != FALSE; }, 5s));
}

// The about button is worked in about_box_test.cpp; the cleaners' own work in cleaner_test.cpp.
TEST_F(MainMenu, CleanerButtonsSwapTheMenuForTheirWindows) {
    struct Case {
        const char* command;
        // The value LastCommand must report after the click.
        unsigned row;
        const char* windowClass;
    };
    const Case kCases[] = {
        {"ID_Fs_cleanBrowser", 6, "VorlaneBrowserCleaner"},
        {"ID_Fs_windowsCleaner", 8, "VorlaneWindowsCleaner"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        Click(c.command);
        EXPECT_TRUE(WaitFor([&] { return LastCommand(menu_) == c.row; }, 5s));
        HWND window = app_->WaitForWindow(c.windowClass, "Vorlane");
        ASSERT_NE(window, nullptr) << "the cleaner did not open";
        // Looked at once, without polling, when the cleaner's window is already up.
        EXPECT_EQ(MessageBoxCount(app_->pid()), 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(menu_); }, 5s));
        PostMessageW(window, WM_CLOSE, 0, 0);
        // The next round clicks the menu again, so it has to be visible before this one ends.
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(menu_) != FALSE; }, 5s));
        EXPECT_TRUE(app_->Running());
    }
}

TEST_F(MainMenu, MinimiseButtonMinimises) {
    Click("ID_FS_Minimize");
    EXPECT_TRUE(WaitFor([&] { return IsIconic(menu_) != FALSE; }, 5s));
    EXPECT_EQ(LastCommand(menu_), 2u);
    ShowWindow(menu_, SW_RESTORE);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(menu_) == FALSE; }, 5s));
}

TEST_F(MainMenu, HelpButtonOpensTheHelpFile) {
    Click("ID_FS_Help");
    EXPECT_TRUE(WaitFor([&] { return LastCommand(menu_) == 1u; }, 5s));
    // The shell hands Help.chm to the help viewer, which titles its window after the file.
    HWND viewer = nullptr;
    // The condition stores the handle as it tests it, so the window found is still at hand after
    // the wait. The search goes by title across all processes.
    EXPECT_TRUE(
        WaitFor([&] { return (viewer = FindWindowW(nullptr, L"Vorlane Help")) != nullptr; }, 15s));
    if (viewer != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(viewer, &pid);
        // App ends only the process it started, so the viewer is ended here by its own process id.
        // Terminating and waiting need one access right each, and the wait is there because
        // TerminateProcess returns before the process is gone.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (process != nullptr) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    EXPECT_TRUE(IsWindowVisible(menu_));
}

TEST_F(MainMenu, DraggingTheBackgroundMovesTheMenu) {
    RECT before{};
    GetWindowRect(menu_, &before);
    POINT from = Background();
    ClientToScreen(surface_, &from);
    SetForegroundWindow(menu_);
    // The drag takes screen points and goes through the real input queue. With 4 pixels of
    // tolerance, a horizontal shift from -124 to -116 and a vertical one from -84 to -76 pass.
    RealDrag(from, {from.x - 120, from.y - 80});
    RECT after{};
    EXPECT_TRUE(WaitFor(
        [&] {
            GetWindowRect(menu_, &after);
            return after.left != before.left;
        },
        3s));
    EXPECT_NEAR(after.left - before.left, -120, 4);
    EXPECT_NEAR(after.top - before.top, -80, 4);
    EXPECT_EQ(LastCommand(menu_), 4u);
}

TEST_F(MainMenu, RightButtonAndContextKeyNeverReachTheSurface) {
    const POINT at = Background();
    PostMessageW(surface_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(surface_, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PostMessageW(surface_, WM_KEYDOWN, VK_APPS, 0);
    PostMessageW(surface_, WM_KEYUP, VK_APPS, 0);
    // Here the timeout is the good outcome: the test passes only if no popup menu shows for the
    // full 1.5 seconds, so a passing run always takes that long.
    EXPECT_FALSE(WaitFor([&] { return PopupMenuShown(app_->pid()); }, 1500ms))
        << "the surface's own context menu opened";
    EXPECT_TRUE(IsWindowVisible(menu_));
}

TEST_F(MainMenu, QuitEndsTheProgram) {
    Click("ID_FS_Quit");
    EXPECT_TRUE(app_->WaitForExit(10s));
}

TEST_F(MainMenu, SecondCopyStartsItsOwnMenu) {
    // Starts beside the fixture's copy, which must still be running at the end; the second process
    // ends first, as the local object goes before the fixture.
    App second;
    ASSERT_TRUE(second.started());
    EXPECT_NE(second.WaitForWindow(kMenuClass, "Vorlane"), nullptr);
    EXPECT_TRUE(app_->Running());
}

// A copy of the program folder whose menu file is damaged: the built-in menu shows and works.
TEST(MainMenuFile, DamagedFileGivesTheBuiltInMenu) {
    const std::string temp = TempPath();
    const std::string folder = temp + "vorlane-damaged-menu";
    // The result is not checked, so a folder left by an earlier run is used again; the FALSE in
    // the copy below lets it overwrite an old vorlane.exe.
    CreateDirectoryW(ToWide(folder).c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ToWide(DistFolder() + "\\vorlane.exe").c_str(),
                          ToWide(folder + "\\vorlane.exe").c_str(), FALSE));
    {
        // The block closes the stream, so the bytes are on file before the program starts. The
        // section header has no closing bracket, and the place has two numbers instead of four.
        std::ofstream damaged(folder + "\\vorlane.swf", std::ios::binary);
        damaged << "FWS\x09\x01garbage\n[button x\nplace = 1,2\n";
    }
    {
        // The block ends the program before the clean-up, because Windows does not delete a
        // running exe and RemoveDirectoryW removes only an empty folder.
        App app(folder);
        ASSERT_TRUE(app.started());
        HWND menu = app.WaitForWindow(kMenuClass, "Vorlane");
        ASSERT_NE(menu, nullptr);
        HWND surface = FindChild(menu, kSurfaceClass);
        ASSERT_NE(surface, nullptr);
        Sleep(800);  // the picture before the click: the uninstall button hides the menu
        SaveScreenshot(menu, "main-menu-built-in");
        // Where the documented built-in layout has the uninstall card.
        PostClick(surface, ButtonCentre("ID_Fs_unistallPro", WindowDpi(menu)));
        EXPECT_TRUE(WaitFor([&] { return LastCommand(menu) == 5u; }, 5s));
    }
    DeleteFileW((ToWide(folder + "\\vorlane.swf").c_str()));
    DeleteFileW((ToWide(folder + "\\vorlane.exe").c_str()));
    RemoveDirectoryW(ToWide(folder).c_str());
}

}  // namespace
}  // namespace vorlane::e2e
