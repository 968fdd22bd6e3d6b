// The startup manager as a user meets it: opened from the main menu, an entry of the user's Run
// key disabled and applied (the value leaves the registry and its record goes to SaveProf.pro
// in the Windows folder), listed Disabled again after reopening, then enabled and applied (the
// value comes back with its data), at 96 and at 144 dots per inch with a picture of the window;
// an apply that cannot write SaveProf.pro; and a second copy of the program whose manager closes
// itself while its menu goes on working; a profile saved and loaded through the file dialogs,
// and the switch to German; a loaded profile's marks carried out by "&Just Apply".
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "e2e/driver.h"
#include "e2e/posted_mark.h"
#include "menu/main_menu_window.h"
#include "menu/menu_file.h"
#include "startup/startup_manager_window.h"
#include "ui/journal_window.h"
#include "uninstall/uninstall_list_window.h"

namespace vorlane::e2e {
namespace {

using startup::kManagerWindowClass;

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kEntryName[] = "VorlaneE2E_Startup";
// A cold prefix start runs the Run entries: this command names nothing that exists.
constexpr char kLanguageKey[] = "Software\\VB and VBA Program Settings\\Vodivuduvuvov\\Language";
constexpr char kEntryCommand[] = "\"C:\\vorlane-e2e-missing\\tray helper.exe\" /quiet";

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The machine's record file, in the Windows folder.
std::string MachineRecordFile() {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return ToUtf8(folder) + "\\SaveProf.pro";
}

// The user's own record folder and file, in the application-data folder: the test's entry is a
// per-user one.
std::string UserRecordFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", folder, MAX_PATH);
    return ToUtf8(folder) + "\\Vorlane";
}
std::string RecordFile() { return UserRecordFolder() + "\\SaveProf.pro"; }

bool Visible(HWND window) {
    return IsWindow(window) && IsWindowVisible(window);
}

// The Run value's data; nullopt when there is no such value.
std::optional<std::string> RunValue() {
    return GetRegText(HKEY_CURRENT_USER, kRunKey, kEntryName);
}

void SetRunValue(const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, kRunKey, &key), ERROR_SUCCESS);
    SetRegText(key, kEntryName, data);
    RegCloseKey(key);
}

void DeleteRunValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(kRunKey).c_str(), 0, KEY_SET_VALUE, &key) ==
        ERROR_SUCCESS) {
        RegDeleteValueW(key, ToWide(kEntryName).c_str());
        RegCloseKey(key);
    }
}

// Wine takes the screen's dpi from here as each program starts.
void SetLogPixels(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", &key) == 0) {
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof dpi);
        RegCloseKey(key);
    }
}

// The startup list of the program: the Task Name is the first column.
class RemoteList : public RemoteListView {
public:
    using RemoteListView::RemoteListView;

    // The row whose Task Name is `name`; -1 when none.
    int Find(const std::string& name) {
        for (int row = 0; row < Count(); ++row) {
            if (Text(row, 0) == name)
                return row;
        }
        return -1;
    }
};

// The six lines of the row, each ended by CR LF, as the record file keeps them.
std::string RecordOf(RemoteList& rows, int row) {
    std::string record;
    for (int column = 0; column < 6; ++column)
        record += rows.Text(row, column) + "\r\n";
    return record;
}

class StartupManager : public ::testing::Test {
protected:
    // The screen's dots per inch for the run.
    virtual int Dpi() const { return 96; }

    void SetUp() override {
        SetLogPixels(static_cast<DWORD>(Dpi()));
        DeleteFileW(ToWide(RecordFile()).c_str());
        DeleteFileW(ToWide(MachineRecordFile()).c_str());
        SetRunValue(kEntryCommand);
    }
    void TearDown() override {
        app_.reset();
        // A switched language is stored when the manager closes: the next test starts in English.
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(kLanguageKey).c_str(), 0, KEY_SET_VALUE, &key) == 0) {
            RegDeleteValueW(key, L"Name");
            RegCloseKey(key);
        }
        if (!profile_.empty())
            DeleteFileW(ToWide(profile_).c_str());
        DeleteRunValue();
        DeleteFileW(ToWide(RecordFile()).c_str());
        RemoveDirectoryW(ToWide(RecordFile()).c_str());
        DeleteFileW(ToWide(MachineRecordFile()).c_str());
        DeleteFileW(ToWide(UserRecordFolder() + "\\SaveProf.kept").c_str());
        SetLogPixels(96);
    }

    // Clicks a button of the menu `menu` at the place the menu file gives it at the screen's
    // DPI. The program's own: this test process took its DPI before the test set it, and
    // positions in a posted click are not scaled between the two.
    void ClickMenu(HWND menu, const char* command) {
        HWND surface = FindChild(menu, "VorlaneMenuPlayer");
        ASSERT_NE(surface, nullptr);
        const std::optional<menu::Rect> place = menu::MenuButtonRect(
            ReadFileText(DistFolder() + "\\vorlane.swf"), command, Dpi());
        ASSERT_TRUE(place.has_value()) << command;
        PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
    }

    // Opens the manager from the menu; the menu hides once it is open.
    HWND OpenManager() {
        ClickMenu(menu_, "ID_Fs_unistallStartup");
        HWND manager = app_->WaitForWindow(kManagerWindowClass, "Vorlane");
        EXPECT_NE(manager, nullptr) << "the startup manager did not open";
        EXPECT_TRUE(WaitFor([&] { return !Visible(menu_); })) << "the menu stayed visible";
        return manager;
    }

    void Command(HWND manager, int id) {
        PostMessageW(manager, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }

    void CloseManager(HWND manager) {
        PostMessageW(manager, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(manager); })) << "the window stayed";
        EXPECT_TRUE(WaitFor([&] { return Visible(menu_); })) << "the menu did not come back";
    }

    // Answers the file dialog that the command `id` opens with `path`.
    void ChooseFile(HWND manager, int id, const std::string& path) {
        Command(manager, id);
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (dialog = FindTopWindow(app_->pid(), "#32770")) != nullptr; }, 10s))
            << "no file dialog";
        HWND name = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (name = GetDlgItem(dialog, 0x47C)) != nullptr; }, 5s));
        SetWindowTextW(name, ToWide(path).c_str());
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 10s)) << "the dialog stayed";
    }

    std::optional<App> app_;
    HWND menu_ = nullptr;
    std::string profile_;
};

// The whole path at each screen DPI, with a picture of the window.
class StartupManagerAtDpi : public StartupManager, public ::testing::WithParamInterface<int> {
protected:
    int Dpi() const override { return GetParam(); }
};

TEST_P(StartupManagerAtDpi, DisableApplyReopenEnableApply) {
    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);

    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    HWND listView = GetDlgItem(manager, startup::kIdManagerList);
    ASSERT_NE(listView, nullptr);
    {
        RemoteList rows(app_->pid(), listView);
        ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s))
            << "the seeded Run entry is not listed";
        const int row = rows.Find(kEntryName);
        EXPECT_EQ(rows.Text(row, 1), "Enabled");
        EXPECT_EQ(rows.Text(row, 2), "Registry(User Run)");
        EXPECT_EQ(rows.Text(row, 3), "Current User");
        EXPECT_EQ(rows.Text(row, 5), kEntryCommand);
        Sleep(500);
        SaveScreenshot(manager, "startup-manager-" + std::to_string(Dpi()));

        // Disable: only the row changes until the apply.
        rows.Select(row);
        Command(manager, startup::kIdToggle);
        EXPECT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Disabled"; }, 5s));
        EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
        const std::string record = RecordOf(rows, row);

        // "&Just Apply": the value leaves the Run key, its record goes to SaveProf.pro, and the
        // window stays open showing the applied state.
        Command(manager, startup::kIdJustApply);
        EXPECT_TRUE(WaitFor([&] { return !RunValue().has_value(); }, 5s))
            << "the Run value is still there";
        EXPECT_EQ(ReadFileText(RecordFile()), record);
        ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
        ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
        EXPECT_TRUE(Visible(manager));
        EXPECT_EQ(rows.Text(rows.Find(kEntryName), 1), "Disabled");
    }
    CloseManager(manager);

    // Reopened: the entry comes from the record file, Disabled.
    manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    listView = GetDlgItem(manager, startup::kIdManagerList);
    RemoteList rows(app_->pid(), listView);
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s))
        << "the disabled entry is not listed after reopening";
    const int row = rows.Find(kEntryName);
    EXPECT_EQ(rows.Text(row, 1), "Disabled");
    EXPECT_EQ(rows.Text(row, 5), kEntryCommand);

    // Enabled and applied: the value is back with its data, and no record is kept for it.
    rows.Select(row);
    Command(manager, startup::kIdToggle);
    EXPECT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Enabled"; }, 5s));
    Command(manager, startup::kIdJustApply);
    EXPECT_TRUE(WaitFor([&] { return RunValue().has_value(); }, 5s)) << "the value did not return";
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
    EXPECT_TRUE(WaitFor(
        [] { return ReadFileText(RecordFile()).find(kEntryName) == std::string::npos; }, 5s))
        << "SaveProf.pro still keeps the enabled entry";
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
    CloseManager(manager);
}

// Where SaveProf.pro cannot be written (here a folder of that name stands in its way), the apply
// changes nothing: the value stays in the Run key, the row keeps its mark, and one message
// says why.
TEST_F(StartupManager, UnwritableRecordFileChangesNothingAndSaysWhy) {
    CreateDirectoryW(ToWide(UserRecordFolder()).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(ToWide(RecordFile()).c_str(), nullptr));
    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);
    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s));
    const int row = rows.Find(kEntryName);
    rows.Select(row);
    Command(manager, startup::kIdToggle);
    ASSERT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Disabled"; }, 5s));

    Command(manager, startup::kIdJustApply);
    HWND message = app_->WaitForWindow("#32770", "Vorlane", 10s);
    ASSERT_NE(message, nullptr) << "no message about the record file";
    const std::string text = WindowText(GetDlgItem(message, 0xFFFF));
    EXPECT_EQ(text.rfind("The list of disabled entries could not be saved, so nothing was changed.",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("SaveProf.pro"), std::string::npos) << text;
    Sleep(300);
    SaveScreenshot(message, "startup-record-unwritable");
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
    EXPECT_EQ(rows.Text(row, 1), "Disabled") << "the mark was dropped";
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
    CloseManager(manager);
}

// A second copy of the program: its manager closes itself during its load, its menu stays
// visible and goes on answering (the uninstall manager opens from it), and the first copy's
// manager still opens.
TEST_F(StartupManager, SecondCopyManagerClosesItselfAndItsMenuAnswers) {
    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);

    App second;
    ASSERT_TRUE(second.started());
    HWND secondMenu = second.WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(secondMenu, nullptr);
    static const UINT lastCommand = RegisterWindowMessageW(menu::kLastCommandMessage);
    ClickMenu(secondMenu, "ID_Fs_unistallStartup");
    EXPECT_TRUE(WaitFor([&] { return SendMessageW(secondMenu, lastCommand, 0, 0) == 7; }, 5s))
        << "the startup command did not run";
    EXPECT_TRUE(Visible(secondMenu)) << "the second copy's menu is gone";

    // The menu handles one command after another: once the next one has opened its window, the
    // startup command has ended, and what it left open is there to be seen.
    ClickMenu(secondMenu, "ID_Fs_unistallPro");
    HWND list = second.WaitForWindow(uninstall::kListWindowClass, "Vorlane");
    EXPECT_NE(list, nullptr) << "the second copy's menu no longer answers";
    EXPECT_EQ(FindTopWindow(second.pid(), kManagerWindowClass), nullptr)
        << "the second copy's manager stayed open";
    if (list)
        PostMessageW(list, WM_CLOSE, 0, 0);

    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    CloseManager(manager);
}

// The Lang folder's packs in the order the file system lists them, as the combo holds them.
std::vector<std::string> PacksListed() {
    std::vector<std::string> packs;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW(ToWide(DistFolder() + "\\Lang\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return packs;
    do {
        const std::string name = ToUtf8(found.cFileName);
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                        FILE_ATTRIBUTE_SYSTEM)) &&
            name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".ini") == 0)
            packs.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return packs;
}

// A profile saved through the file dialog brings the rows back after other marks; then the
// switch to German, asked first, gives the window, its columns and its rows German texts.
TEST_F(StartupManager, ProfileRoundTripThenSwitchToGerman) {
    const std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    profile_ = temp + "vorlane-e2e.Pro";
    DeleteFileW(ToWide(profile_).c_str());
    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);
    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s));
    const int count = rows.Count();
    std::string listed;
    for (int row = 0; row < count; ++row)
        listed += RecordOf(rows, row);

    ChooseFile(manager, startup::kIdSaveProfile, profile_);
    ASSERT_TRUE(WaitFor([&] { return ReadFileText(profile_) == listed; }, 5s))
        << "the profile does not hold the rows:\n" << ReadFileText(profile_);

    const int row = rows.Find(kEntryName);
    rows.Select(row);
    Command(manager, startup::kIdToggle);
    ASSERT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Disabled"; }, 5s));
    ChooseFile(manager, startup::kIdLoadProfile, profile_);
    ASSERT_TRUE(WaitFor([&] { return rows.Count() == count && rows.Text(row, 1) == "Enabled"; }, 5s))
        << "the profile's rows did not come back";
    std::string loaded;
    for (int r = 0; r < count; ++r)
        loaded += RecordOf(rows, r);
    EXPECT_EQ(loaded, listed);
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));  // loading applies nothing

    // The switch: the question first, then every text in German.
    HWND combo = GetDlgItem(manager, startup::kIdLanguageCombo);
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(Visible(combo));
    const std::vector<std::string> packs = PacksListed();
    const auto german = std::find(packs.begin(), packs.end(), "German");
    ASSERT_NE(german, packs.end());
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(packs.size()));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(german - packs.begin()), 0);
    PostMessageW(manager, WM_COMMAND, MAKEWPARAM(startup::kIdLanguageCombo, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    HWND question = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (question = FindTopWindow(app_->pid(), "#32770")) != nullptr; }, 5s));
    EXPECT_EQ(WindowText(GetDlgItem(question, 0xFFFF)),
              "This will reset the startup list,continue?!");
    PostMessageW(question, WM_COMMAND, IDYES, 0);
    EXPECT_TRUE(WaitFor([&] { return rows.Header(0) == "Name"; }, 5s))
        << "column header: " << rows.Header(0);
    EXPECT_EQ(rows.Header(2), "Geladen von");
    EXPECT_EQ(WindowText(GetDlgItem(manager, startup::kIdRemove)), "&Entfernen");
    EXPECT_EQ(WindowText(GetDlgItem(manager, startup::kIdLanguageLabel)), "Sprache wählen");
    EXPECT_TRUE(WaitFor([&] {
        const int r = rows.Find(kEntryName);
        return r >= 0 && rows.Text(r, 1) == "Aktiviert" && rows.Text(r, 3) == "Aktueller Benutzer";
    }, 5s)) << "the rows are not in German";
    Sleep(500);
    SaveScreenshot(manager, "startup-manager-german");
    CloseManager(manager);
}

// 64-bit Windows: an entry of the 32-bit view's machine Run key is listed with a label of its
// own, disabled and put back into that view; an entry that Windows itself keeps from starting
// shows so, and enabling it switches Windows' mark on again.
TEST_F(StartupManager, OtherViewEntryAndAnEntryWindowsDisabled) {
    constexpr char kWowName[] = "VorlaneE2E_Wow";
    constexpr char kWowCommand[] = "\"C:\\vorlane-e2e-missing\\wow helper.exe\" -t";
    constexpr char kApproved[] =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
    const auto set = [](HKEY root, const char* path, REGSAM view, const char* name, DWORD type,
                        const std::string& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, ToWide(path).c_str(), 0, nullptr, 0, KEY_SET_VALUE | view,
                                  nullptr, &key, nullptr),
                  0);
        // A string is stored as the registry keeps strings, in UTF-16.
        const std::wstring text = type == REG_SZ ? ToWide(bytes) : std::wstring();
        const void* data = type == REG_SZ ? static_cast<const void*>(text.data()) : bytes.data();
        const std::size_t size = type == REG_SZ ? text.size() * sizeof(wchar_t) : bytes.size();
        RegSetValueExW(key, ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                       static_cast<DWORD>(size));
        RegCloseKey(key);
    };
    const auto read = [](HKEY root, const char* path, REGSAM view,
                         const char* name) -> std::optional<std::string> {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, ToWide(path).c_str(), 0, KEY_QUERY_VALUE | view, &key) != 0)
            return std::nullopt;
        wchar_t data[512];
        DWORD size = sizeof data;
        DWORD type = 0;
        const LONG status = RegQueryValueExW(key, ToWide(name).c_str(), nullptr, &type,
                                             reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (status != 0)
            return std::nullopt;
        if (type == REG_SZ)
            return ToUtf8(std::wstring_view(data, size / sizeof(wchar_t)));
        return std::string(reinterpret_cast<const char*>(data), size);
    };
    const std::string wowData(kWowCommand, sizeof kWowCommand);  // with its NUL
    set(HKEY_LOCAL_MACHINE, kRunKey, KEY_WOW64_32KEY, kWowName, REG_SZ, wowData);
    set(HKEY_CURRENT_USER, kApproved, 0, kEntryName, REG_BINARY,
        std::string("\x03\0\0\0\x10\x20\x30\x40\x50\x60\x70\x01", 12));

    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);
    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    {
        RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
        ASSERT_TRUE(WaitFor([&] { return rows.Find(kWowName) >= 0; }, 5s))
            << "the 32-bit view's entry is not listed";
        const int wow = rows.Find(kWowName);
        const int marked = rows.Find(kEntryName);
        EXPECT_EQ(rows.Text(wow, 1), "Enabled");
        EXPECT_EQ(rows.Text(wow, 2), "Registry(Machine Run 32-bit)");
        EXPECT_EQ(rows.Text(wow, 5), kWowCommand);
        ASSERT_GE(marked, 0);
        EXPECT_EQ(rows.Text(marked, 1), "Disabled (by Windows)");
        Sleep(500);
        SaveScreenshot(manager, "startup-manager-views");

        rows.Select(wow);
        Command(manager, startup::kIdToggle);
        EXPECT_TRUE(WaitFor([&] { return rows.Text(wow, 1) == "Disabled"; }, 5s));
        rows.Select(marked);
        Command(manager, startup::kIdToggle);
        EXPECT_TRUE(WaitFor([&] { return rows.Text(marked, 1) == "Enabled"; }, 5s));
        Command(manager, startup::kIdJustApply);
        EXPECT_TRUE(WaitFor(
            [&] { return !read(HKEY_LOCAL_MACHINE, kRunKey, KEY_WOW64_32KEY, kWowName); }, 5s))
            << "the 32-bit view's value is still there";
        EXPECT_TRUE(WaitFor([&] {
            const auto mark = read(HKEY_CURRENT_USER, kApproved, 0, kEntryName);
            return mark && !mark->empty() && (*mark)[0] == '\x02';
        }, 5s)) << "Windows' mark still switches the entry off";
        EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
        EXPECT_NE(ReadFileText(MachineRecordFile()).find("Registry(Machine Run 32-bit)"),
                  std::string::npos);
        ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
        ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
    }
    CloseManager(manager);

    // Reopened and enabled: the entry goes back into the 32-bit view, as it was.
    manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kWowName) >= 0; }, 5s));
    const int wow = rows.Find(kWowName);
    EXPECT_EQ(rows.Text(wow, 1), "Disabled");
    EXPECT_EQ(rows.Text(rows.Find(kEntryName), 1), "Enabled");
    rows.Select(wow);
    Command(manager, startup::kIdToggle);
    EXPECT_TRUE(WaitFor([&] { return rows.Text(wow, 1) == "Enabled"; }, 5s));
    Command(manager, startup::kIdJustApply);
    EXPECT_TRUE(WaitFor(
        [&] { return read(HKEY_LOCAL_MACHINE, kRunKey, KEY_WOW64_32KEY, kWowName) == wowData; },
        5s))
        << "not back in the 32-bit view";
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, kRunKey, KEY_WOW64_64KEY, kWowName), std::nullopt)
        << "put into the other view";
    CloseManager(manager);

    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ToWide(kRunKey).c_str(), 0,
                      KEY_SET_VALUE | KEY_WOW64_32KEY, &key) == 0) {
        RegDeleteValueW(key, ToWide(kWowName).c_str());
        RegCloseKey(key);
    }
    if (RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(kApproved).c_str(), 0, KEY_SET_VALUE, &key) == 0) {
        RegDeleteValueW(key, ToWide(kEntryName).c_str());
        RegCloseKey(key);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, StartupManagerAtDpi, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return "At" + std::to_string(param.param);
                         });

// The marks a profile holds are what an apply carries out: the entry disabled and saved to a
// profile, enabled again by hand, then the profile loaded and "&Just Apply" chosen: the value
// leaves the Run key and its record, as the profile gave it, goes to SaveProf.pro.
TEST_F(StartupManager, LoadedProfileIsWhatJustApplyCarriesOut) {
    const std::string temp = TempPath();
    ASSERT_FALSE(temp.empty());
    profile_ = temp + "vorlane-e2e-apply.pro";
    DeleteFileW(ToWide(profile_).c_str());
    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);
    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s));
    const int row = rows.Find(kEntryName);
    rows.Select(row);
    Command(manager, startup::kIdToggle);
    ASSERT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Disabled"; }, 5s));
    const std::string record = RecordOf(rows, row);
    ChooseFile(manager, startup::kIdSaveProfile, profile_);
    ASSERT_TRUE(WaitFor([&] { return ReadFileText(profile_).find(record) != std::string::npos; }, 5s))
        << "the profile does not hold the disabled row:\n" << ReadFileText(profile_);

    Command(manager, startup::kIdToggle);
    ASSERT_TRUE(WaitFor([&] { return rows.Text(row, 1) == "Enabled"; }, 5s));
    ChooseFile(manager, startup::kIdLoadProfile, profile_);
    ASSERT_TRUE(WaitFor([&] {
        const int r = rows.Find(kEntryName);
        return r >= 0 && rows.Text(r, 1) == "Disabled";
    }, 5s)) << "the profile's mark did not come back";
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand)) << "loading applied";

    Command(manager, startup::kIdJustApply);
    EXPECT_TRUE(WaitFor([&] { return !RunValue().has_value(); }, 5s))
        << "the Run value is still there";
    EXPECT_EQ(ReadFileText(RecordFile()), record);
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
    EXPECT_EQ(rows.Text(rows.Find(kEntryName), 1), "Disabled");
    CloseManager(manager);
}

// A Run value named in Cyrillic, read back by the test itself (type and data as stored, never
// expanded), and the record file's raw bytes.
constexpr char kCyrillicName[] = "Редактор";
// The name in code page 1251, as SaveProf.pro must hold it.
constexpr char kCyrillicName1251[] = "\xD0\xE5\xE4\xE0\xEA\xF2\xEE\xF0";
constexpr wchar_t kCyrillicData[] = L"%SystemRoot%\\vorlane-e2e-missing\\editor.exe /tray";

struct StoredValue {
    DWORD type = 0;
    std::wstring data;
    bool operator==(const StoredValue&) const = default;
};

std::optional<StoredValue> CyrillicValue() {
    const std::wstring name = ToWide(kCyrillicName);
    DWORD type = 0;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, ToWide(kRunKey).c_str(), name.c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, ToWide(kRunKey).c_str(), name.c_str(),
                     RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(wcsnlen(data.c_str(), data.size()));
    return StoredValue{type, data};
}

class StartupManagerCyrillic : public StartupManager {
protected:
    void SetUp() override {
        StartupManager::SetUp();
        HKEY key = nullptr;
        ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, kRunKey, &key), ERROR_SUCCESS);
        const std::wstring name = ToWide(kCyrillicName);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_EXPAND_SZ,
                                 reinterpret_cast<const BYTE*>(kCyrillicData),
                                 sizeof kCyrillicData),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override {
        StartupManager::TearDown();
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, ToWide(kRunKey).c_str(), 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, ToWide(kCyrillicName).c_str());
            RegCloseKey(key);
        }
    }

    // Opens the manager, finds the Cyrillic row under its own name, marks it Disabled and
    // chooses "&Just Apply".
    HWND DisableAndApply(std::optional<RemoteList>& rows) {
        app_.emplace();
        EXPECT_TRUE(app_->started());
        menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
        if (menu_ == nullptr) {
            ADD_FAILURE() << "no main menu";
            return nullptr;
        }
        HWND manager = OpenManager();
        if (manager == nullptr)
            return nullptr;
        rows.emplace(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
        if (!WaitFor([&] { return rows->Find(kCyrillicName) >= 0; }, 5s)) {
            ADD_FAILURE() << "the Cyrillic Run value is not listed under its name";
            return nullptr;
        }
        const int row = rows->Find(kCyrillicName);
        EXPECT_EQ(rows->Text(row, 2), "Registry(User Run)");
        Sleep(500);
        SaveScreenshot(manager, "startup-cyrillic-listed");
        rows->Select(row);
        Command(manager, startup::kIdToggle);
        EXPECT_TRUE(WaitFor([&] { return rows->Text(row, 1) == "Disabled"; }, 5s));
        Command(manager, startup::kIdJustApply);
        return manager;
    }

    const StoredValue seeded_{REG_EXPAND_SZ, kCyrillicData};
};

// Under code page 1252 (the tests' default locale) the record file cannot hold the name: the
// disable is refused with one message that says why, and the value stays exactly as it was.
TEST_F(StartupManagerCyrillic, ListedUnderItsNameAndRefusedWhereTheCodePageCannotRecordIt) {
    ASSERT_EQ(GetACP(), 1252u) << "this test runs under a Western locale (LANG=C.UTF-8)";
    std::optional<RemoteList> rows;
    HWND manager = DisableAndApply(rows);
    ASSERT_NE(manager, nullptr);
    HWND message = app_->WaitForWindow("#32770", "Vorlane", 10s);
    ASSERT_NE(message, nullptr) << "no message about the name";
    const std::string text = WindowText(GetDlgItem(message, 0xFFFF));
    EXPECT_NE(text.find(kCyrillicName), std::string::npos) << text;
    EXPECT_NE(text.find("code page"), std::string::npos) << text;
    Sleep(300);
    SaveScreenshot(message, "startup-cyrillic-refused");
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "more than one message";
    EXPECT_EQ(CyrillicValue(), std::optional<StoredValue>(seeded_));
    EXPECT_EQ(ReadFileText(RecordFile()).find(kCyrillicName1251), std::string::npos);
    CloseManager(manager);
}

// Under code page 1251 the same value is disabled and enabled again with "&Just Apply", and
// comes back with its name, type and data. Wine takes the code page from the Unix locale that
// the whole test process starts under (a started program inherits it), so ctest runs this suite
// apart, under ru_RU.UTF-8.
using StartupManagerCodePage1251 = StartupManagerCyrillic;

TEST_F(StartupManagerCodePage1251, CyrillicRunValueRoundTripsExactly) {
    ASSERT_EQ(GetACP(), 1251u) << "run under LANG=ru_RU.UTF-8 (scripts/setup.sh generates it)";
    std::optional<RemoteList> rows;
    HWND manager = DisableAndApply(rows);
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !CyrillicValue().has_value(); }, 5s))
        << "the value is still there";
    EXPECT_NE(ReadFileText(RecordFile()).find(kCyrillicName1251), std::string::npos)
        << ReadFileText(RecordFile());
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
    CloseManager(manager);

    manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList reopened(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return reopened.Find(kCyrillicName) >= 0; }, 5s));
    const int row = reopened.Find(kCyrillicName);
    EXPECT_EQ(reopened.Text(row, 1), "Disabled");
    reopened.Select(row);
    Command(manager, startup::kIdToggle);
    EXPECT_TRUE(WaitFor([&] { return reopened.Text(row, 1) == "Enabled"; }, 5s));
    Command(manager, startup::kIdJustApply);
    EXPECT_TRUE(WaitFor([&] { return CyrillicValue().has_value(); }, 5s)) << "it did not return";
    EXPECT_EQ(CyrillicValue(), std::optional<StoredValue>(seeded_));
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "the apply reported a problem";
    CloseManager(manager);
}

}  // namespace
}  // namespace vorlane::e2e

namespace vorlane::e2e {
namespace {

// The journal window in each shipped pack at each DPI: the entry disabled with "&Just Apply" is
// the newest run, listed under the Startup Manager's name; Restore shows what it will write,
// and on Yes the value is back in the Run key, read here through the registry itself, with the
// restore listed as a run of its own.
struct JournalPack {
    const char* file;
    const char* caption;
    const char* whenHeader;
    const char* startupTool;
    const char* restoreTool;
    const char* restored;
    const char* enabled;
};
constexpr JournalPack kJournalPacks[] = {
    {"English.ini", "Journal", "When", "Startup Manager", "Restore", "The run was restored.",
     "Enabled"},
    {"German.ini", "Journal", "Zeitpunkt", "Autostart-Manager", "Wiederherstellung",
     "Der Lauf wurde wiederhergestellt.", "Aktiviert"},
    {"Indonesian.ini", "Jurnal", "Waktu", "Pengelola Startup", "Pemulihan",
     "Proses ini telah dipulihkan.", "Aktif"},
};

class StartupJournalWindow
    : public StartupManager,
      public ::testing::WithParamInterface<std::tuple<int, std::size_t>> {
protected:
    int Dpi() const override { return std::get<0>(GetParam()); }
    const JournalPack& Pack() const { return kJournalPacks[std::get<1>(GetParam())]; }
};

TEST_P(StartupJournalWindow, JustApplyThenRestoreTheRun) {
    const JournalPack& pack = Pack();
    HKEY language = nullptr;
    ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, kLanguageKey, &language), ERROR_SUCCESS);
    SetRegText(language, "Name", pack.file);
    RegCloseKey(language);
    const std::string shot = std::string("journal-") +
                             std::string(pack.file, std::string_view(pack.file).find('.')) + "-" +
                             std::to_string(Dpi());

    app_.emplace();
    ASSERT_TRUE(app_->started());
    menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
    ASSERT_NE(menu_, nullptr);
    HWND manager = OpenManager();
    ASSERT_NE(manager, nullptr);
    RemoteList rows(app_->pid(), GetDlgItem(manager, startup::kIdManagerList));
    ASSERT_TRUE(WaitFor([&] { return rows.Find(kEntryName) >= 0; }, 5s));
    rows.Select(rows.Find(kEntryName));
    Command(manager, startup::kIdToggle);
    Command(manager, startup::kIdJustApply);
    ASSERT_TRUE(WaitFor([&] { return !RunValue().has_value(); }, 5s))
        << "the Run value is still there";
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));

    Command(manager, startup::kIdOpenJournal);
    HWND journal = app_->WaitForWindow(ui::kJournalWindowClass, pack.caption);
    ASSERT_NE(journal, nullptr) << "the journal window did not open";
    RemoteListView runs(app_->pid(), GetDlgItem(journal, ui::kIdJournalList));
    ASSERT_TRUE(WaitFor([&] { return runs.Count() > 0; }, 5s)) << "no run listed";
    EXPECT_EQ(runs.Header(0), pack.whenHeader);
    EXPECT_EQ(runs.Text(0, 1), pack.startupTool);
    EXPECT_EQ(runs.Text(0, 2), "1");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(journal, ui::kIdJournalRestore)));
    runs.Select(0);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(GetDlgItem(journal, ui::kIdJournalRestore)); }, 5s));
    Sleep(300);
    SaveScreenshot(journal, shot);

    PostMessageW(journal, WM_COMMAND, MAKEWPARAM(ui::kIdJournalRestore, BN_CLICKED), 0);
    HWND confirm = app_->WaitForWindow("#32770", pack.caption, 10s);
    ASSERT_NE(confirm, nullptr) << "no confirmation";
    const std::string question = WindowText(GetDlgItem(confirm, 0xFFFF));
    EXPECT_NE(question.find(std::string("set HKEY_CURRENT_USER\\") + kRunKey + "\\" + kEntryName),
              std::string::npos)
        << question;
    EXPECT_FALSE(RunValue().has_value()) << "the preview wrote";
    Sleep(300);
    SaveScreenshot(confirm, shot + "-confirm");
    PostMessageW(confirm, WM_COMMAND, IDYES, 0);

    HWND result = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        result = FindTopWindow(app_->pid(), "#32770", pack.caption);
        return result != nullptr && result != confirm;
    }, 10s)) << "no result message";
    EXPECT_EQ(WindowText(GetDlgItem(result, 0xFFFF)), pack.restored);
    EXPECT_EQ(RunValue(), std::optional<std::string>(kEntryCommand));
    PostMessageW(result, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(result); }, 5s));
    EXPECT_EQ(runs.Text(0, 1), pack.restoreTool);
    EXPECT_EQ(runs.Text(1, 1), pack.startupTool);

    PostMessageW(journal, WM_COMMAND, MAKEWPARAM(ui::kIdJournalClose, BN_CLICKED), 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(journal); }, 5s)) << "the journal stayed open";
    EXPECT_TRUE(Visible(manager));
    // The manager scanned the machine again: the restored value is listed Enabled.
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(manager, startup::kIdToggle)));
    bool listedEnabled = false;
    for (int row = 0; row < rows.Count(); ++row)
        listedEnabled = listedEnabled ||
                        (rows.Text(row, 0) == kEntryName && rows.Text(row, 1) == pack.enabled);
    EXPECT_TRUE(listedEnabled) << "the list was not scanned again after the restore";
    CloseManager(manager);
}

INSTANTIATE_TEST_SUITE_P(DpiAndPack, StartupJournalWindow,
                         ::testing::Combine(::testing::Values(96, 144),
                                            ::testing::Values(std::size_t{0}, std::size_t{1},
                                                              std::size_t{2})),
                         [](const auto& row) {
                             const std::string_view file =
                                 kJournalPacks[std::get<1>(row.param)].file;
                             return std::string(file.substr(0, file.find('.'))) + "At" +
                                    std::to_string(std::get<0>(row.param));
                         });

}  // namespace
}  // namespace vorlane::e2e
