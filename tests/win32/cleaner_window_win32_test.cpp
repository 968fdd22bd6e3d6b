// The cleaner windows in this very process, against Wine: opened at 96 dpi with the designed
// places, moved to a 144 dpi monitor (WM_DPICHANGED) and laid out again at the new scale with a
// larger font; a second opening brings the open window forward; closing calls the menu back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "cleaners/cleaner_window.h"
#include "language/language.h"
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
#include "ui/services.h"

namespace vorlane::cleaners {
namespace {

// The child's place in client coordinates of `window`, wherever that window stands on the screen.
// With a count of 2, MapWindowPoints takes the RECT as two points and so converts both corners.
RECT ChildPlace(HWND window, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(window, id), &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// LOGFONT heights are negative when they give the character height, so the sign is dropped to let
// heights be compared as sizes. A control that has no font set gives 0.
int FontHeight(HWND control) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW info{};
    if (!font || !GetObjectW(font, sizeof info, &info))
        return 0;
    return std::abs(info.lfHeight);
}

// Empties this thread's message queue, for all its windows, and returns once nothing is waiting;
// GetMessage would block there instead.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// One pixel of slack on each edge allows for rounding: a right edge at 457 pixels scales by 3/2 to
// 685.5, and the table holds 686.
void ExpectNear(const RECT& got, const RECT& want) {
    EXPECT_NEAR(got.left, want.left, 1);
    EXPECT_NEAR(got.top, want.top, 1);
    EXPECT_NEAR(got.right, want.right, 1);
    EXPECT_NEAR(got.bottom, want.bottom, 1);
}

class CleanerWindowWin32 : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT has left the test body with a window still open. The
    // fixture's members are still alive here, so the windows go before the services they were
    // opened with.
    void TearDown() override {
        for (CleanerKind kind : {CleanerKind::kBrowser, CleanerKind::kWindows}) {
            if (HWND window = reinterpret_cast<HWND>(CleanerWindow(kind)))
                DestroyWindow(window);
        }
        Pump();
    }

    platform::RegistryWin32 registry_;
    platform::FilesWin32 files_;
    platform::IniWin32 ini_;
    platform::ShellWin32 shell_;
    platform::ProcessesWin32 processes_;
    platform::SettingsWin32 settings_;
    platform::ClockWin32 clock_;
    platform::SessionWin32 session_;
    platform::BrowserWin32 browser_;
    platform::TextCodecWin32 codec_;
    // Stays below the members it is built from, since members are constructed in the order of
    // their declaration.
    language::Language language_{files_, ini_, clock_, settings_, &codec_};
    ui::Services services_{registry_, files_,   ini_,     shell_, processes_, settings_,
                            clock_,    session_, browser_, codec_, language_};
};

// The list and the Clean button, in pixels: the designed twips at 96 dpi are 15 to a pixel, at
// 144 dpi 10 to a pixel.
TEST_F(CleanerWindowWin32, MovedToA144DpiMonitorLaysOutAtTheNewScale) {
    struct Case {
        // Each RECT is left, top, right, bottom, not a width and height: the browser list is 457 -
        // 24 = 433 pixels wide at 96 dpi.
        CleanerKind kind;
        RECT list96, clean96, list144, clean144;
    };
    const Case kCases[] = {
        {CleanerKind::kBrowser,
         {24, 144, 457, 250},
         {152, 264, 241, 297},
         {36, 216, 686, 375},
         {228, 396, 362, 446}},
        {CleanerKind::kWindows,
         {16, 144, 457, 263},
         {120, 275, 201, 308},
         {24, 216, 686, 395},
         {180, 413, 302, 462}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind == CleanerKind::kBrowser ? "browser" : "windows");
        bool menuShown = false;
        ASSERT_TRUE(OpenCleaner(services_, c.kind, [&] { menuShown = true; }));
        HWND window = reinterpret_cast<HWND>(CleanerWindow(c.kind));
        ASSERT_NE(window, nullptr);
        Pump();
        ExpectNear(ChildPlace(window, kIdCleanerLog), c.list96);
        ExpectNear(ChildPlace(window, kIdClean), c.clean96);
        const int font96 = FontHeight(GetDlgItem(window, kIdProgress));

        // A second opening while it is open brings the same window forward.
        ASSERT_TRUE(OpenCleaner(services_, c.kind, [] {}));
        // The empty callback of the second opening must not replace the first one, as `menuShown`
        // is still expected to be set on closing.
        EXPECT_EQ(reinterpret_cast<HWND>(CleanerWindow(c.kind)), window);

        RECT outer{};
        GetWindowRect(window, &outer);
        // Grows the window by 144/96 with its top left corner fixed. Multiplying first matters,
        // because 3 / 2 alone is 1 in integers.
        RECT suggested{outer.left, outer.top, outer.left + (outer.right - outer.left) * 3 / 2,
                       outer.top + (outer.bottom - outer.top) * 3 / 2};
        // Sent by hand, so no 144 dpi display is needed. Both words of wParam carry the new dpi
        // and lParam points to the suggested place, which stays valid because SendMessage returns
        // only after the handling.
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144),
                     reinterpret_cast<LPARAM>(&suggested));
        Pump();
        ExpectNear(ChildPlace(window, kIdCleanerLog), c.list144);
        ExpectNear(ChildPlace(window, kIdClean), c.clean144);
        // Compared with the height measured before, not a fixed number: 11 would become 16, give
        // or take 1.
        EXPECT_NEAR(FontHeight(GetDlgItem(window, kIdProgress)), font96 * 3 / 2, 1);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_GE(client.right, 712);
        EXPECT_GE(ChildPlace(window, kIdCancel).bottom, ChildPlace(window, kIdClean).bottom)
            << "the added row is above the buttons";
        // Together with the check above, this keeps the bottoms of both buttons inside the client
        // area.
        EXPECT_LE(ChildPlace(window, kIdCancel).bottom, client.bottom);

        SendMessageW(window, WM_CLOSE, 0, 0);
        Pump();
        EXPECT_FALSE(IsWindow(window));
        EXPECT_TRUE(menuShown) << "closing did not call the menu back";
        EXPECT_EQ(CleanerWindow(c.kind), 0u);
    }
}

}  // namespace
}  // namespace vorlane::cleaners
