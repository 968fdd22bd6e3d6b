// The about box against Wine: GetKeyValue on the real registry, "&System Info..." with the two
// System Information keys seeded as Windows writes them and a stand-in program of ours in the
// place of System Information (Wine has none), the message read from the shipped packs through
// the real profile functions, and the window's own tests in a program folder of their own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/wide.h"
#include "about/about_box.h"
#include "fakes/fake_settings.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/shell_win32.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::about {
namespace {

// Exercises the about box over real Win32 adapters and judges it by what can be seen from outside:
// messages caught by a recording view, a window found by its title, and a marker file holding the
// command line. A fixture builds the controller with a scratch folder as its program folder, and
// one helper clears old messages before each press. Registry situations run in sequence inside a
// single test, because later ones reuse the keys and files that earlier ones left. The window
// itself is tested in a child process, whose exit code and XML result are both checked.
constexpr wchar_t kStandInTitle[] = L"System Information";

// A Unix folder from the environment as Wine sees it: "Z:" and backslashes.
std::string WineFolder(const char* variable) {
    const char* unix = std::getenv(variable);
    std::string path = std::string("Z:") + (unix != nullptr ? unix : "");
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

std::string StandIn() {
    return WineFolder("VORLANE_PROGRAMS") + "\\vorlane_sysinfo_standin.exe";
}

// Polls about every 20 ms and returns as soon as the condition holds. The condition is tested
// before the clock, so it runs at least once even with a timeout of 0.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = 10000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0
        // and a current count of 0x10 give 0x20, which is 32 ms.
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

// True when the stand-in's window came up; it is closed again.
bool StandInShowed() {
    HWND window = nullptr;
    // The lambda stores the handle it finds in `window`, so the close request below goes to the
    // very window that ended the wait.
    if (!WaitFor([&] { return (window = FindWindowW(nullptr, kStandInTitle)) != nullptr; }))
        return false;
    PostMessageW(window, WM_CLOSE, 0, 0);
    // Posting does not wait for the window to close. The next situation searches by the same
    // title, so the old window has to be gone first or it would be taken for a new one. The return
    // value still tells only that the window appeared.
    WaitFor([&] { return !IsWindow(window); });
    return true;
}

// Absence can only be watched for a time, so a passing call takes the full second, while a window
// that does appear ends the wait early and gives false.
bool NoStandInShows() {
    return !WaitFor([] { return FindWindowW(nullptr, kStandInTitle) != nullptr; }, 1000);
}

std::string ReadText(const std::string& path) {
    std::string text;
    platform::FilesWin32 files;
    // The status is dropped here; callers notice a failed read by comparing the text or checking
    // that it is not empty.
    files.ReadFile(path, text);
    return text;
}

// Creates the key or opens it if it is there, so a later call with the same name replaces both the
// type and the data of the value. An ASSERT in here leaves only this helper, not the test that
// called it.
void SetValue(HKEY root, const std::string& key, const char* name, DWORD type,
              const std::string& bytes) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyW(root, vorlane::platform::Widen(key).c_str(), &handle), ERROR_SUCCESS);
    // REG_SZ text is given as UTF-8 and stored as UTF-16, with its size counted in bytes: the 8
    // characters of C:\a.exe take 16. No terminator is added, which lets a case store a string
    // without one. Every other type is stored byte for byte as given.
    const std::wstring text = type == REG_SZ ? vorlane::platform::Widen(bytes) : std::wstring();
    const void* data = type == REG_SZ ? static_cast<const void*>(text.data()) : bytes.data();
    const std::size_t size = type == REG_SZ ? text.size() * sizeof(wchar_t) : bytes.size();
    EXPECT_EQ(RegSetValueExW(handle, vorlane::platform::Widen(name).c_str(), 0, type,
                             static_cast<const BYTE*>(data), static_cast<DWORD>(size)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

void SetString(HKEY root, std::string_view key, const char* name, const std::string& text) {
    // The terminator is part of the string passed on, so the stored size counts it, as it does for
    // strings written by ordinary programs.
    SetValue(root, std::string(key), name, REG_SZ, text + '\0');
}

class RecordingView : public AboutBoxView {
public:
    void ShowText(AboutText, const std::string&) override {}
    // Storing the text instead of showing a dialog lets a press return at once, and the size of
    // the list tells how often the user would have been told.
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void Close() override {}
    std::vector<std::string> messages;
};

// The real file system, with the program folder moved to a scratch folder of the test's own.
class FilesInFolder : public platform::FilesWin32 {
public:
    explicit FilesInFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() noexcept override { return folder_; }

private:
    std::string folder_;
};

TEST(AboutBoxWin32, GetKeyValueOnTheRealRegistry) {
    // The process id in the key name keeps two runs in the same prefix from overwriting each
    // other's value.
    const std::string key =
        "Software\\VorlaneTest\\AboutBox-" + std::to_string(GetCurrentProcessId());
    // Strings holding a NUL are built with an explicit length, since construction from a plain
    // literal would stop at the NUL: the first is 15 characters and its NUL, 16 in all. The number
    // is little-endian, so bytes 10 27 00 00 are 0x2710, or 10000. An expandable string counts as
    // success yet leaves the caller's text as it was, while an overlong one fails and empties it.
    const struct {
        const char* name;
        DWORD type;
        std::string bytes;
        bool result;
        std::string expected;
    } kCases[] = {
        {"string", REG_SZ, std::string("C:\\x y\\a.exe /b\0", 16), true, "C:\\x y\\a.exe /b"},
        {"string without its NUL", REG_SZ, "C:\\a.exe", true, "C:\\a.exe"},
        {"expandable string", REG_EXPAND_SZ, std::string("%windir%\\a.exe\0", 15), true, "before"},
        {"number", REG_DWORD, std::string("\x10\x27\0\0", 4), true, "10000"},
        {"longer than 1024 bytes", REG_SZ, std::string(1100, 'x') + '\0', false, ""},
    };
    platform::RegistryWin32 registry;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        SetValue(HKEY_CURRENT_USER, key, "Value", c.type, c.bytes);
        // Starting from a known text separates a value that was left alone from one that was
        // cleared; an empty start would make both look the same.
        std::string value = "before";
        EXPECT_EQ(GetKeyValue(registry, platform::kHkeyCurrentUser, key, "Value", value), c.result);
        EXPECT_EQ(value, c.expected);
    }
    std::string value = "before";
    EXPECT_FALSE(GetKeyValue(registry, platform::kHkeyCurrentUser, key, "Missing", value));
    EXPECT_EQ(value, "");
    // Deleting the key cleans up and also sets up the last check: a missing key must fail and
    // clear the text just as a missing value does.
    RegDeleteKeyW(HKEY_CURRENT_USER, vorlane::platform::Widen(key).c_str());
    value = "before";
    EXPECT_FALSE(GetKeyValue(registry, platform::kHkeyCurrentUser, key, "Value", value));
    EXPECT_EQ(value, "");
}

// The box over the real platform, with its program folder in a scratch folder.
class AboutBoxOnWine : public ::testing::Test {
protected:
    void Press() {
        // Each situation counts only the messages of its own press.
        view_.messages.clear();
        box_.OnSysInfo();
    }

    // Members are built in the order they are declared, and later ones are made from earlier ones:
    // the files need the scratch path, the language needs files, profile reader, clock and
    // settings, and the controller needs nearly all of them. Keep a new member above whatever uses
    // it.
    testing_win32::ScratchFolder scratch_{"sysinfo"};
    platform::RegistryWin32 registry_;
    platform::ShellWin32 shell_;
    FilesInFolder files_{scratch_.path()};
    platform::IniWin32 ini_;
    platform::ClockWin32 clock_;
    fakes::FakeSettings settings_;
    language::Language language_{files_, ini_, clock_, settings_};
    RecordingView view_;
    AboutBoxController box_{view_, AboutBoxPorts{registry_, shell_, files_, ini_}, language_};
};

// The machine's two System Information keys belong to this test alone: every situation is in
// it, and no other test may touch the keys while it runs.
class SysInfoWin32 : public AboutBoxOnWine {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("VORLANE_PROGRAMS"), nullptr) << "VORLANE_PROGRAMS is not set";
        // Keys left by a run that was cut short would change the first situations, so they are
        // removed before the test as well as after it. A key that is already gone is no error, and
        // the results are ignored.
        RemoveKeys();
    }
    void TearDown() override { RemoveKeys(); }
    static void RemoveKeys() {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, vorlane::platform::Widen(about::design::kSysInfoKey).c_str());
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, vorlane::platform::Widen(about::design::kSysInfoLocationKey).c_str());
    }
};

TEST_F(SysInfoWin32, EachRegistrySituationStartsTheProgramOrShowsTheMessage) {
    const std::string marker = scratch_.path() + "\\marker.txt";
    const std::string msinfo = scratch_.path() + "\\MSInfo";
    ASSERT_TRUE(CreateDirectoryW(vorlane::platform::Widen(msinfo).c_str(), nullptr));

    {
        SCOPED_TRACE("PATH: run as it stands, in a normal window");
        // The doubled spaces are deliberate: a command line split into arguments and joined again
        // would lose them, and the comparison with the marker would fail.
        const std::string path = "\"" + StandIn() + "\" \"" + marker + "\"  /category  Resources";
        SetString(HKEY_LOCAL_MACHINE, about::design::kSysInfoKey, "PATH", path);
        // Both keys exist from here on, so the situations with a PATH also show that PATH is
        // preferred to the folder.
        SetString(HKEY_LOCAL_MACHINE, about::design::kSysInfoLocationKey, "MSINFO", msinfo);
        Press();
        EXPECT_TRUE(view_.messages.empty());
        EXPECT_TRUE(StandInShowed());
        // Read after the window check, which gives the started program time to write the file. The
        // 1 is SW_SHOWNORMAL.
        EXPECT_EQ(ReadText(marker), path + "\r\nshow=1");
    }
    {
        SCOPED_TRACE("PATH naming no program: the message, and the folder is not tried");
        // With a working program in the folder, a fallback to it would open a window, so the
        // absence of one really proves that the folder was not tried.
        ASSERT_TRUE(CopyFileW(vorlane::platform::Widen(StandIn()).c_str(), (vorlane::platform::Widen(msinfo + "\\MSINFO32.EXE").c_str()), FALSE));
        SetString(HKEY_LOCAL_MACHINE, about::design::kSysInfoKey, "PATH",
                  "C:\\Nowhere\\msinfo32.exe");
        Press();
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages.front(), std::string(about::design::kSystemInfoMissing));
        EXPECT_TRUE(NoStandInShows());
    }
    {
        SCOPED_TRACE("an expandable PATH runs the empty command, which fails");
        // GetKeyValue reports success for this type without touching the text, so the command
        // stays empty although the stored bytes name a real program. MSINFO32.EXE is still in the
        // folder, and it must not be started either.
        SetValue(HKEY_LOCAL_MACHINE, std::string(about::design::kSysInfoKey), "PATH", REG_EXPAND_SZ,
                 "\"" + StandIn() + "\"" + '\0');
        Press();
        EXPECT_EQ(view_.messages.size(), 1u);
        EXPECT_TRUE(NoStandInShows());
    }
    {
        SCOPED_TRACE("only the folder key, with MSINFO32.EXE in the folder");
        // Only the PATH key goes. The folder value from the first situation and the copied program
        // from the second are what this one runs on.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, vorlane::platform::Widen(about::design::kSysInfoKey).c_str());
        Press();
        EXPECT_TRUE(view_.messages.empty());
        EXPECT_TRUE(StandInShowed());
    }
    {
        SCOPED_TRACE("only the folder key, without MSINFO32.EXE");
        // A running program's file cannot be deleted, and the process may outlive its window for a
        // moment, so the deletion is retried until it succeeds.
        ASSERT_TRUE(WaitFor([&] { return DeleteFileW((vorlane::platform::Widen(msinfo + "\\MSINFO32.EXE").c_str())); }));
        Press();
        EXPECT_EQ(view_.messages.size(), 1u);
        EXPECT_TRUE(NoStandInShows());
    }
    {
        SCOPED_TRACE("neither key");
        RemoveKeys();
        Press();
        EXPECT_EQ(view_.messages.size(), 1u);
    }
}

// The message before the caption pass has run, from the packs that ship, read by
// GetPrivateProfileStringA.
TEST_F(AboutBoxOnWine, TheMessageComesFromTheShippedPacks) {
    ASSERT_NE(std::getenv("VORLANE_SOURCE_DIR"), nullptr) << "VORLANE_SOURCE_DIR is not set";
    const std::string source = WineFolder("VORLANE_SOURCE_DIR") + "\\data\\Lang\\";
    const std::string english = "System Information is not available on this computer.";
    const std::string german =
        "Die Systeminformationen sind auf diesem Computer nicht verf\xC3\xBCgbar.";

    // No Lang folder yet: the built-in text.
    EXPECT_EQ(SystemInfoMessage(language_, ini_), std::string(about::design::kSystemInfoMissing));

    // Created only after the first check, which needs the program folder to have no packs.
    ASSERT_TRUE(CreateDirectoryW(vorlane::platform::Widen(scratch_.path() + "\\Lang").c_str(), nullptr));
    for (const char* pack : {"English.ini", "German.ini"}) {
        ASSERT_TRUE(CopyFileW((vorlane::platform::Widen(source + pack).c_str()),
                              vorlane::platform::Widen(scratch_.path() + "\\Lang\\" + pack).c_str(), FALSE));
    }
    // Both selectors are empty in the first row and English is the result, as it is for a chosen
    // pack that does not exist. GERMAN.ini differs from the copied file only in case, which
    // Windows file names ignore.
    const struct {
        const char* name;
        const char* languageFile;
        const char* stored;
        std::string expected;
    } kCases[] = {
        {"nothing chosen, nothing stored", "", "", english},
        {"the stored pack", "", "German.ini", german},
        {"LanguageFile", "GERMAN.ini", "", german},
        {"a pack that is gone", "Gone.ini", "", english},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Both the chosen file and the stored one are set for every row, empty ones included, so
        // nothing carries over from the row before.
        language_.SetLanguageFile(c.languageFile);
        settings_.Save(language::kSettingsApplication, language::kSettingsSection,
                       language::kSettingsKey, c.stored);
        EXPECT_EQ(SystemInfoMessage(language_, ini_), c.expected);
    }
    // Falling back from a missing pack is ordinary behaviour and must not leave an error log in
    // the program folder.
    EXPECT_FALSE(files_.FileExists(scratch_.path() + "\\errorlog.txt"));
}

// ---- the window, in a program of its own ----------------------------------------------------

std::string FolderOfThisProgram() {
    wchar_t self[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::string path = vorlane::platform::Narrow(std::wstring_view(self, length));
    // Cuts at the last backslash and drops it, so Z:\build\tests.exe gives Z:\build and callers
    // add their own separator.
    return path.substr(0, path.find_last_of('\\'));
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The box reads its skin file and packs from its program folder, and a window test wants the
// program's manifest: vorlane_about_box_child (tests/win32/child) runs the window's tests from a
// folder made here. Its own result file says that each of its tests ran to the end and passed;
// an exit code of 0 alone would also come from a program that ran no test at all.
TEST(AboutBoxWindowWin32, TheWindowTestsPassInAProgramFolderOfTheirOwn) {
    ASSERT_NE(std::getenv("VORLANE_SOURCE_DIR"), nullptr) << "VORLANE_SOURCE_DIR is not set";
    const std::string data = WineFolder("VORLANE_SOURCE_DIR") + "\\data\\";
    testing_win32::ScratchFolder folder("aboutwindow");
    // The copy is what gets started, because a program's folder is where its executable lies;
    // starting the original would make the child look for its skin and packs beside the tests.
    const std::string child = folder.path() + "\\vorlane_about_box_child.exe";
    ASSERT_TRUE(CopyFileW(vorlane::platform::Widen(FolderOfThisProgram() + "\\vorlane_about_box_child.exe").c_str(),
                          vorlane::platform::Widen(child).c_str(), FALSE))
        << "vorlane_about_box_child.exe is not beside the tests";
    ASSERT_TRUE(
        CopyFileW((vorlane::platform::Widen(data + "unin.skn").c_str()), vorlane::platform::Widen(folder.path() + "\\unin.skn").c_str(), FALSE));
    ASSERT_TRUE(CreateDirectoryW(vorlane::platform::Widen(folder.path() + "\\Lang").c_str(), nullptr));
    ASSERT_TRUE(CopyFileW((vorlane::platform::Widen(data + "Lang\\Indonesian.ini").c_str()),
                          vorlane::platform::Widen(folder.path() + "\\Lang\\Indonesian.ini").c_str(), FALSE));

    const std::string result = folder.path() + "\\result.xml";
    // Every test of the child, whatever GTEST_FILTER this process was given.
    std::string commandLine =
        "\"" + child + "\" --gtest_filter=* --gtest_brief=1 --gtest_output=xml:" + result;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line buffer, so it needs a modifiable string of
    // its own.
    std::wstring wideCommandLine = vorlane::platform::Widen(commandLine);
    ASSERT_TRUE(CreateProcessW(vorlane::platform::Widen(child).c_str(), wideCommandLine.data(),
                               nullptr, nullptr, FALSE, 0, nullptr,
                               vorlane::platform::Widen(folder.path()).c_str(), &si, &pi));
    CloseHandle(pi.hThread);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
    // Starts as a failure, so that a child which never gives an exit code cannot pass for a good
    // one.
    DWORD code = 1;
    if (waited == WAIT_OBJECT_0) {
        GetExitCodeProcess(pi.hProcess, &code);
    } else {
        TerminateProcess(pi.hProcess, 1);
        // Termination is asynchronous, and the executable and its files stay in use until the
        // process has really ended.
        WaitForSingleObject(pi.hProcess, 5000);
    }
    // Closed before the assertion, which would leave the function on a timeout and leak the
    // handle.
    CloseHandle(pi.hProcess);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the window tests did not finish";
    EXPECT_EQ(code, 0u) << "a window test failed (its output is above)";

    const std::string xml = ReadText(result);
    ASSERT_FALSE(xml.empty()) << "the window tests wrote no result";
    const char* const kChildTests[] = {
        "WrittenIntoWhileHiddenThenShownWithTheLanguageTexts",
        "LaysItselfOutAgainWhenTheDpiChanges",
    };
    for (const char* name : kChildTests) {
        SCOPED_TRACE(name);
        const std::size_t at = xml.find("<testcase name=\"" + std::string(name) + "\"");
        ASSERT_NE(at, std::string::npos) << "not run";
        // Cuts out just the opening tag, up to its first '>', so the attribute found below belongs
        // to this test and not to a later one.
        const std::string testcase = xml.substr(at, xml.find('>', at) - at);
        EXPECT_NE(testcase.find("result=\"completed\""), std::string::npos) << testcase;
    }
    // An exact count: a test added to the child fails here until its name joins the list above.
    EXPECT_EQ(Count(xml, "<testcase "), std::size(kChildTests));
    // Needed beside the check above, because "completed" says that a test ran to its end, not that
    // it passed; failures are recorded as elements of their own.
    EXPECT_EQ(Count(xml, "<failure"), 0u) << xml;
}

}  // namespace
}  // namespace vorlane::about
