// The main menu as a user meets it: vorlane.exe under Wine, clicked at the places where the
// menu file puts its buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "e2e/driver.h"
#include "menu/menu_file.h"

namespace vorlane::e2e {
namespace {

constexpr char kMenuClass[] = "VorlaneMainMenu";
constexpr char kSurfaceClass[] = "VorlaneMenuPlayer";

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Which dispatch row ran last, as the menu reports it to test drivers.
unsigned LastCommand(HWND menu) {
    static const UINT query = RegisterWindowMessageA("Vorlane.LastCommand");
    return static_cast<unsigned>(SendMessageA(menu, query, 0, 0));
}

bool PopupMenuShown(DWORD pid) {
    return FindTopWindow(pid, "#32768") != nullptr;
}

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
        menuText_ = ReadFileText(folder + "\\vorlane.swf");
    }

    // Clicks the button that sends `command`, where the menu file places it.
    void Click(std::string_view command) {
        std::optional<menu::Rect> place = menu::MenuButtonRect(menuText_, command, dpi_);
        ASSERT_TRUE(place.has_value()) << "no button sends " << command;
        PostClick(surface_, {place->left + place->width / 2, place->top + place->height / 2});
    }

    // A point of the surface that no button covers.
    POINT Background() const {
        const menu::MenuLayout layout = menu::ParseMenuFile(menuText_).layout;
        for (int y = 4; y < menu::kMenuHeight; y += 4) {
            for (int x = 4; x < menu::kMenuWidth; x += 4) {
                bool free = true;
                for (const menu::MenuButton& b : layout.buttons) {
                    if (b.place.Contains(x, y))
                        free = false;
                }
                if (free)
                    return {menu::ScaleToDpi(x, dpi_), menu::ScaleToDpi(y, dpi_)};
            }
        }
        return {0, 0};
    }

    std::optional<App> app_;
    HWND menu_ = nullptr;
    HWND surface_ = nullptr;
    int dpi_ = 96;
    std::string menuText_;
};

TEST_F(MainMenu, OpensBorderlessAndCentredWithItsMutex) {
    RECT r{};
    GetWindowRect(menu_, &r);
    EXPECT_EQ(r.right - r.left, menu::ScaleToDpi(menu::kMenuWidth, dpi_));
    EXPECT_EQ(r.bottom - r.top, menu::ScaleToDpi(menu::kMenuHeight, dpi_));
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR((r.left + r.right) / 2, screenWidth / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, screenHeight / 2, 2);
    EXPECT_EQ(GetWindowLongA(menu_, GWL_STYLE) & WS_CAPTION, 0);

    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, "QuorvathVorlane");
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
    PostMessageA(list, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(menu_) != FALSE; }, 5s));
}

// The about button is worked in about_box_test.cpp.
TEST_F(MainMenu, ToolButtonsNotYetBuiltReachTheirRoutines) {
    struct Case {
        const char* command;
        unsigned row;
    };
    const Case kCases[] = {
        {"ID_Fs_cleanBrowser", 6},
        {"ID_Fs_unistallStartup", 7},
        {"ID_Fs_windowsCleaner", 8},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.command);
        Click(c.command);
        EXPECT_TRUE(WaitFor([&] { return LastCommand(menu_) == c.row; }, 5s));
        // The tools open nothing yet, so the menu must stay on screen and usable.
        EXPECT_TRUE(IsWindowVisible(menu_));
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
    EXPECT_TRUE(
        WaitFor([&] { return (viewer = FindWindowA(nullptr, "Vorlane Help")) != nullptr; }, 15s));
    if (viewer != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(viewer, &pid);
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
    PostMessageA(surface_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(surface_, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    PostMessageA(surface_, WM_KEYDOWN, VK_APPS, 0);
    PostMessageA(surface_, WM_KEYUP, VK_APPS, 0);
    EXPECT_FALSE(WaitFor([&] { return PopupMenuShown(app_->pid()); }, 1500ms))
        << "the surface's own context menu opened";
    EXPECT_TRUE(IsWindowVisible(menu_));
}

TEST_F(MainMenu, QuitEndsTheProgram) {
    Click("ID_FS_Quit");
    EXPECT_TRUE(app_->WaitForExit(10s));
}

TEST_F(MainMenu, SecondCopyStartsItsOwnMenu) {
    App second;
    ASSERT_TRUE(second.started());
    EXPECT_NE(second.WaitForWindow(kMenuClass, "Vorlane"), nullptr);
    EXPECT_TRUE(app_->Running());
}

// A copy of the program folder whose menu file is damaged: the built-in menu shows and works.
TEST(MainMenuFile, DamagedFileGivesTheBuiltInMenu) {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "vorlane-damaged-menu";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((DistFolder() + "\\vorlane.exe").c_str(),
                          (folder + "\\vorlane.exe").c_str(), FALSE));
    {
        std::ofstream damaged(folder + "\\vorlane.swf", std::ios::binary);
        damaged << "FWS\x09\x01garbage\n[button x\nplace = 1,2\n";
    }
    {
        App app(folder);
        ASSERT_TRUE(app.started());
        HWND menu = app.WaitForWindow(kMenuClass, "Vorlane");
        ASSERT_NE(menu, nullptr);
        HWND surface = FindChild(menu, kSurfaceClass);
        ASSERT_NE(surface, nullptr);
        // The driver finds the built-in places from the damaged text, as the program does.
        std::optional<menu::Rect> place = menu::MenuButtonRect(
            ReadFileText(folder + "\\vorlane.swf"), "ID_Fs_unistallPro", WindowDpi(menu));
        ASSERT_TRUE(place.has_value());
        Sleep(800);  // the picture before the click: the uninstall button hides the menu
        SaveScreenshot(menu, "main-menu-built-in");
        PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
        EXPECT_TRUE(WaitFor([&] { return LastCommand(menu) == 5u; }, 5s));
    }
    DeleteFileA((folder + "\\vorlane.swf").c_str());
    DeleteFileA((folder + "\\vorlane.exe").c_str());
    RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace vorlane::e2e
