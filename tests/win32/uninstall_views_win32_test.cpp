// The uninstall manager on 64-bit Wine, whose registry has both views: one program name seeded
// in the 64-bit and the 32-bit machine view and below the current user, listed in that order,
// each uninstalled through its own entry (Wine's reg.exe deleting that very key) while the
// others stay.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/win32/clock_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/wide.h"
#include "uninstall/uninstall_list.h"
#include "win32/prefix_turn_win32.h"

namespace vorlane::uninstall {
namespace {

using platform::RegLocation;
using platform::RegView;

// Seeds one key name in three registry places, each with a command that deletes that key alone,
// and drives UninstallListController with a view that needs no window. The controller hands its
// rows to ShowRows, which keeps copies; OwnRows picks out those carrying the test's name, while
// Present looks in the registry itself, so the list and the keys are checked independently. Each
// test calls ShowUninstallList before Get_Uninstall and then reads the rows without asking for
// another scan.
class QuietView final : public UninstallListView {
public:
    platform::WindowRef Window() noexcept override { return 0; }
    void ShowRows(const std::vector<const UninstallRow*>& shown, int) override {
        rows.clear();
        // Whole rows are copied, so the tests can read them after this call whatever becomes of
        // the rows behind the pointers.
        for (const UninstallRow* row : shown)
            rows.push_back(*row);
    }
    void SetStatusText(std::string_view) override {}
    void SetClockText(std::string_view) override {}
    void RepaintList() override {}
    void SetSortMark(int, bool) override {}
    void ShowConfirmation(const std::string&, const ProgramRef&) override {}
    void ShowDetails(const ProgramRef&) override {}
    void CloseDialogs() override {}
    void ShowAboutBox() override {}
    void ShowMainMenu() override {}
    bool PumpMessages() override {
        MSG msg;
        // Takes what is queued and returns without blocking. A WM_QUIT is removed and reported as
        // false, leaving later messages in the queue.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return false;
            DispatchMessageW(&msg);
        }
        return true;
    }
    std::vector<UninstallRow> rows;
};

// One place described for three users: root and view for the test's own registry calls, location
// for the controller, rootName and regView for the command text. All must mean the same key, or
// Present would look at a key that the uninstall never touched.
struct Place {
    const char* label;
    HKEY root;
    REGSAM view;
    RegLocation location;
    const char* rootName;  // as reg.exe spells it
    const char* regView;   // reg.exe's view switch
};

// The order matters: the expected lists follow it and the tests index it, 0 for 64-bit, 1 for
// 32-bit, 2 for the user. The user's entry has no view flag or switch, since both views share that
// key.
const Place kPlaces[] = {
    {"HKLM (64-bit)", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY,
     {platform::kHkeyLocalMachine, RegView::k64}, "HKLM", " /reg:64"},
    {"HKLM (32-bit)", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY,
     {platform::kHkeyLocalMachine, RegView::k32}, "HKLM", " /reg:32"},
    {"HKCU", HKEY_CURRENT_USER, 0, {platform::kHkeyCurrentUser, RegView::kOnly}, "HKCU", ""},
};

const std::string kBase = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

class UninstallViewsWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(turn_.held());
        std::random_device device;
        // The random suffix makes a clash with entries already in the prefix unlikely, and it is
        // what OwnRows filters by.
        name_ = "VorlaneViews" + std::to_string(device());
        for (const Place& place : kPlaces) {
            HKEY key = nullptr;
            // The view flag makes two separate keys of the two HKLM places; without it a 64-bit
            // process would write both into the 64-bit one.
            ASSERT_EQ(RegCreateKeyExW(place.root, (vorlane::platform::Widen(kBase + name_).c_str()), 0, nullptr, 0,
                                      KEY_ALL_ACCESS | place.view, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            const std::string display = std::string("Views ") + place.label;
            // For the 32-bit place this gives: reg delete "HKLM\SOFTWARE\...\Uninstall\<name>" /f
            // /reg:32. Without /f, reg.exe would ask for confirmation, and the switch keeps it to
            // the one view.
            const std::string command = std::string("reg delete \"") + place.rootName + "\\" +
                                        kBase + name_ + "\" /f" + place.regView;
            for (const auto& [value, text] :
                 {std::pair{L"DisplayName", display}, std::pair{L"UninstallString", command}}) {
                const std::wstring wide = vorlane::platform::Widen(text);
                // The size is in bytes and includes the closing null: "Views HKCU" has 10
                // characters and is stored as 22 bytes.
                RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                               static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
            }
            RegCloseKey(key);
        }
    }
    void TearDown() override {
        // A key that its own uninstall already removed just fails to delete, so the result is
        // ignored.
        for (const Place& place : kPlaces)
            RegDeleteKeyExW(place.root, (vorlane::platform::Widen(kBase + name_).c_str()), place.view, 0);
    }
    bool Present(const Place& place) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(place.root, (vorlane::platform::Widen(kBase + name_).c_str()), 0, KEY_READ | place.view, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Our rows, as location label and display name, in list order.
    std::vector<std::string> OwnRows() const {
        std::vector<std::string> rows;
        for (const UninstallRow& row : view.rows) {
            // Other programs in the prefix are skipped. A row for the user reads "HKCU Views
            // HKCU": the controller's location label, then the seeded display name, so a mix-up of
            // places shows.
            if (row.key == name_)
                rows.push_back(platform::LocationLabel(row.location) + " " + row.text);
        }
        return rows;
    }

    // Held from construction until the fixture is destroyed, which is after TearDown has deleted
    // the keys.
    contract::PrefixTurn turn_{contract::kUninstallKeysTurn};
    std::string name_;
    platform::RegistryWin32 registry;
    platform::ProcessesWin32 processes;
    platform::ShellWin32 shell;
    platform::ClockWin32 clock;
    QuietView view;
    // Must stay below the view and the ports: members are built in declaration order, and this
    // initialiser uses them.
    UninstallListController list{view, ListPorts{registry, processes, shell, clock}, "C:\\"};
};

TEST_F(UninstallViewsWin32, BothViewsAndTheUserAreListedAndEachUninstallsItsOwnKey) {
    ASSERT_EQ(registry.OwnView(), RegView::k64);
    list.ShowUninstallList();
    ASSERT_EQ(OwnRows(), (std::vector<std::string>{"HKLM (64-bit) Views HKLM (64-bit)",
                                                   "HKLM (32-bit) Views HKLM (32-bit)",
                                                   "HKCU Views HKCU"}));
    // Uninstalled one by one, the 32-bit one first: each run removes its own key only.
    for (const std::size_t index : {1u, 2u, 0u}) {
        const Place& place = kPlaces[index];
        SCOPED_TRACE(place.label);
        const RunReport report = list.Get_Uninstall(ProgramRef{place.location, name_});
        // Other outcomes are accepted here, as the checks below look at what the run left behind.
        ASSERT_NE(report.outcome, RunOutcome::NotStarted);
        EXPECT_FALSE(Present(place));
        for (const std::string& row : OwnRows())
            EXPECT_EQ(row.find(place.label), std::string::npos) << "still listed: " << row;
    }
    EXPECT_TRUE(OwnRows().empty());
}

TEST_F(UninstallViewsWin32, TheOtherProgramsOfTheNameStayWhileOneIsUninstalled) {
    list.ShowUninstallList();
    // The 32-bit entry shares root and path with the 64-bit one, so only a correctly carried view
    // keeps the latter alive.
    const RunReport report = list.Get_Uninstall(ProgramRef{kPlaces[1].location, name_});
    ASSERT_NE(report.outcome, RunOutcome::NotStarted);
    EXPECT_TRUE(Present(kPlaces[0]));
    EXPECT_FALSE(Present(kPlaces[1]));
    EXPECT_TRUE(Present(kPlaces[2]));
    EXPECT_EQ(OwnRows(), (std::vector<std::string>{"HKLM (64-bit) Views HKLM (64-bit)",
                                                   "HKCU Views HKCU"}));
}

}  // namespace
}  // namespace vorlane::uninstall
