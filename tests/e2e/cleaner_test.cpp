// The two cleaners as a user meets them: opened from the main menu, Select All, Clean, and the
// log's rows read back from the window, against a temporary folder tree, shell folders and
// recently-used lists seeded in the prefix; Analyze listing the same rows and removing nothing;
// the log saved through the file dialog; Cancel during a long purge; both windows at 96 and
// 144 dpi with a picture of each.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cleaners/cleaner_controller.h"
#include "cleaners/cleaner_window.h"
#include "e2e/driver.h"
#include "e2e/posted_mark.h"
#include "menu/menu_file.h"

namespace vorlane::e2e {
namespace {

using cleaners::kIdCancel;
using cleaners::kIdCheck1;
using cleaners::kIdClean;
using cleaners::kIdCleanerLog;

constexpr char kShellFolders[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kRunMru[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU";
constexpr char kSearchAssistant[] = "Software\\Microsoft\\Search Assistant\\ACMru";
constexpr char kDocFindSpec[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Doc Find Spec MRU";
constexpr char kRecentDocs[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RecentDocs";
constexpr char kTypedUrls[] = "Software\\Microsoft\\Internet Explorer\\TypedURLs";

// What a seeded file holds: 100 bytes, so the closing count's size is known.
const std::string kFileBody(100, 'x');

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteBody(const std::string& path) {
    std::ofstream(path, std::ios::binary) << kFileBody;
}

void SetValue(const char* key, const char* name, const std::string& text) {
    HKEY handle = nullptr;
    ASSERT_EQ(CreateRegKey(HKEY_CURRENT_USER, key, &handle), ERROR_SUCCESS) << key;
    SetRegText(handle, name, text);
    RegCloseKey(handle);
}

std::optional<std::string> Value(const char* key, const char* name) {
    return GetRegText(HKEY_CURRENT_USER, key, name);
}

std::string ShellFolder(const char* name) {
    return Value(kShellFolders, name).value_or("");
}

std::string TempFolder() {
    const std::string path = TempPath();
    std::string folder(path);
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

// Everything inside the folder goes (the folder stays, made when missing), so a seeded tree is
// all it holds.
void EmptyFolder(const std::string& folder) {
    CreateDirectoryW(ToWide(folder).c_str(), nullptr);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((ToWide(folder + "\\*").c_str()), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = ToUtf8(found.cFileName);
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            EmptyFolder(path);
            RemoveDirectoryW(ToWide(path).c_str());
        } else {
            SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(ToWide(path).c_str());
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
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

// The log list of the program, read through a block of its memory.
class RemoteLog : public RemoteListView {
public:
    using RemoteListView::RemoteListView;

    std::string Text(int row) { return RemoteListView::Text(row, 0); }
    std::vector<std::string> Rows() { return Column(0); }
};

// Rows with each task's "-->" rows sorted: a folder lists its files in the platform's order,
// which is not the test's to fix.
std::vector<std::string> TaskRowsSorted(std::vector<std::string> rows) {
    auto start = rows.begin();
    while (start != rows.end()) {
        start = std::find_if(start, rows.end(),
                             [](const std::string& r) { return r.rfind("-->", 0) == 0; });
        auto end = std::find_if(start, rows.end(),
                                [](const std::string& r) { return r.rfind("-->", 0) != 0; });
        std::sort(start, end);
        start = end;
    }
    return rows;
}

class Cleaner : public ::testing::Test {
protected:
    virtual int Dpi() const { return 96; }

    void SetUp() override {
        SetLogPixels(static_cast<DWORD>(Dpi()));
        temp_ = TempFolder();
        recent_ = ShellFolder("Recent");
        history_ = ShellFolder("History");
        cache_ = ShellFolder("Cache");
        cookies_ = ShellFolder("Cookies");
        for (const std::string* folder : {&temp_, &recent_, &history_, &cache_, &cookies_})
            ASSERT_FALSE(folder->empty()) << "a shell folder is not named in the prefix";
    }
    void TearDown() override {
        app_.reset();
        for (const std::string* folder : {&temp_, &recent_, &history_, &cache_, &cookies_})
            EmptyFolder(*folder);
        for (const char* key : {kRunMru, kSearchAssistant, kDocFindSpec, kRecentDocs, kTypedUrls})
            DeleteRegKey(HKEY_CURRENT_USER, key);
        if (!saved_.empty())
            DeleteFileW(ToWide(saved_).c_str());
        SetLogPixels(96);
    }

    // The Windows Cleaner's traces: two temporary files (one in a sub-folder), a recent
    // document, two Run commands, a search; and an entry of the Explorer's older find list, which is not its to clear.
    void SeedWindowsTraces() {
        EmptyFolder(temp_);
        EmptyFolder(recent_);
        WriteBody(temp_ + "\\e2e-a.tmp");
        CreateDirectoryW((ToWide(temp_ + "\\e2e-sub").c_str()), nullptr);
        WriteBody(temp_ + "\\e2e-sub\\e2e-b.tmp");
        WriteBody(recent_ + "\\report.lnk");
        SetValue(kRecentDocs, "a", "report.doc");
        SetValue(kRunMru, "a", "notepad\\1");
        SetValue(kRunMru, "b", "regedit\\1");
        SetValue(kRunMru, "MRUList", "ba");
        SetValue(kSearchAssistant, "a", "quarterly figures");
        SetValue(kDocFindSpec, "a", "kept search");
    }
    std::vector<std::string> WindowsRows() const {
        return {"->Deleting Temp Files",
                "-->" + temp_ + "\\e2e-a.tmp",
                "-->" + temp_ + "\\e2e-sub\\e2e-b.tmp",
                "->Deleting Recent Documents",
                "-->" + recent_ + "\\report.lnk",
                "->Deleting Typed Commands In Run",
                "-->notepad\\1",
                "-->regedit\\1",
                "->Deleting Searched Files",
                "-->quarterly figures",
                "->Removed 6 items, 300 bytes",
                "->Completed<-"};
    }

    // The Browser Cleaner's: a file in each of the History, Cache and Cookies folders and two
    // typed addresses.
    void SeedBrowserTraces() {
        for (const std::string* folder : {&history_, &cache_, &cookies_})
            EmptyFolder(*folder);
        WriteBody(history_ + "\\e2e-visit.dat");
        WriteBody(cache_ + "\\e2e-page.htm");
        WriteBody(cookies_ + "\\e2e@example.txt");
        SetValue(kTypedUrls, "url1", "http://one.example/");
        SetValue(kTypedUrls, "url2", "http://two.example/");
    }
    std::vector<std::string> BrowserRows() const {
        return {"->Deleting History",
                "-->" + history_ + "\\e2e-visit.dat",
                "->Deleting IE Cache",
                "-->" + cache_ + "\\e2e-page.htm",
                "->Deleting Typed urls",
                "-->http://one.example/",
                "-->http://two.example/",
                "->Deleting Cookies",
                "-->" + cookies_ + "\\e2e@example.txt",
                // No browser in the prefix: the browsers' items find nothing.
                "->Deleting Browsers' Cache",
                "->Deleting Browsers' Cookies",
                "->Deleting Browsers' History",
                "->Deleting Browsers' Last Session",
                "->Compacting Browsers' History",
                "->Removed 5 items, 300 bytes",
                "->Completed<-"};
    }

    void StartApp() {
        app_.emplace();
        ASSERT_TRUE(app_->started());
        menu_ = app_->WaitForWindow("VorlaneMainMenu", "Vorlane");
        ASSERT_NE(menu_, nullptr);
    }

    // Clicks the menu's button at the place the menu file gives it at the screen's DPI; the
    // cleaner opens and the menu hides.
    HWND OpenFromMenu(const char* command, const wchar_t* windowClass) {
        HWND surface = FindChild(menu_, "VorlaneMenuPlayer");
        EXPECT_NE(surface, nullptr);
        const std::optional<menu::Rect> place =
            menu::MenuButtonRect(ReadFileText(DistFolder() + "\\vorlane.swf"), command, Dpi());
        EXPECT_TRUE(place.has_value()) << command;
        if (surface == nullptr || !place)
            return nullptr;
        PostClick(surface, {place->left + place->width / 2, place->top + place->height / 2});
        HWND window = app_->WaitForWindow(windowClass, "Vorlane");
        EXPECT_NE(window, nullptr) << windowClass << " did not open";
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(menu_); })) << "the menu stayed";
        return window;
    }
    HWND OpenBrowser() {
        return OpenFromMenu("ID_Fs_cleanBrowser", cleaners::kBrowserCleanerClass);
    }
    HWND OpenWindows() {
        return OpenFromMenu("ID_Fs_windowsCleaner", cleaners::kWindowsCleanerClass);
    }

    static void Command(HWND window, int id) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
    }
    static void Check(HWND window, int box) {
        PostMessageW(GetDlgItem(window, kIdCheck1 + box), BM_CLICK, 0, 0);
    }
    static bool Checked(HWND window, int box) {
        return SendMessageW(GetDlgItem(window, kIdCheck1 + box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    static bool Idle(HWND window) { return IsWindowEnabled(GetDlgItem(window, kIdClean)) != FALSE; }

    // Runs the command (Clean or Analyze) and waits until the run has ended.
    std::vector<std::string> Run(HWND window, int id) {
        RemoteLog log(app_->pid(), GetDlgItem(window, kIdCleanerLog));
        Command(window, id);
        // Until the command is handled, the log still ends with the previous run's closing row.
        EXPECT_TRUE(WaitForPostedMessages(GetDlgItem(window, cleaners::kIdSelectAll)));
        // The run's last row is its closing one; the buttons come back after it.
        EXPECT_TRUE(WaitFor(
            [&] {
                const int count = log.Count();
                return count > 0 && log.Text(count - 1) == cleaners::kCompletedRow && Idle(window);
            },
            30s))
            << "the run did not complete";
        EXPECT_EQ(log.Selected(), log.Count() - 1) << "the last row is not the selected one";
        return log.Rows();
    }

    void Close(HWND window) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor([&] { return !IsWindow(window); })) << "the window stayed";
        EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(menu_) != FALSE; }))
            << "the menu did not come back";
    }

    // Every control inside the client area, and no two of them overlapping (the markers sit
    // beside their controls, not on them).
    static void ExpectLaidOut(HWND window) {
        RECT client{};
        GetClientRect(window, &client);
        std::vector<std::pair<int, RECT>> places;
        for (HWND child = GetWindow(window, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if (!IsWindowVisible(child))
                continue;
            RECT r{};
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
            const int id = GetDlgCtrlID(child);
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right &&
                        r.bottom <= client.bottom)
                << "control " << id << " leaves the window";
            places.emplace_back(id, r);
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                RECT both{};
                EXPECT_FALSE(IntersectRect(&both, &places[i].second, &places[j].second))
                    << "controls " << places[i].first << " and " << places[j].first << " overlap";
            }
        }
    }

    std::optional<App> app_;
    HWND menu_ = nullptr;
    std::string temp_, recent_, history_, cache_, cookies_;
    std::string saved_;
};

class CleanerAtDpi : public Cleaner, public ::testing::WithParamInterface<int> {
protected:
    int Dpi() const override { return GetParam(); }
};

// Both windows from the menu: their texts, Select All, Clean with the rows exactly, a picture,
// and a reopening that starts over.
TEST_P(CleanerAtDpi, SelectAllThenCleanLogsEveryRemovedTrace) {
    SeedBrowserTraces();
    SeedWindowsTraces();
    StartApp();
    const std::string dpi = std::to_string(Dpi());

    struct Case {
        const char* shot;
        bool browser;
        const char* heading;
        std::vector<std::string> boxes;
    };
    const Case kCases[] = {
        {"browser-cleaner-",
         true,
         "Internet Explorer Settings",
         {"Browser History", "Internet Temporary  Files", "Typed Urls In IE", "Cookies"}},
        {"windows-cleaner-",
         false,
         "Windows Settings",
         {"Temp File", "Recent Documents", "Typed Commands In Run", "Searched Files"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.heading);
        HWND window = c.browser ? OpenBrowser() : OpenWindows();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(WindowText(GetDlgItem(window, cleaners::kIdCleanerHeading)), c.heading);
        for (int box = 0; box < 4; ++box) {
            EXPECT_EQ(WindowText(GetDlgItem(window, kIdCheck1 + box)),
                      c.boxes[static_cast<std::size_t>(box)]);
            EXPECT_FALSE(Checked(window, box));
        }
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kIdCancel))) << "Cancel while idle";
        ExpectLaidOut(window);

        Command(window, cleaners::kIdSelectAll);
        EXPECT_TRUE(WaitFor([&] {
            return Checked(window, 0) && Checked(window, 1) && Checked(window, 2) &&
                   Checked(window, 3);
        }));
        EXPECT_EQ(RemoteLog(app_->pid(), GetDlgItem(window, kIdCleanerLog)).Count(), 0)
            << "Select All ran something";
        const std::vector<std::string> rows = Run(window, kIdClean);
        EXPECT_EQ(TaskRowsSorted(rows), TaskRowsSorted(c.browser ? BrowserRows() : WindowsRows()));
        SetCursorPos(0, 0);
        Sleep(500);
        EXPECT_TRUE(SaveScreenshot(window, c.shot + dpi));
        Close(window);

        // Reopened: unchecked boxes and an empty log.
        window = c.browser ? OpenBrowser() : OpenWindows();
        ASSERT_NE(window, nullptr);
        for (int box = 0; box < 4; ++box)
            EXPECT_FALSE(Checked(window, box));
        EXPECT_EQ(RemoteLog(app_->pid(), GetDlgItem(window, kIdCleanerLog)).Count(), 0);
        Close(window);
    }
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "a task showed a message";
    // The search assistant's list went; the Explorer's older find list is not the Windows Cleaner's.
    EXPECT_FALSE(Value(kSearchAssistant, "a").has_value());
    EXPECT_EQ(Value(kDocFindSpec, "a"), std::optional<std::string>("kept search"));
    EXPECT_FALSE(Value(kRecentDocs, "a").has_value());
    EXPECT_FALSE(Value(kRunMru, "MRUList").has_value());
    EXPECT_FALSE(Exists(temp_ + "\\e2e-sub")) << "the emptied sub-folder stayed";
}

INSTANTIATE_TEST_SUITE_P(Dpi, CleanerAtDpi, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& dpi) {
                             return std::to_string(dpi.param);
                         });

// Analyze walks what Clean would and lists the same rows, and everything is still there after;
// the Clean that follows removes it.
TEST_F(Cleaner, AnalyzeListsWhatCleanRemovesAndRemovesNothing) {
    SeedWindowsTraces();
    StartApp();
    HWND window = OpenWindows();
    ASSERT_NE(window, nullptr);
    Command(window, cleaners::kIdSelectAll);
    ASSERT_TRUE(WaitFor([&] { return Checked(window, 3); }));

    const std::vector<std::string> analyzed = Run(window, cleaners::kIdAnalyze);
    EXPECT_EQ(TaskRowsSorted(analyzed), TaskRowsSorted(WindowsRows()));
    EXPECT_TRUE(Exists(temp_ + "\\e2e-a.tmp"));
    EXPECT_TRUE(Exists(temp_ + "\\e2e-sub\\e2e-b.tmp"));
    EXPECT_TRUE(Exists(recent_ + "\\report.lnk"));
    EXPECT_EQ(Value(kRunMru, "a"), std::optional<std::string>("notepad\\1"));
    EXPECT_EQ(Value(kRunMru, "MRUList"), std::optional<std::string>("ba"));
    EXPECT_EQ(Value(kSearchAssistant, "a"), std::optional<std::string>("quarterly figures"));
    EXPECT_EQ(Value(kRecentDocs, "a"), std::optional<std::string>("report.doc"));

    const std::vector<std::string> cleaned = Run(window, kIdClean);
    EXPECT_EQ(TaskRowsSorted(cleaned), TaskRowsSorted(analyzed));
    EXPECT_FALSE(Exists(temp_ + "\\e2e-a.tmp"));
    EXPECT_FALSE(Value(kRunMru, "a").has_value());
    Close(window);
}

// Save log: the dialog's file gets the header, an empty line, the rows and a closing empty
// line; "Log Saved." follows. A cancelled dialog writes nothing and says nothing.
TEST_F(Cleaner, SaveLogWritesTheRowsUnderTheHeader) {
    SeedWindowsTraces();
    StartApp();
    HWND window = OpenWindows();
    ASSERT_NE(window, nullptr);
    Check(window, 2);  // Typed Commands In Run only
    ASSERT_TRUE(WaitFor([&] { return Checked(window, 2); }));
    const std::vector<std::string> rows = Run(window, kIdClean);
    ASSERT_EQ(rows, (std::vector<std::string>{"->Deleting Typed Commands In Run", "-->notepad\\1",
                                              "-->regedit\\1", "->Removed 2 items, 0 bytes",
                                              "->Completed<-"}));
    EXPECT_TRUE(Exists(temp_ + "\\e2e-a.tmp")) << "an unchecked task ran";

    const auto dialog = [&] {
        HWND found = nullptr;
        WaitFor([&] { return (found = FindTopWindow(app_->pid(), "#32770")) != nullptr; }, 10s);
        return found;
    };
    // Cancelled first.
    Command(window, cleaners::kIdSaveLog);
    HWND box = dialog();
    ASSERT_NE(box, nullptr) << "no save dialog";
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    ASSERT_TRUE(WaitForPostedMessages(GetDlgItem(window, kIdClean)));
    EXPECT_EQ(FindTopWindow(app_->pid(), "#32770"), nullptr) << "a cancelled save said something";

    saved_ = temp_ + "\\..\\vorlane-e2e-log.txt";
    DeleteFileW(ToWide(saved_).c_str());
    Command(window, cleaners::kIdSaveLog);
    box = dialog();
    ASSERT_NE(box, nullptr) << "no save dialog";
    HWND name = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (name = GetDlgItem(box, 0x47C)) != nullptr; }, 5s));
    SetWindowTextW(name, ToWide(saved_).c_str());
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, 10s));
    HWND message = dialog();
    ASSERT_NE(message, nullptr) << "no \"Log Saved.\" message";
    EXPECT_EQ(WindowText(GetDlgItem(message, 0xFFFF)), "Log Saved.");
    PostMessageW(message, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }));
    EXPECT_EQ(ReadFileText(saved_),
              "Pellium   Version 1.20\r\n\r\n"
              "->Deleting Typed Commands In Run\r\n-->notepad\\1\r\n-->regedit\\1\r\n"
              "->Removed 2 items, 0 bytes\r\n->Completed<-\r\n\r\n");
    Close(window);
}

// Cancel during a purge of thousands of files: the run stops early, the log ends with the
// count of what went and the cancelled row, and every "-->" row names a file that is gone.
TEST_F(Cleaner, CancelStopsALongPurge) {
    constexpr int kFiles = 5000;
    EmptyFolder(temp_);
    const std::string many = temp_ + "\\e2e-many";
    CreateDirectoryW(ToWide(many).c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i)
        WriteBody(many + "\\f" + std::to_string(i) + ".tmp");
    StartApp();
    HWND window = OpenWindows();
    ASSERT_NE(window, nullptr);
    Check(window, 0);
    ASSERT_TRUE(WaitFor([&] { return Checked(window, 0); }));

    HWND progress = GetDlgItem(window, cleaners::kIdProgress);
    Command(window, kIdClean);
    ASSERT_TRUE(
        WaitFor([&] { return WindowText(progress).find("Deleting Temp Files: ") == 0; }, 20s))
        << "no progress shown: " << WindowText(progress);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window, kIdCancel)))
        << "Cancel is not enabled while busy";
    EXPECT_FALSE(Idle(window)) << "Clean is enabled while busy";
    // Cancel once the first files are gone: the progress line comes before the first delete,
    // and a Cancel that early would leave nothing to check.
    const auto gone = [&] {
        for (int i = 0; i < kFiles; ++i) {
            if (!Exists(many + "\\f" + std::to_string(i) + ".tmp")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(WaitFor(gone, 20s)) << "no file went";
    Command(window, kIdCancel);

    RemoteLog log(app_->pid(), GetDlgItem(window, kIdCleanerLog));
    ASSERT_TRUE(WaitFor(
        [&] {
            return Idle(window) && log.Count() > 0 &&
                   log.Text(log.Count() - 1) == cleaners::kCancelledRow;
        },
        30s))
        << "the run did not end cancelled; last row: " << log.Text(log.Count() - 1);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, kIdCancel)));
    const int count = log.Count();
    EXPECT_EQ(log.Selected(), count - 1);
    // The heading, a "-->" row per file, the count, the cancelled row. Reading every row of
    // another process costs a few calls each: the first and last file rows stand for the rest.
    ASSERT_GE(count, 4) << "nothing was removed before the Cancel";
    const int removed = count - 3;
    EXPECT_EQ(log.Text(0), "->Deleting Temp Files");
    for (int row : {1, count - 3}) {
        const std::string text = log.Text(row);
        ASSERT_EQ(text.rfind("-->" + many + "\\f", 0), 0u) << text;
        EXPECT_FALSE(Exists(text.substr(3))) << text << " is still there";
    }
    EXPECT_EQ(log.Text(count - 2).rfind("->Removed " + std::to_string(removed) + " items, ", 0), 0u)
        << log.Text(count - 2);
    int left = 0;
    for (int i = 0; i < kFiles; ++i)
        left += Exists(many + "\\f" + std::to_string(i) + ".tmp") ? 1 : 0;
    EXPECT_GT(left, 0) << "the purge ran to its end";
    EXPECT_EQ(removed + left, kFiles) << "the log does not name every file that went";
    Close(window);
}

// The browsers' column: a Chromium profile and a Firefox profile made in the prefix, found and
// listed as not running; their five boxes checked one by one; a Clean that removes their caches
// and last sessions and logs each file; a picture of the window in each shipped pack.
class BrowserColumn : public Cleaner,
                      public ::testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    int Dpi() const override { return GetParam().second; }

    void SetUp() override {
        Cleaner::SetUp();
        local_ = ShellFolder("Local AppData");
        roaming_ = ShellFolder("AppData");
        ASSERT_FALSE(local_.empty() || roaming_.empty()) << "no application data folders";
        chromium_ = local_ + "\\Chromium";
        firefox_ = roaming_ + "\\Mozilla";
        firefoxLocal_ = local_ + "\\Mozilla";
        StorePack(GetParam().first);
    }
    void TearDown() override {
        Cleaner::TearDown();
        for (const std::string* folder : {&chromium_, &firefox_, &firefoxLocal_}) {
            EmptyFolder(*folder);
            RemoveDirectoryW(ToWide(*folder).c_str());
        }
        StorePack("English.ini");
    }

    static void StorePack(const char* pack) {
        SetValue("Software\\VB and VBA Program Settings\\Vodivuduvuvov\\Language", "Name", pack);
    }
    static void MakeFolders(const std::string& path) {
        for (std::size_t slash = path.find('\\', 3);; slash = path.find('\\', slash + 1)) {
            CreateDirectoryW(ToWide(path.substr(0, slash)).c_str(), nullptr);
            if (slash == std::string::npos)
                return;
        }
    }
    static void MakeFile(const std::string& path) {
        MakeFolders(path.substr(0, path.rfind('\\')));
        WriteBody(path);
    }

    // Chromium without a Local State has its Default profile; Firefox's profiles.ini names one.
    // Returns the files a Clean of the cache and the last session removes.
    std::vector<std::string> SeedProfiles() {
        const std::string chromiumProfile = chromium_ + "\\User Data\\Default";
        const std::string firefoxProfile = firefox_ + "\\Firefox\\Profiles\\e2e.default";
        MakeFolders(firefoxProfile);
        std::ofstream(firefox_ + "\\Firefox\\profiles.ini", std::ios::binary)
            << "[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/e2e.default\r\n";
        const std::vector<std::string> files = {
            chromiumProfile + "\\Cache\\f_000001",
            chromiumProfile + "\\Current Session",
            firefoxLocal_ + "\\Firefox\\Profiles\\e2e.default\\cache2\\entries\\E2E1",
            firefoxProfile + "\\sessionstore.jsonlz4",
        };
        for (const std::string& file : files)
            MakeFile(file);
        return files;
    }

    std::string local_, roaming_, chromium_, firefox_, firefoxLocal_;
};

TEST_P(BrowserColumn, ListsTheProfilesFoundAndCleansTheirItems) {
    const std::vector<std::string> files = SeedProfiles();
    StartApp();
    HWND window = OpenBrowser();
    ASSERT_NE(window, nullptr);
    const bool english = std::string(GetParam().first) == "English.ini";

    RemoteListView found(app_->pid(), GetDlgItem(window, cleaners::kIdFound));
    ASSERT_TRUE(WaitFor([&] { return found.Count() == 2; })) << found.Count() << " rows found";
    EXPECT_EQ(found.Column(0), (std::vector<std::string>{"Chromium, profile Default",
                                                         "Mozilla Firefox, profile e2e.default"}));
    if (english) {
        EXPECT_EQ(found.Column(1), (std::vector<std::string>{"Not running", "Not running"}));
        EXPECT_EQ(found.Header(0), "Browser and profile");
        EXPECT_EQ(WindowText(GetDlgItem(window, cleaners::kIdBrowsersHeading)), "Other Browsers");
        EXPECT_EQ(WindowText(GetDlgItem(window, kIdCheck1 + 8)), "Compact Browsers' History");
    }
    // The legacy boxes keep their texts.
    if (english) {
        EXPECT_EQ(WindowText(GetDlgItem(window, kIdCheck1 + 1)), "Internet Temporary  Files");
    }
    ExpectLaidOut(window);
    SetCursorPos(0, 0);
    Sleep(300);
    const std::string pack(GetParam().first);
    EXPECT_TRUE(SaveScreenshot(window, "browser-cleaner-browsers-" +
                                           pack.substr(0, pack.find('.')) + "-" +
                                           std::to_string(Dpi())));
    if (!english) {
        Close(window);
        return;
    }

    for (int box = 4; box < 9; ++box) {
        Check(window, box);
        ASSERT_TRUE(WaitFor([&] { return Checked(window, box); })) << box;
    }
    for (int box = 0; box < 4; ++box)
        EXPECT_FALSE(Checked(window, box));
    const std::vector<std::string> rows = Run(window, kIdClean);
    EXPECT_EQ(TaskRowsSorted(rows), (std::vector<std::string>{
                                        "->Deleting Browsers' Cache",
                                        "-->" + files[0],
                                        "-->" + files[2],
                                        "->Deleting Browsers' Cookies",
                                        "->Deleting Browsers' History",
                                        "->Deleting Browsers' Last Session",
                                        "-->" + files[1],
                                        "-->" + files[3],
                                        "->Compacting Browsers' History",
                                        "->Removed 4 items, 400 bytes",
                                        "->Completed<-",
                                    }));
    for (const std::string& file : files)
        EXPECT_FALSE(Exists(file)) << file << " is still there";
    EXPECT_TRUE(Exists(firefox_ + "\\Firefox\\profiles.ini"));
    EXPECT_EQ(found.Count(), 2) << "the profiles went from the list";

    // Select All checks the browsers' boxes too.
    Command(window, cleaners::kIdSelectAll);
    EXPECT_TRUE(WaitFor([&] {
        for (int box = 0; box < 9; ++box) {
            if (!Checked(window, box))
                return false;
        }
        return true;
    }));
    Close(window);
}

INSTANTIATE_TEST_SUITE_P(
    Packs, BrowserColumn,
    ::testing::Values(std::pair{"English.ini", 96}, std::pair{"English.ini", 144},
                      std::pair{"German.ini", 96}, std::pair{"German.ini", 144},
                      std::pair{"Indonesian.ini", 96}, std::pair{"Indonesian.ini", 144}),
    [](const ::testing::TestParamInfo<std::pair<const char*, int>>& p) {
        std::string name(p.param.first);
        return name.substr(0, name.find('.')) + std::to_string(p.param.second);
    });

}  // namespace
}  // namespace vorlane::e2e
