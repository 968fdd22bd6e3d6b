// The about box window as the program shows it, in a process of its own: the box reads the skin
// file and the language packs from its program folder, so this program runs from a folder that
// the parent test (about_box_win32_test.cpp) fills with its copy, the skin and a pack. It carries
// the program's own manifest (Common Controls 6, DPI awareness). ctest does not run it; the
// parent reads its exit code and the result file it writes (--gtest_output).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "about/about_box.h"
#include "about/about_box_window.h"
#include "language/language.h"
#include "platform/win32/browser_win32.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/dpi.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/session_win32.h"
#include "platform/win32/settings_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "ui/services.h"

namespace vorlane::about {
namespace {

std::string WindowText(HWND window) {
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

RECT ClientPlace(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG FontHeight(HWND control) {
    LOGFONTA font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    if (handle == nullptr || GetObjectA(handle, sizeof font, &font) == 0)
        return 0;
    return font.lfHeight;
}

LONG IconWidth(HWND picture) {
    const auto icon = reinterpret_cast<HICON>(SendMessageA(picture, STM_GETICON, 0, 0));
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

class AboutBoxWindowChild : public ::testing::Test {
protected:
    platform::FilesWin32 files_;
    platform::IniWin32 ini_;
    platform::ClockWin32 clock_;
    platform::SettingsWin32 settings_;
    platform::TextCodecWin32 codec_;
    language::Language language_{files_, ini_, clock_, settings_, &codec_};
    platform::RegistryWin32 registry_;
    platform::ShellWin32 shell_;
    platform::ProcessesWin32 processes_;
    platform::SessionWin32 session_;
    platform::BrowserWin32 browser_;
    const ui::Services services_{registry_, files_,   ini_,     shell_, processes_, settings_,
                                  clock_,    session_, browser_, codec_, language_};
};

TEST_F(AboutBoxWindowChild, WrittenIntoWhileHiddenThenShownWithTheLanguageTexts) {
    language_.SetLanguageFile("Indonesian.ini");

    // The caption pass: the box is created hidden and written into.
    AboutBoxController* box = AboutBoxForWriting(services_);
    ASSERT_NE(box, nullptr);
    const HWND window = reinterpret_cast<HWND>(AboutBoxWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));
    box->ApplyLanguageCaptions();
    EXPECT_EQ(AboutBoxForWriting(services_), box) << "a second write loaded it again";
    EXPECT_EQ(WindowText(window), "Tentang ");
    EXPECT_EQ(WindowText(GetDlgItem(window, kIdAboutVersion)), "Versi 1.0.0.0");
    EXPECT_EQ(WindowText(GetDlgItem(window, kIdAboutSysInfo)), "&Info Sistem...");
    EXPECT_EQ(WindowText(GetDlgItem(window, kIdAboutDescription)),
              std::string(about::design::kDescription));

    // An opening shows that very box, with its language texts.
    ShowAboutBoxModeless(services_);
    EXPECT_EQ(reinterpret_cast<HWND>(AboutBoxWindow()), window);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(WindowText(window), "Tentang ");

    // Closed, it is gone; the next load speaks the pack in effect from the start.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(AboutBoxWindow(), 0u);
    ASSERT_NE(AboutBoxForWriting(services_), nullptr);
    const HWND fresh = reinterpret_cast<HWND>(AboutBoxWindow());
    EXPECT_FALSE(IsWindowVisible(fresh));
    EXPECT_EQ(WindowText(fresh), "Tentang ");
    EXPECT_EQ(WindowText(GetDlgItem(fresh, kIdAboutSysInfo)), "&Info Sistem...");
    SendMessageA(fresh, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(fresh));
}

// Moved to a monitor of 144 dpi, the box takes the place Windows suggests and lays its controls
// out again from their designed places in twips (1 twip is 0.1 pixel at 144 dpi).
TEST_F(AboutBoxWindowChild, LaysItselfOutAgainWhenTheDpiChanges) {
    ShowAboutBoxModeless(services_);
    const HWND box = reinterpret_cast<HWND>(AboutBoxWindow());
    ASSERT_NE(box, nullptr);
    const HWND ok = GetDlgItem(box, kIdAboutOk);
    ASSERT_EQ(win32::WindowDpi(box), 96) << "the test display runs at 96 dpi";
    // "&Ok" is designed at 5940, 240, 1470 x 375 twips; the font is 8 points.
    EXPECT_EQ(ClientPlace(ok).left, 396);
    EXPECT_EQ(ClientPlace(ok).bottom, 41);
    EXPECT_EQ(FontHeight(ok), -11);
    EXPECT_EQ(IconWidth(GetDlgItem(box, kIdAboutIcon)), 32);

    RECT outer{};
    GetWindowRect(box, &outer);
    const RECT suggested{outer.left - 10, outer.top - 10,
                         outer.left - 10 + (outer.right - outer.left) * 3 / 2,
                         outer.top - 10 + (outer.bottom - outer.top) * 3 / 2};
    SendMessageA(box, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    RECT now{};
    GetWindowRect(box, &now);
    EXPECT_EQ(now.left, suggested.left);
    EXPECT_EQ(now.top, suggested.top);
    EXPECT_EQ(now.right, suggested.right);
    EXPECT_EQ(now.bottom, suggested.bottom);
    const RECT okAt144 = ClientPlace(ok);
    EXPECT_EQ(okAt144.left, 594);
    EXPECT_EQ(okAt144.top, 24);
    EXPECT_EQ(okAt144.right, 741);
    EXPECT_EQ(okAt144.bottom, 62);
    const RECT disclaimer = ClientPlace(GetDlgItem(box, kIdAboutDisclaimer));
    EXPECT_EQ(disclaimer.left, 24);
    EXPECT_EQ(disclaimer.top, 282);
    EXPECT_EQ(disclaimer.right, 741);
    EXPECT_EQ(disclaimer.bottom, 423);
    EXPECT_EQ(FontHeight(ok), -16);
    EXPECT_EQ(FontHeight(GetDlgItem(box, kIdAboutContact)), -16);
    EXPECT_EQ(IconWidth(GetDlgItem(box, kIdAboutIcon)), 48);

    SendMessageA(box, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(box));
}

}  // namespace
}  // namespace vorlane::about
