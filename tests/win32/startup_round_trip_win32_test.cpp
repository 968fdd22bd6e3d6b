// The startup manager's scan and apply on the real platform: Run keys in the registry (the
// machine's of both views, as 64-bit Wine has them), Startup folders with real shortcuts, win.ini
// through the profile functions (whose [windows] section lives in the registry on NT),
// SaveProf.pro in the real Windows folder. Disable, apply, scan again, enable, apply: the machine
// is then as it was, but for Windows' own mark of an entry it was told not to start, which
// enabling switched on. Every command named here is harmless: nothing of it exists, and a cold
// prefix start would run it.
#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_session.h"
#include "fakes/fake_settings.h"
#include "language/language.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/lock_win32.h"
#include "platform/win32/text_codec_win32.h"
#include "platform/win32/wide.h"
#include "scratch_folder_win32.h"
#include "startup/apply_engine.h"
#include "startup/manager_controller.h"
#include "startup/record_files.h"
#include "startup/startup_routines.h"
#include "startup/startup_scan.h"
#include "win32/prefix_turn_win32.h"
#include "win32/reg_exe_win32.h"

namespace vorlane::startup {
namespace {

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kApprovedRun[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
constexpr char kMissing[] = "C:\\vorlane-test-nothing-here\\";
// The entry Windows was told not to start: its Run value stays, its mark says "off".
constexpr char kMarked[] = "Vorlane Marked";
// The length is given because the bytes hold NULs: built from the literal alone, the string would
// end after its first byte. The test compares all 12 bytes with what the registry returns.
const std::string kOffMark("\x03\0\0\0\x10\x20\x30\x40\x50\x60\x70\x01", 12);
const std::string kOnMark("\x02\0\0\0\0\0\0\0\0\0\0\0", 12);

// Balances COM for the test's thread. A successful CoInitializeEx, S_FALSE for an already
// initialised thread included, needs one CoUninitialize; a failed one, such as a thread already in
// another apartment model, must get none. That is what initialised_ remembers.
class ComForThisThread {
public:
    ComForThisThread()
        : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    // A copy would carry initialised_ along and uninitialise COM a second time.
    ComForThisThread(const ComForThisThread&) = delete;
    ComForThisThread& operator=(const ComForThisThread&) = delete;
    ~ComForThisThread() {
        if (initialised_) {
            CoUninitialize();
        }
    }

private:
    bool initialised_;
};

// Stands in for the manager's window. It keeps only the messages, because that is how the tests
// tell an apply that went through (none) from one that was refused (one, with the reason in its
// text).
class NullView : public ManagerView {
public:
    void ShowRows(const StartupList&, std::size_t) override {}
    void ShowRowStatus(std::size_t, std::string_view) override {}
    void SetToggleCaption(std::string_view) override {}
    void EnableRemove(bool) override {}
    void ShowNote(bool) override {}
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void Close() override {}
    void ShowMainMenu() override {}
    std::vector<std::string> messages;
};

// Everything the scan reads, as one comparable picture.
using MachineState = std::map<std::string, std::string>;

class StartupRoundTrip : public ::testing::Test {
protected:
    // The tests of this fixture share the prefix's Run keys, Startup folders and record files:
    // one at a time.
    void SetUp() override {
        // A fatal failure here makes the framework skip the test body, so nothing is seeded into
        // keys and folders that another test may be using.
        ASSERT_TRUE(turn_.held());
        userStartup_ = GetShellFolder(shell_, platform::Shell::kCsidlStartup);
        commonStartup_ = GetShellFolder(shell_, platform::Shell::kCsidlCommonStartup);
        // Both folders become prefixes of paths that are written and deleted. An empty one would
        // leave "\Vorlane Test.lnk", a file in the root of the current drive.
        ASSERT_FALSE(userStartup_.empty());
        ASSERT_FALSE(commonStartup_.empty());
        winIni_ = WinIniPath(files_);
        ASSERT_FALSE(winIni_.empty());
        recordFile_ = RecordFilePath(files_);
        userRecordFile_ = FindRecordPaths(files_, shell_).user;
        ASSERT_FALSE(userRecordFile_.empty());
        // Read before a test writes its own Load line, since TearDown puts this text back.
        originalLoad_ = ReadIniText(ini_, "Windows", "Load", winIni_);
    }
    void TearDown() override {
        // Runs after failed tests too, so it expects any mixture of leftovers: a value that the
        // test itself moved away is simply not found, and the results of the deletes are ignored.
        for (const auto& [root, path, name, view] : seededValues_) {
            HKEY key = nullptr;
            // The view must be the one the value was seeded with. The machine's Run key has the
            // same path in both views, and without the flag the 32-bit "Vorlane Machine" would
            // stay behind.
            if (RegOpenKeyExA(root, path, 0, KEY_SET_VALUE | view, &key) == ERROR_SUCCESS) {
                RegDeleteValueA(key, name);
                RegCloseKey(key);
            }
        }
        DeleteFileA((userStartup_ + "\\Vorlane Test.lnk").c_str());
        DeleteFileA((commonStartup_ + "\\Vorlane Common.lnk").c_str());
        WritePrivateProfileStringA("Windows", "Load", originalLoad_.c_str(), winIni_.c_str());
        // A record file left here would be read by the next test's scan as entries that are
        // disabled. The round trip therefore asserts at its start that the machine's file is not
        // there.
        for (const std::string& path : {recordFile_, userRecordFile_}) {
            DeleteFileA(path.c_str());
            DeleteFileA(CompanionPathOf(path).c_str());
        }
        DeleteFileA((userStartup_ + "\\Vorlane Full.lnk").c_str());
    }

    // Writes one value and notes it for TearDown. `path` and `name` are kept as pointers, so they
    // must outlive the test body, as literals and the constants above do. An ASSERT that fails in
    // here leaves only this helper, not the calling test.
    void SeedValue(HKEY root, const char* path, const char* name, const std::string& data,
                   REGSAM view = 0, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // Strings with their NUL, other data as given.
        const auto size = static_cast<DWORD>(type == REG_SZ ? data.size() + 1 : data.size());
        // For REG_SZ the size reaches one past data.size(), which c_str() guarantees to be a NUL:
        // "a.exe" goes in as 6 bytes. The binary mark goes in as its 12 bytes.
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                 size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        // Noted only once the value is written, with its view, so that TearDown opens the same key
        // again.
        seededValues_.push_back({root, path, name, view});
    }

    // Builds the picture that the round trip compares before, between and after the applies. The
    // label or folder is part of each name, so two values called "Vorlane Machine" stay apart as
    // "HKLM Run\Vorlane Machine" and "HKLM Run 32-bit\Vorlane Machine". A place that is gone has
    // no entry at all, except the two win.ini lines, which are entered even when empty.
    MachineState State() {
        MachineState state;
        const struct {
            const char* label;
            platform::RegHandle root;
            const char* path;
            std::uint32_t view;
        } keys[] = {
            {"HKCU Run", platform::kHkeyCurrentUser, kRun, 0},
            {"HKLM Run", platform::kHkeyLocalMachine, kRun, 0},
            {"HKLM Run 32-bit", platform::kHkeyLocalMachine, kRun, platform::kKeyWow64_32Key},
            {"HKLM RunOnce", platform::kHkeyLocalMachine, kRunOnce, 0},
        };
        for (const auto& k : keys) {
            const platform::RegKey key = OpenRegKey(registry_, k.root, k.path, k.view);
            // A key that cannot be opened counts as one without values, so a prefix lacking
            // RunOnce gives a smaller picture and not a failure.
            const std::uint32_t count = key ? RegValueCount(registry_, key.Get()) : 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                std::string name;
                if (RegValueNameAt(registry_, key.Get(), i, name) != platform::kOk) {
                    break;
                }
                Reg1 reg1(registry_);
                reg1.SetRoot(k.root);
                reg1.SetKeyPath(k.path);
                reg1.SetValueName(name);
                // Without the view, the value of the same name in the default view would be read
                // and the two machine keys would look alike.
                reg1.SetView(k.view);
                state[std::string(k.label) + "\\" + name] = reg1.ReadValue();
            }
        }
        for (const std::string& folder : {userStartup_, commonStartup_}) {
            std::vector<std::string> names;
            files_.ListFiles(folder, names);
            for (const std::string& name : names) {
                // The status of the read is not looked at: a file that is no shortcut still gets
                // its entry, with this text wherever the call leaves it alone, so its
                // disappearance would be noticed too.
                std::string target = "(no shortcut)";
                shell_.ReadShortcutTarget(folder + "\\" + name, target);
                state[folder + "\\" + name] = target;
            }
        }
        HKEY approved = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kApprovedRun, 0, KEY_QUERY_VALUE, &approved) ==
            ERROR_SUCCESS) {
            // A mark longer than 64 bytes makes the query fail and leaves no "mark" entry; the
            // test's own marks have 12.
            char mark[64];
            DWORD length = sizeof mark;
            // The length that comes back cuts the string, not a NUL, because the marks contain
            // NULs.
            if (RegQueryValueExA(approved, kMarked, nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(mark), &length) == ERROR_SUCCESS) {
                state["mark"] = std::string(mark, length);
            }
            RegCloseKey(approved);
        }
        state["win.ini load"] = ReadIniText(ini_, "Windows", "Load", winIni_);
        state["win.ini run"] = ReadIniText(ini_, "Windows", "Run", winIni_);
        return state;
    }

    // Opens a manager on the real platform and toggles every row whose name is one of ours;
    // the entry that Windows keeps from starting only when `marked` is true.
    void ToggleOurs(ManagerController& manager, const std::string& expectedStatus, bool marked) {
        // Counted because a row that the scan missed would otherwise just not be visited, and the
        // loop would pass without it.
        std::size_t toggled = 0;
        for (std::size_t i = 0; i < manager.list().Count(); ++i) {
            const StartupItem& item = manager.list().Row(i).item;
            // Tested before the general prefix, which this name matches as well. Its status is
            // fixed in both rounds, since the mark decides it and not the manager's records.
            if (item.TaskName == kMarked) {
                EXPECT_EQ(item.Status, "Disabled (by Windows)");
                EXPECT_EQ(item.LoadFrom, "Registry(User Run)");
                if (!marked)
                    continue;
            } else if (item.TaskName.rfind("Vorlane", 0) == 0 || item.TaskName == "Win.ini Load") {
                EXPECT_EQ(item.Status, expectedStatus) << item.TaskName;
            } else {
                continue;
            }
            // Selection comes first: the click takes no row number, so it acts on the row selected
            // before it. `item` is not used after this point, so nothing depends on what the
            // toggle does to the row.
            manager.OnRowSelected(i);
            manager.OnToggleClick();
            ++toggled;
        }
        // The seven are the values User, Machine, Machine in the 32-bit view and Once, the
        // shortcuts Test and Common, and Win.ini Load. The marked entry makes eight.
        EXPECT_EQ(toggled, marked ? 8u : 7u);
    }

    // Declared first, so COM is ready before shell_ is built and is closed only after shell_ is
    // gone.
    ComForThisThread com_;
    platform::RegistryWin32 registry_;
    platform::FilesWin32 files_;
    platform::IniWin32 ini_;
    platform::ShellWin32 shell_;
    fakes::FakeClock clock_;
    fakes::FakeSettings settings_;
    // Built from the four members named here, so it has to be declared after them.
    language::Language language_{files_, ini_, clock_, settings_};
    fakes::FakeSession session_;
    NoLanguagePacks noPacks_;
    // Being a member, it is still there while TearDown cleans up, and goes only when the fixture
    // is destroyed.
    contract::PrefixTurn turn_{L"VorlaneStartupRoundTripTests"};
    std::string userStartup_;
    std::string commonStartup_;
    std::string winIni_;
    std::string recordFile_;
    std::string userRecordFile_;
    std::string originalLoad_;
    // What TearDown needs to find a value again. The texts are borrowed, not copied.
    struct Seeded {
        HKEY root;
        const char* path;
        const char* name;
        REGSAM view;
    };
    std::vector<Seeded> seededValues_;
};

TEST_F(StartupRoundTrip, DisableApplyRescanEnableApplyLeavesTheMachineAsItWas) {
    // An old record would put extra rows in the list and upset the counts of records checked
    // further down.
    ASSERT_FALSE(files_.FileExists(recordFile_)) << "a record file left from elsewhere";
    SeedValue(HKEY_CURRENT_USER, kRun, "Vorlane User", std::string(kMissing) + "user.exe /min");
    SeedValue(HKEY_LOCAL_MACHINE, kRun, "Vorlane Machine",
              "\"" + std::string(kMissing) + "machine.exe\" -quiet");
    SeedValue(HKEY_LOCAL_MACHINE, kRunOnce, "Vorlane Once", std::string(kMissing) + "once.exe");
    // The same name in the 32-bit view's Run key: another program, which goes back there.
    SeedValue(HKEY_LOCAL_MACHINE, kRun, "Vorlane Machine", std::string(kMissing) + "wow.exe /t",
              KEY_WOW64_32KEY);
    SeedValue(HKEY_CURRENT_USER, kRun, kMarked, std::string(kMissing) + "marked.exe");
    // The mark sits in a key of its own under the same value name as the Run entry; the pair makes
    // the entry one that Windows keeps from starting.
    SeedValue(HKEY_CURRENT_USER, kApprovedRun, kMarked, kOffMark, 0, REG_BINARY);
    ASSERT_EQ(shell_.WriteShortcut(userStartup_ + "\\Vorlane Test.lnk",
                                   std::string(kMissing) + "link.exe"),
              platform::kOk);
    ASSERT_EQ(shell_.WriteShortcut(commonStartup_ + "\\Vorlane Common.lnk",
                                   std::string(kMissing) + "common.exe"),
              platform::kOk);
    // Longer than the 126 characters a fixed buffer once cut it to: it must come back whole.
    const std::string load = std::string(kMissing) + std::string(180, 'l') + "\\load.exe /x";
    ASSERT_EQ(ini_.WriteString(winIni_, "Windows", "Load", load), platform::kOk);
    // Taken after all the seeding, so the final comparison covers the test's entries and whatever
    // else the machine had.
    const MachineState start = State();
    // Shows that the picture really holds the seeded data. If State() missed them, the comparisons
    // below would pass while proving nothing. The load line has 29 + 180 + 12 = 221 characters.
    ASSERT_EQ(start.at("win.ini load"), load);
    ASSERT_EQ(start.at(userStartup_ + "\\Vorlane Test.lnk"), std::string(kMissing) + "link.exe");

    const StartupPorts ports{registry_, files_, ini_, shell_, language_};
    {
        // The view and manager live in this block only. The second round starts with a new
        // manager, which can know of the disabled entries only from what the first one left on the
        // machine.
        NullView view;
        ManagerController manager(view, ports, session_, noPacks_, [] { return false; });
        manager.OnLoad();
        ToggleOurs(manager, "Enabled", false);
        manager.OnJustApply();
        // front() is evaluated only when the expectation fails, which means that there is a
        // message; on an empty list it is never reached.
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    }
    const MachineState disabled = State();
    // Goes through the places of the first picture. A place that vanished without being expected
    // to makes at() throw, which also fails the test.
    for (const auto& [place, value] : start) {
        const bool ours = place.find("Vorlane") != std::string::npos;
        if (place == "win.ini load") {
            // Load is a line in a file, not a value of its own, so disabling it shows as empty
            // text where the other entries vanish.
            EXPECT_EQ(disabled.at(place), "");
        } else if (place == "mark" || place.find(kMarked) != std::string::npos) {
            EXPECT_EQ(disabled.at(place), value) << "left alone: " << place;
        } else if (ours) {
            EXPECT_EQ(disabled.count(place), 0u) << place << " is still there";
        } else {
            EXPECT_EQ(disabled.at(place), value) << place;
        }
    }
    // The user's two entries in the user's own file, the machine's five in the machine's.
    std::string records;
    ASSERT_EQ(files_.ReadFile(recordFile_, records), platform::kOk);
    // The machine's are the Run value of each view, the RunOnce value, the shortcut in the common
    // folder and the win.ini line. The user's two are the Run value and the shortcut in their own
    // folder.
    EXPECT_EQ(ParseRecords(records).size(), 5u);
    ASSERT_EQ(files_.ReadFile(userRecordFile_, records), platform::kOk);
    EXPECT_EQ(ParseRecords(records).size(), 2u);

    {
        NullView view;
        ManagerController manager(view, ports, session_, noPacks_, [] { return false; });
        manager.OnLoad();
        // The marked entry is toggled only in this round. It was never in the record files:
        // enabling it changes the mark and leaves its Run value as it was.
        ToggleOurs(manager, "Disabled", true);
        manager.OnJustApply();
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    }
    MachineState end = State();
    EXPECT_EQ(end.at("mark"), kOnMark) << "switched on again";
    // The mark is the one intended difference. With it checked above and set back here, the whole
    // pictures can be compared at once, which would also show an entry that was added.
    end["mark"] = kOffMark;
    EXPECT_EQ(end, start);
    EXPECT_FALSE(files_.FileExists(recordFile_));
    EXPECT_FALSE(files_.FileExists(userRecordFile_));
}

// Read with the platform's own calls, apart from the code under test.
std::string RawValue(const wchar_t* name, DWORD& type) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return "(no key)";
    }
    BYTE data[512];
    DWORD length = sizeof data;
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, data, &length);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::string(reinterpret_cast<char*>(data), length)
                                   : "(no value)";
}

// The status is dropped: the preset text stands for a file that could not be read, so callers can
// compare against "(no file)" as they would against contents.
std::string FileBytes(const std::string& path) {
    std::string bytes = "(no file)";
    platform::FilesWin32().ReadFile(path, bytes);
    return bytes;
}

TEST_F(StartupRoundTrip, AnExpandableValueAndAFullShortcutComeBackExactly) {
    // The unexpanded text must survive along with its type. Put back as REG_SZ, the same
    // characters would no longer be expanded when the entry is started.
    SeedValue(HKEY_CURRENT_USER, kRun, "Vorlane Expand", "%SystemRoot%\\vorlane-none.exe /s", 0,
              REG_EXPAND_SZ);
    const std::string link = userStartup_ + "\\Vorlane Full.lnk";
    {
        IShellLinkW* shellLink = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                               IID_IShellLinkW,
                                               reinterpret_cast<void**>(&shellLink))));
        // The properties beyond the path are those that a shortcut rebuilt from its target alone
        // would lose. The test compares the file byte for byte, so a single lost one shows.
        shellLink->SetPath(L"C:\\vorlane-test-nothing-here\\tool.exe");
        shellLink->SetArguments(L"/tray --quiet");
        shellLink->SetWorkingDirectory(L"C:\\vorlane-test-nothing-here");
        shellLink->SetIconLocation(L"C:\\vorlane-test-nothing-here\\tool.ico", 3);
        // The key goes in the low byte and the modifiers in the high one: 'T' is 0x54 and Control
        // with Alt is 0x02 | 0x04, which gives 0x0654.
        shellLink->SetHotkey(MAKEWORD('T', HOTKEYF_CONTROL | HOTKEYF_ALT));
        shellLink->SetShowCmd(SW_SHOWMINNOACTIVE);
        shellLink->SetDescription(L"Vorlane full shortcut");
        IPersistFile* file = nullptr;
        ASSERT_TRUE(SUCCEEDED(
            shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
        const std::wstring wide(link.begin(), link.end());
        EXPECT_TRUE(SUCCEEDED(file->Save(wide.c_str(), TRUE)));
        file->Release();
        shellLink->Release();
    }
    DWORD type = 0;
    // The reference for the end of the test, taken before any manager has run.
    const std::string value = RawValue(L"Vorlane Expand", type);
    ASSERT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    const std::string linkBytes = FileBytes(link);
    ASSERT_NE(linkBytes, "(no file)");

    const StartupPorts ports{registry_, files_, ini_, shell_, language_};
    // The word is the status expected before the toggle, so the first round disables both entries
    // and the second enables them, each with a manager that scans afresh.
    for (const char* status : {"Enabled", "Disabled"}) {
        NullView view;
        ManagerController manager(view, ports, session_, noPacks_, [] { return false; });
        manager.OnLoad();
        for (std::size_t i = 0; i < manager.list().Count(); ++i) {
            const StartupItem& item = manager.list().Row(i).item;
            if (item.TaskName == "Vorlane Expand" || item.TaskName == "Vorlane Full") {
                EXPECT_EQ(item.Status, status) << item.TaskName;
                manager.OnRowSelected(i);
                manager.OnToggleClick();
            }
        }
        manager.OnJustApply();
        EXPECT_TRUE(view.messages.empty()) << view.messages.front();
        // Only the round that found them enabled leaves both places empty. The string_view makes
        // this a comparison of text; two char pointers would be compared as addresses.
        if (std::string_view(status) == "Enabled") {
            EXPECT_EQ(RawValue(L"Vorlane Expand", type), "(no value)");
            EXPECT_EQ(FileBytes(link), "(no file)");
        }
    }
    // A new variable starting at 0: `type` already holds REG_EXPAND_SZ from the first read and
    // could hide a read that set nothing.
    DWORD typeAfter = 0;
    EXPECT_EQ(RawValue(L"Vorlane Expand", typeAfter), value);
    EXPECT_EQ(typeAfter, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(FileBytes(link), linkBytes);
}

// SaveProf.pro is in the ANSI code page (Wine takes it from the Unix locale: LANG=ru_RU.UTF-8
// gives 1251). Under 1251 the Cyrillic name is recorded in it and comes back under its own
// name; under any other the disable is refused and nothing changes.
TEST_F(StartupRoundTrip, ACyrillicValueNameIsKeptInItsCodePageAndRefusedOutsideIt) {
    // The same eight letters appear in three encodings here: UTF-16 for the registry calls, UTF-8
    // for the manager's list, and code page 1251 for the record file. The second letter, for
    // instance, is U+0435, then D0 B5, then E5. Escapes keep them independent of the source file's
    // encoding.
    const wchar_t* const name = L"Vorlane \x0420\x0435\x0434\x0430\x043A\x0442\x043E\x0440";
    const std::string utf8Name =
        "Vorlane \xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80";
    const std::wstring data = L"C:\\vorlane-test-nothing-here\\editor.exe";
    // Written directly and not through SeedValue, whose ANSI calls cannot carry this name under
    // other code pages. So TearDown does not know of it, and the handle stays open until the test
    // deletes the value itself.
    HKEY run = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                              0, nullptr, 0, KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &run,
                              nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the terminator: 39 characters and the NUL make 40 * 2 =
    // 80.
    ASSERT_EQ(RegSetValueExW(run, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    DWORD type = 0;
    const std::string before = RawValue(name, type);

    platform::TextCodecWin32 codec;
    StartupPorts ports{registry_, files_, ini_, shell_, language_};
    // This test gives the ports a codec, which they hold as a pointer; it is declared before them
    // and outlives each manager made below.
    ports.codec = &codec;
    // One full round with its own manager: scan, toggle the one row, apply. It returns a copy of
    // the messages, since the view ends with the call.
    const auto toggleAndApply = [&](const char* expectedStatus) {
        NullView view;
        ManagerController manager(view, ports, session_, noPacks_, [] { return false; });
        manager.OnLoad();
        bool found = false;
        for (std::size_t i = 0; i < manager.list().Count(); ++i) {
            const StartupItem& item = manager.list().Row(i).item;
            if (item.TaskName == utf8Name) {
                EXPECT_EQ(item.Status, expectedStatus);
                manager.OnRowSelected(i);
                manager.OnToggleClick();
                found = true;
            }
        }
        // Without this a name garbled by the scan would leave nothing toggled, and the apply would
        // succeed by doing nothing.
        EXPECT_TRUE(found) << "the Cyrillic name is listed as itself";
        manager.OnJustApply();
        return view.messages;
    };

    // Decided when the test runs, because the code page belongs to the environment. Both branches
    // end with the value as it was before.
    if (GetACP() == 1251) {
        EXPECT_TRUE(toggleAndApply("Enabled").empty());
        EXPECT_EQ(RawValue(name, type), "(no value)");
        // The line end is part of the search, so the name has to finish there and not merely begin
        // like this.
        EXPECT_NE(FileBytes(userRecordFile_).find("Vorlane \xD0\xE5\xE4\xE0\xEA\xF2\xEE\xF0\r\n"),
                  std::string::npos)
            << "the name in code page 1251";
        EXPECT_TRUE(toggleAndApply("Disabled").empty());
        EXPECT_EQ(RawValue(name, type), before);
    } else {
        const std::vector<std::string> messages = toggleAndApply("Enabled");
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("code page"), std::string::npos) << messages[0];
        EXPECT_EQ(RawValue(name, type), before);
        // The refusal comes before anything is recorded, so the registry and the record file agree
        // that the entry is still enabled.
        EXPECT_EQ(FileBytes(userRecordFile_), "(no file)");
    }
    // The one clean-up for this value, in both branches; the code page 1251 round has put it back
    // by now.
    RegDeleteValueW(run, name);
    RegCloseKey(run);
}

// ---- the registry as another program sees it ---------------------------------------------------

// The values of one key as Wine's reg.exe exports them, name to data: a string as its text, any
// other type as reg.exe spells it ("hex(2):25,00,..."). Another process reads the registry and
// writes a UTF-16LE .reg file, which is read here, apart from the code under test. A key that is
// not there gives no values.
std::map<std::string, std::string> ExportedValues(const std::string& key) {
    testing_win32::ScratchFolder folder("reg-export");
    const std::string file = folder.path() + "\\export.reg";
    // Both arguments are quoted because key names and paths may hold spaces, and /y lets reg.exe
    // overwrite without asking. Success is judged by whether the file can be read, not by this
    // call.
    testing_win32::RunRegExe(L"export \"" + platform::Widen(key) + L"\" \"" +
                             platform::Widen(file) + L"\" /y");

    std::string bytes;
    if (platform::FilesWin32().ReadFile(file, bytes) != platform::kOk) {
        return {};  // reg.exe writes nothing for a missing key
    }
    // On this platform wchar_t is 16 bits wide and little-endian like the file, so the bytes can
    // be copied without conversion, two to a character.
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    // The byte order mark would otherwise be the first character of the first line.
    if (!text.empty() && text.front() == 0xFEFF) {
        text.erase(0, 1);
    }
    // Logical lines: a hex value goes on after a closing backslash.
    std::vector<std::wstring> lines;
    std::wstring line;
    // Runs one step past the last character, so that a last line without a line end is added as
    // well.
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at < text.size() && text[at] != L'\n') {
            if (text[at] != L'\r') {
                line += text[at];
            }
            continue;
        }
        if (!line.empty() && line.back() == L'\\' && line.find(L"=hex") != std::wstring::npos) {
            line.pop_back();
            while (at + 1 < text.size() && text[at + 1] == L' ') {
                ++at;
            }
            continue;
        }
        lines.push_back(std::move(line));
        // A moved-from string may hold anything, so it is emptied explicitly before the next line
        // is gathered.
        line.clear();
    }
    // "..." with \\ and \" as one character each; `at` moves past the closing quote.
    const auto quoted = [](const std::wstring& from, std::size_t& at) {
        std::wstring out;
        for (++at; at < from.size() && from[at] != L'"'; ++at) {
            if (from[at] == L'\\' && at + 1 < from.size()) {
                ++at;
            }
            out += from[at];
        }
        ++at;
        return out;
    };
    std::map<std::string, std::string> values;
    bool inKey = false;
    for (const std::wstring& l : lines) {
        if (!l.empty() && l.front() == L'[') {
            // The two characters taken off are the brackets: "[AB]" has size 4, so 2 are compared
            // from index 1. Case is ignored, as the registry does for key names. An export also
            // contains the subkeys, and their headers switch inKey off again.
            inKey = CompareStringOrdinal(l.c_str() + 1, static_cast<int>(l.size() - 2),
                                         platform::Widen(key).c_str(), -1, TRUE) == CSTR_EQUAL;
            continue;
        }
        // Values start with a quoted name. The key's default value is written with @ and is left
        // out.
        if (!inKey || l.empty() || l.front() != L'"') {
            continue;
        }
        std::size_t at = 0;
        const std::wstring name = quoted(l, at);
        if (at >= l.size() || l[at] != L'=') {
            continue;
        }
        ++at;
        // After the equals sign, a quote means a string, which is unescaped; anything else is kept
        // as spelled to the end of the line.
        const std::wstring data = at < l.size() && l[at] == L'"' ? quoted(l, at) : l.substr(at);
        values[platform::Narrow(name)] = platform::Narrow(data);
    }
    return values;
}

const std::string kUserRunKey = std::string("HKEY_CURRENT_USER\\") + kRun;
const std::string kMachineRunKey = std::string("HKEY_LOCAL_MACHINE\\") + kRun;

// Exports afresh on each call, so the answer is the registry's present state. A missing key and a
// missing value give the same text.
std::string Exported(const std::string& key, const std::string& name) {
    const auto values = ExportedValues(key);
    const auto it = values.find(name);
    return it == values.end() ? "(no value)" : it->second;
}

// One manager window of one session, as the apply engine sees it: its own list and snapshot, its
// own hold on the machine-wide lock, over the real registry and files.
struct Session {
    // The ports are a copy, so each session can point them at its own lock. That pointer leads
    // into this very object: a Session must stay where it was built, as a copy would go on using
    // the first one's lock.
    explicit Session(const StartupPorts& base) : ports(base) { ports.lock = &lock; }
    void Scan() {
        // Emptied first, so a rescan keeps no row of the previous one. Scan has to come before
        // Apply, which works with the list and snapshot that it leaves.
        list.Clear();
        StartupScan(ports, list).FullScan(snapshot);
    }
    // Gives the first row of that name, or null. The pointer leads into the list, so it must be
    // fetched again after each Scan.
    StartupRow* Row(std::string_view task) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            if (list.Row(i).item.TaskName == task) {
                return &list.Row(i);
            }
        }
        return nullptr;
    }
    // A new engine for each apply; what carries over from one to the next is the session's list
    // and snapshot.
    ApplyReport Apply() { return ApplyEngine(ports, list, snapshot, profile).ApplyNow(); }

    platform::NamedLockWin32 lock;
    StartupPorts ports;
    StartupList list;
    Snapshot snapshot;
    std::vector<StartupItem> profile;
};

TEST_F(StartupRoundTrip, TwoSessionsKeepEachOthersMachineRecords) {
    const std::string command = std::string(kMissing) + "shared.exe /s";
    SeedValue(HKEY_LOCAL_MACHINE, kRun, "Vorlane Shared", command);
    const StartupPorts ports{registry_, files_, ini_, shell_, language_};
    Session a(ports);
    Session b(ports);
    // Both scan while the entry is still enabled, so b's list and snapshot are out of date once a
    // has applied. That is the case under test.
    a.Scan();
    b.Scan();

    ASSERT_NE(a.Row("Vorlane Shared"), nullptr);
    // Sets the wanted status directly in the row, in place of a manager's toggle; Apply then acts
    // on it.
    a.Row("Vorlane Shared")->item.Status = "Disabled";
    ASSERT_TRUE(a.Apply().ok());
    EXPECT_EQ(Exported(kMachineRunKey, "Vorlane Shared"), "(no value)");
    // One record is six lines: name, status, place, whose it is, when it runs, and the command.
    // The place names the view, so that the value can go back into the right key.
    const std::string record = "Vorlane Shared\r\nDisabled\r\nRegistry(Machine Run 64-bit)\r\n"
                               "All Users\r\nAny User Logs On\r\n" + command + "\r\n";
    EXPECT_EQ(FileBytes(recordFile_), record);

    // The other session never saw it disabled; its apply with nothing marked keeps the record.
    ASSERT_TRUE(b.Apply().ok());
    EXPECT_EQ(FileBytes(recordFile_), record);
    EXPECT_EQ(Exported(kMachineRunKey, "Vorlane Shared"), "(no value)");

    // Listed there once it scans again, and put back from there.
    b.Scan();
    ASSERT_NE(b.Row("Vorlane Shared"), nullptr);
    EXPECT_EQ(b.Row("Vorlane Shared")->item.Status, "Disabled");
    b.Row("Vorlane Shared")->item.Status = "Enabled";
    ASSERT_TRUE(b.Apply().ok());
    EXPECT_EQ(Exported(kMachineRunKey, "Vorlane Shared"), command);
    EXPECT_EQ(FileBytes(recordFile_), "(no file)");
}

// The shell as one user of the machine sees it: that user's own application-data folder.
class UserShell final : public platform::ShellWin32 {
public:
    explicit UserShell(std::string appData) : appData_(std::move(appData)) {}
    platform::Status SpecialFolderPath(int csidl, std::string& path) noexcept override {
        // The create flag is masked off before the comparison, so a request with it and one
        // without it both get this user's folder. Other folders stay the real ones.
        if ((csidl & ~platform::Shell::kCsidlFlagCreate) == kCsidlAppData) {
            path = appData_;
            return platform::kOk;
        }
        return ShellWin32::SpecialFolderPath(csidl, path);
    }

private:
    std::string appData_;
};

TEST_F(StartupRoundTrip, AUsersRecordIsNoneOfAnotherUsers) {
    const std::string command = std::string(kMissing) + "mine.exe";
    SeedValue(HKEY_CURRENT_USER, kRun, "Vorlane Mine", command);
    // Folders and shells are declared before the sessions that use them, so they are destroyed
    // after them. The two sessions share one registry and differ only in where their own records
    // are kept.
    testing_win32::ScratchFolder homeA("user-a");
    testing_win32::ScratchFolder homeB("user-b");
    UserShell shellA(homeA.path());
    UserShell shellB(homeB.path());
    Session a(StartupPorts{registry_, files_, ini_, shellA, language_});
    Session b(StartupPorts{registry_, files_, ini_, shellB, language_});
    const std::string recordA = homeA.path() + "\\Vorlane\\SaveProf.pro";
    const std::string recordB = homeB.path() + "\\Vorlane\\SaveProf.pro";

    a.Scan();
    ASSERT_NE(a.Row("Vorlane Mine"), nullptr);
    a.Row("Vorlane Mine")->item.Status = "Disabled";
    ASSERT_TRUE(a.Apply().ok());
    EXPECT_EQ(Exported(kUserRunKey, "Vorlane Mine"), "(no value)");
    const std::string record = "Vorlane Mine\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
                               "Current User logs On\r\n" + command + "\r\n";
    EXPECT_EQ(FileBytes(recordA), record);
    EXPECT_EQ(FileBytes(recordFile_), "(no file)") << "not in the machine's file";

    // The other user neither lists it nor, applying, touches it or its record.
    b.Scan();
    // The value has left the shared Run key and its record lies in the other user's folder, so
    // there is nothing from which b could list it.
    EXPECT_EQ(b.Row("Vorlane Mine"), nullptr);
    ASSERT_TRUE(b.Apply().ok());
    EXPECT_EQ(Exported(kUserRunKey, "Vorlane Mine"), "(no value)");
    EXPECT_EQ(FileBytes(recordB), "(no file)");
    EXPECT_EQ(FileBytes(recordA), record);

    a.Scan();
    ASSERT_NE(a.Row("Vorlane Mine"), nullptr);
    a.Row("Vorlane Mine")->item.Status = "Enabled";
    ASSERT_TRUE(a.Apply().ok());
    EXPECT_EQ(Exported(kUserRunKey, "Vorlane Mine"), command);
    EXPECT_EQ(FileBytes(recordA), "(no file)");
}

// A Windows folder that this user cannot write: its path goes through a plain file. (A read-only
// folder would not do: Wine runs as root here and writes into it all the same.)
class UnwritableWindowsFolder final : public platform::FilesWin32 {
public:
    explicit UnwritableWindowsFolder(std::string folder) : folder_(std::move(folder)) {}
    // The machine's record path starts from this folder, so giving a false one here makes just
    // that file impossible to write, while the user's record goes to its usual place.
    std::string WindowsFolder() noexcept override { return folder_; }

private:
    std::string folder_;
};

TEST_F(StartupRoundTrip, AStandardUserDisablesTheirOwnEntriesAndTheMachinesStay) {
    const std::string mine = std::string(kMissing) + "mine.exe";
    const std::string machine = std::string(kMissing) + "machine.exe";
    SeedValue(HKEY_CURRENT_USER, kRun, "Vorlane Mine", mine);
    SeedValue(HKEY_LOCAL_MACHINE, kRun, "Vorlane Machine", machine);
    testing_win32::ScratchFolder scratch("read-only-windows");
    const std::string plainFile = scratch.path() + "\\not-a-folder";
    // It has to exist as a file: the path below then runs through something that is no folder, and
    // no rights can make that work.
    ASSERT_EQ(files_.WriteFile(plainFile, "plain"), platform::kOk);
    UnwritableWindowsFolder files(plainFile + "\\Windows");
    const std::string machineRecords = plainFile + "\\Windows\\SaveProf.pro";

    NullView view;
    // Takes the local `files`, not the fixture's files_, so only the manager meets the folder it
    // cannot write. The checks read the real machine.
    const StartupPorts ports{registry_, files, ini_, shell_, language_};
    ManagerController manager(view, ports, session_, noPacks_, [] { return false; });
    manager.OnLoad();
    // Stops at the first row of that name, and reports a missing one, since an apply without a
    // toggle would look like success.
    const auto toggle = [&](std::string_view task) {
        for (std::size_t i = 0; i < manager.list().Count(); ++i) {
            if (manager.list().Row(i).item.TaskName == task) {
                manager.OnRowSelected(i);
                manager.OnToggleClick();
                return;
            }
        }
        ADD_FAILURE() << task << " is not listed";
    };

    toggle("Vorlane Mine");
    manager.OnJustApply();
    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    EXPECT_EQ(Exported(kUserRunKey, "Vorlane Mine"), "(no value)");
    EXPECT_NE(FileBytes(userRecordFile_).find("Vorlane Mine\r\n"), std::string::npos);

    toggle("Vorlane Machine");
    manager.OnJustApply();
    // One message for the whole apply. The record is saved before the registry is touched, so the
    // failed save leaves the machine's value in place.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_NE(view.messages[0].find("could not be saved, so nothing was changed"),
              std::string::npos)
        << view.messages[0];
    EXPECT_NE(view.messages[0].find(machineRecords + ": the folder was not found."),
              std::string::npos)
        << view.messages[0];
    EXPECT_EQ(Exported(kMachineRunKey, "Vorlane Machine"), machine);
    EXPECT_EQ(FileBytes(machineRecords), "(no file)");

    // Unmarked again, the user's own entry goes back.
    toggle("Vorlane Machine");
    toggle("Vorlane Mine");
    // The refusal is still in the view and would fail the next check. The machine's entry had to
    // be unmarked first because its mark outlives the refused apply, and the next one would try it
    // again.
    view.messages.clear();
    manager.OnJustApply();
    EXPECT_TRUE(view.messages.empty()) << view.messages.front();
    EXPECT_EQ(Exported(kUserRunKey, "Vorlane Mine"), mine);
    EXPECT_EQ(Exported(kMachineRunKey, "Vorlane Machine"), machine);
    EXPECT_EQ(FileBytes(userRecordFile_), "(no file)");
}

}  // namespace
}  // namespace vorlane::startup
