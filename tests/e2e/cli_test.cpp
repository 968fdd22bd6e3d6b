// vorlane.exe as a command in a script: started with arguments and redirected standard output
// and error, in the test prefix with its own seeded registry entries and temporary folder. Each
// command's output is read back (JSON parsed) with its exit code; no window opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace vorlane::e2e {
namespace {

using nlohmann::json;

// The last part of the path is the key's own name, which the listings report as registryName; the
// tests find their row by it, so the two must change together.
constexpr wchar_t kUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VorlaneCliTest";
// Shared with other startup entries in the prefix, so TearDown takes out the one value and leaves
// the key standing.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"VorlaneCliTest";
// A cold prefix start runs the Run entries: this names nothing that exists.
constexpr wchar_t kRunCommand[] = L"\"C:\\vorlane-cli-missing\\helper.exe\" /a, \"b\"";
// Holds quotes and a comma, so a CSV field with it must be quoted, and two accented letters, so a
// wrong encoding shows up in the comparison.
constexpr wchar_t kProgramName[] = L"Caf\u00e9 \"Pro\", Z\u00fcrich";
// Names that no Western code page holds, each under a key of its own.
constexpr wchar_t kCyrillicKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VorlaneCliTestCyrillic";
// Has no comma, quote or line break, so the CSV test expects it without quotes around it. The same
// goes for the Chinese name below.
constexpr wchar_t kCyrillicName[] =
    L"\u0420\u0435\u0434\u0430\u043a\u0442\u043e\u0440 \u0401\u043b\u043a\u0430 3";
constexpr wchar_t kChineseKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VorlaneCliTestChinese";
constexpr wchar_t kChineseName[] = L"\u56fe\u7247\u6d4f\u89c8\u5668 2026";

// Converts in two passes: the first call has no buffer and returns the byte count, the second
// fills a string of that size. The length is passed explicitly, so no terminating NUL ends up in
// the result. An empty view gives size 0 and an empty string.
std::string Utf8(std::wstring_view wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// The same two passes in the other direction, with the code page left to the caller because the
// folder name from the environment is read in the ANSI one.
std::wstring Wide(std::string_view ansi, UINT codePage) {
    const int size =
        MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(codePage, 0, ansi.data(), static_cast<int>(ansi.size()), out.data(), size);
    return out;
}

// Binary mode keeps CR LF pairs and the byte order mark as they were written. A file that cannot
// be opened reads as an empty string, just like an empty file.
std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GetTempPathW ends the path with a backslash, so callers append a name directly. The zeroed
// buffer makes a failed call come back as an empty string.
std::wstring TempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    return buffer;
}

// Creates the key or opens it if it is there, then writes one REG_SZ value. The size is in bytes
// and counts the terminator, so `data` must have a NUL right behind its end, as literals do: 18
// characters give (18 + 1) * 2 = 38 bytes. A failed ASSERT leaves this function but does not stop
// SetUp from going on to the next value.
void SetString(HKEY root, const wchar_t* path, const wchar_t* name, std::wstring_view data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

struct Result {
    // Starts as a value that no test expects, so a process that did not start cannot pass for one
    // that ended with 0.
    DWORD exitCode = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// A scratch folder of this test's own, removed with what is in it.
class Scratch {
public:
    // The process id keeps two test runs apart and the counter keeps folders within one run apart,
    // for example vorlane-cli-1234-1 and vorlane-cli-1234-2. The counter matters because
    // RunVorlane makes a folder of its own while the test still holds others.
    Scratch() {
        static int made = 0;
        path_ = TempFolder() + L"vorlane-cli-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++made);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~Scratch() { Remove(path_); }
    const std::wstring& path() const { return path_; }

private:
    // Empties the folder depth first, because RemoveDirectoryW takes only an empty one.
    static void Remove(const std::wstring& folder) {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Without this the recursion would enter the folder itself again and then its
                // parent. In a do-while loop, continue still evaluates the condition, so the
                // search moves on to the next entry.
                if (name == L"." || name == L"..") continue;
                const std::wstring path = folder + L"\\" + name;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    Remove(path);
                } else {
                    // DeleteFileW refuses a read-only file, and the test of refusals leaves one
                    // behind.
                    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(path.c_str());
                }
            } while (FindNextFileW(find, &found));
            // Closed before the folder is removed, since an open search handle can keep the folder
            // in use.
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring path_;
};

// Runs vorlane.exe with `arguments` (already quoted as a command line wants them), its
// standard output and error going to files, and TEMP/TMP set to `temp` when given.
Result RunVorlane(const std::wstring& arguments, const std::wstring& temp = {}) {
    // Lies in this process's temporary folder, beside `temp` and not inside it, so the two output
    // files are neither counted nor deleted by a clean under test. It is removed on return, after
    // both files have been read into the result.
    Scratch io;
    const std::wstring outPath = io.path() + L"\\stdout.bin";
    const std::wstring errPath = io.path() + L"\\stderr.bin";
    // The handles must be inheritable and CreateProcessW must be told to inherit; with one of the
    // two missing, the child could not write to the files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    HANDLE err = CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, 0, nullptr);
    const std::wstring folder = Wide(DistFolder(), CP_ACP);
    std::wstring commandLine = L"\"" + folder + L"\\vorlane.exe\" " + arguments;

    // The environment as it is, with the temporary folder replaced when asked.
    std::wstring environment;
    if (!temp.empty()) {
        wchar_t* block = GetEnvironmentStringsW();
        // The block is a run of NUL-terminated entries closed by an empty one. Stepping by the
        // length plus 1 lands on the next entry, or on the NUL that ends the block.
        for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
            const std::wstring text = entry;
            // Variable names ignore case, so the comparison does too. The equals sign is part of
            // what is compared, so a name such as TEMPLATE is kept.
            if (_wcsnicmp(entry, L"TEMP=", 5) == 0 || _wcsnicmp(entry, L"TMP=", 4) == 0) continue;
            environment += text;
            environment += L'\0';
        }
        FreeEnvironmentStringsW(block);
        // Both are set because GetTempPathW looks at TMP before TEMP; an old value left in either
        // could send a clean to the real temporary folder.
        environment += L"TEMP=" + temp + L'\0' + L"TMP=" + temp + L'\0';
        // The extra NUL is the empty entry that ends the block.
        environment += L'\0';
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Result result;
    // The command line is passed as a writable buffer because CreateProcessW may change it in
    // place. A null environment hands down this process's own, and the flag says that a block
    // given here is in wide characters.
    const BOOL started = CreateProcessW(
        nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
        environment.empty() ? nullptr : environment.data(), folder.c_str(), &startup, &process);
    // The child holds its own inherited copies, so closing these does not cut its output short.
    CloseHandle(out);
    CloseHandle(err);
    EXPECT_TRUE(started) << GetLastError();
    if (started) {
        // An EXPECT rather than an ASSERT, so a timeout after 60 seconds still reaches the lines
        // that end the process and close its handles.
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        // A child that outlasted the wait is ended here, but the result keeps STILL_ACTIVE (259)
        // as its code, which matches no code the tests look for.
        if (result.exitCode == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

// Seeds the registry before each test and clears it afterwards. No uninstall string is written for
// the three programs, which is why the tests expect a "?" in that column.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        SetString(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayName", kProgramName);
        SetString(HKEY_LOCAL_MACHINE, kUninstallKey, L"Publisher", L"Line one\r\nline two");
        SetString(HKEY_CURRENT_USER, kRunKey, kRunValue, kRunCommand);
        SetString(HKEY_LOCAL_MACHINE, kCyrillicKey, L"DisplayName", kCyrillicName);
        SetString(HKEY_LOCAL_MACHINE, kChineseKey, L"DisplayName", kChineseName);
    }
    // Runs after a failed ASSERT as well, so one failing test does not leave its entries to the
    // next. The three program keys have no subkeys, which RegDeleteKeyW requires.
    void TearDown() override {
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kCyrillicKey);
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kChineseKey);
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &run) == ERROR_SUCCESS) {
            RegDeleteValueW(run, kRunValue);
            RegCloseKey(run);
        }
    }
};

TEST_F(CommandLine, ListsProgramsAsJsonOnStandardOutput) {
    // The exit code is asserted before parsing, because json::parse throws on text that is not
    // JSON and would hide the message on standard error.
    const Result r = RunVorlane(L"/list programs /format json");
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    const json rows = json::parse(r.out);
    // Searches by key name instead of position, since the prefix may list other programs too.
    const auto row = std::find_if(rows.begin(), rows.end(), [](const json& item) {
        return item["registryName"] == "VorlaneCliTest";
    });
    ASSERT_NE(row, rows.end()) << r.out;
    EXPECT_EQ((*row)["displayName"], Utf8(kProgramName));
    EXPECT_EQ((*row)["publisher"], "Line one\r\nline two");
    EXPECT_EQ((*row)["uninstallString"], "?");
    EXPECT_EQ((*row)["registryLocation"], "HKLM (64-bit)");  // a 64-bit prefix has both views
}

TEST_F(CommandLine, WritesCsvToTheOutFileAndNothingToStandardOutput) {
    Scratch scratch;
    const std::wstring file = scratch.path() + L"\\programs.csv";
    const Result r = RunVorlane(L"/list programs /format csv /out \"" + file + L"\"");
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string csv = ReadAll(file);
    // The file starts with the UTF-8 byte order mark, three bytes long.
    ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    const std::string name = Utf8(kProgramName);
    std::string quoted = "\"";
    // Builds the expected field by the CSV rule: wrap it in quotes and double those inside, so
    // "Pro" becomes ""Pro"". Going byte by byte is sound because no byte of a multi-byte UTF-8
    // character equals a quote.
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    quoted += '"';
    // The leading CR LF pins the name to the start of a line below the first. The publisher is
    // quoted because of its line break, and the comma after it shows that more columns follow.
    EXPECT_NE(csv.find("\r\n" + quoted + ",?,VorlaneCliTest,\"Line one\r\nline two\","),
              std::string::npos)
        << csv;
}

// The names as registered, whatever the code page: literal UTF-8 in JSON and in CSV.
TEST_F(CommandLine, ListsProgramsNamedInCyrillicAndChineseAsRegistered) {
    // Spelled out as bytes rather than passed through Utf8, so the expected text does not depend
    // on the conversion under this test's own control.
    const std::string cyrillic =
        "\xD0\xA0\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xBA\xD1\x82\xD0\xBE\xD1\x80 "
        "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0 3";
    const std::string chinese = "\xE5\x9B\xBE\xE7\x89\x87\xE6\xB5\x8F\xE8\xA7\x88\xE5\x99\xA8 2026";

    const Result listed = RunVorlane(L"/list programs /format json");
    ASSERT_EQ(listed.exitCode, 0u) << listed.err;
    std::vector<std::pair<std::string, std::string>> names;
    for (const json& row : json::parse(listed.out)) {
        const std::string key = row["registryName"];
        // The prefix fits all three seeded programs; the plain name is left out because another
        // test covers it.
        if (key.starts_with("VorlaneCliTest") && key != "VorlaneCliTest") {
            names.emplace_back(key, row["displayName"]);
        }
    }
    // Sorting frees the check from the listing's order. Comparing the whole vector also fails if
    // one of the programs is listed twice.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"VorlaneCliTestChinese", chinese}, {"VorlaneCliTestCyrillic", cyrillic}}));

    Scratch scratch;
    const std::wstring file = scratch.path() + L"\\programs.csv";
    const Result r = RunVorlane(L"/list programs /format csv /out \"" + file + L"\"");
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const std::string csv = ReadAll(file);
    EXPECT_NE(csv.find("\r\n" + cyrillic + ",?,VorlaneCliTestCyrillic,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\r\n" + chinese + ",?,VorlaneCliTestChinese,"), std::string::npos) << csv;
}

TEST_F(CommandLine, ListsStartupEntriesWithTheirSource) {
    const Result r = RunVorlane(L"/list startup /format json");
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const json rows = json::parse(r.out);
    const auto row = std::find_if(rows.begin(), rows.end(), [](const json& item) {
        return item["taskName"] == "VorlaneCliTest";
    });
    ASSERT_NE(row, rows.end()) << r.out;
    // The command must come back whole, with its quotes, comma and arguments, although the file it
    // names does not exist.
    EXPECT_EQ((*row)["location"], Utf8(kRunCommand));
    EXPECT_EQ((*row)["source"], "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    EXPECT_EQ((*row)["status"], "Enabled");
}

TEST_F(CommandLine, PreviewListsWhatCleanThenRemoves) {
    Scratch temp;
    const std::wstring sub = temp.path() + L"\\sub";
    CreateDirectoryW(sub.c_str(), nullptr);
    const std::wstring a = temp.path() + L"\\a.tmp";
    const std::wstring b = sub + L"\\b.tmp";
    std::ofstream(a.c_str(), std::ios::binary) << "12345";
    std::ofstream(b.c_str(), std::ios::binary) << "123";

    // With TEMP and TMP pointing at the scratch folder, the figures are exact: two files of 5 and
    // 3 bytes give a count of 2 and 8 bytes. The subfolder is not counted.
    const Result preview = RunVorlane(L"/clean windows /tasks temp /preview /format json", temp.path());
    ASSERT_EQ(preview.exitCode, 0u) << preview.err;
    EXPECT_NE(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(b.c_str()), INVALID_FILE_ATTRIBUTES);
    const json seen = json::parse(preview.out);
    EXPECT_EQ(seen["preview"], true);
    EXPECT_EQ(seen["count"], 2);
    EXPECT_EQ(seen["bytes"], 8);

    const Result clean = RunVorlane(L"/clean windows /tasks temp /format json", temp.path());
    ASSERT_EQ(clean.exitCode, 0u) << clean.err;
    const json done = json::parse(clean.out);
    // The clean must report the same rows as the preview did, so the preview can be relied on as a
    // forecast.
    EXPECT_EQ(done["rows"], seen["rows"]);
    EXPECT_EQ(done["rows"].back(), "->Completed<-");
    EXPECT_EQ(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
    // The subfolder can go only once b.tmp is gone, so this covers that file as well. The
    // temporary folder itself has to stay.
    EXPECT_EQ(GetFileAttributesW(sub.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesW(temp.path().c_str()), INVALID_FILE_ATTRIBUTES);
}

// A temporary folder that is not there is no clean: the row says so and the code is 4.
TEST_F(CommandLine, ACleanWhoseFolderIsMissingEndsIncomplete) {
    Scratch scratch;
    // Named but not created; the scratch folder around it exists, so just the last part of the
    // path is missing.
    const std::wstring missing = scratch.path() + L"\\gone";
    const Result r = RunVorlane(L"/clean windows /tasks temp /format json", missing);
    EXPECT_EQ(r.exitCode, 4u) << r.err;
    const json document = json::parse(r.out);
    EXPECT_EQ(document["incomplete"], true);
    const json& rows = document["rows"];
    EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                           [](const json& row) {
                               return row.get<std::string>().starts_with("->Not cleaned: ");
                           }),
              rows.end())
        << rows.dump();
}

// Runs each bad command against a folder with a real file in it. That a.tmp survives shows that
// the refusal comes before anything is deleted.
TEST_F(CommandLine, RefusesWhatItCannotDoWithAMessageAndAnExitCode) {
    Scratch temp;
    const std::wstring a = temp.path() + L"\\a.tmp";
    std::ofstream(a.c_str(), std::ios::binary) << "x";
    // Kept apart from `temp`, so the cases that use it fail for their own reason and not because
    // the log would lie in the folder being emptied.
    Scratch logs;
    const std::wstring readOnly = logs.path() + L"\\read-only.txt";
    std::ofstream(readOnly.c_str(), std::ios::binary) << "kept";
    SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY);
    // Code 2 goes with arguments that are not understood, code 3 with an /out path that cannot be
    // used. Messages are matched in part, so the wording around them may change. NUL.txt counts as
    // a device because the reserved name holds with an extension too.
    const struct {
        std::wstring arguments;
        DWORD code;
        const char* message;
    } kCases[] = {
        {L"/clean windows /tasks temp,everything", 2, "unknown task \"everything\""},
        {L"/list programs /format xml", 2, "unknown format \"xml\""},
        {L"/frobnicate", 2, "unknown switch /frobnicate"},
        {L"/clean windows /tasks temp /out C:\\vorlane-cli-missing\\log.txt", 3,
         "does not exist"},
        {L"/clean windows /tasks temp /out \"" + logs.path() + L"\"", 3, "is a folder"},
        {L"/clean windows /tasks temp /out \"" + logs.path() + L"\\NUL.txt\"", 3, "is a device"},
        {L"/clean windows /tasks temp /out \"" + readOnly + L"\"", 3, "is read-only"},
        {L"/clean windows /tasks temp /out \"" + temp.path() + L"\\log.txt\"", 3,
         "which the clean empties"},
    };
    for (const auto& c : kCases) {
        // Names the command in a failure message, since the cases share the same checks.
        SCOPED_TRACE(Utf8(c.arguments));
        const Result r = RunVorlane(c.arguments, temp.path());
        EXPECT_EQ(r.exitCode, c.code);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(GetFileAttributesW(a.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(ReadAll(readOnly), "kept");
    }
    // Asking for help is no error: the text goes to standard output and the code is 0.
    const Result usage = RunVorlane(L"/?");
    EXPECT_EQ(usage.exitCode, 0u);
    EXPECT_NE(usage.out.find("vorlane.exe /list programs"), std::string::npos);
}

}  // namespace
}  // namespace vorlane::e2e
