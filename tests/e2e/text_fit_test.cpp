// Every label and button text of every window fits its control: at 96 and at 144 dots per inch,
// with the design texts and with each shipped language pack. The measuring is done by a probe
// program that opens the windows in its own process (a font handle means nothing in another
// process); it runs from a copy of the program folder, so its windows find the skin and the
// language packs as the program's do.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/driver.h"

namespace vorlane::e2e {
namespace {

// Wine takes the screen's dpi from here as each program starts.
void SetLogPixels(DWORD dpi) {
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", &key) == 0) {
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                       sizeof dpi);
        RegCloseKey(key);
    }
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies a folder with everything in it; false when any part could not be copied.
bool CopyTree(const std::string& from, const std::string& to) {
    if (!CreateDirectoryW(ToWide(to).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((ToWide(from + "\\*").c_str()), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        const std::string name = ToUtf8(found.cFileName);
        if (name == "." || name == "..")
            continue;
        const std::string source = from + "\\" + name;
        const std::string target = to + "\\" + name;
        copied = copied && ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                ? CopyTree(source, target)
                                : CopyFileW(ToWide(source).c_str(), ToWide(target).c_str(), FALSE) != 0);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return copied;
}

// The program folder's data and the probe, in a fresh folder of the test's own.
std::string ProbeFolder(const std::string& dist, const std::string& programs) {
    const std::string temp = TempPath();
    const std::string folder = temp + "vorlane-text-fit-" +
                               std::to_string(GetCurrentProcessId());
    if (!CopyTree(dist, folder))
        return {};
    DeleteFileW((ToWide(folder + "\\vorlane.exe").c_str()));
    const std::string probe = "vorlane_text_fit_probe.exe";
    if (!CopyFileW((ToWide(programs + "\\" + probe).c_str()), (ToWide(folder + "\\" + probe).c_str()), FALSE))
        return {};
    return folder;
}

class TextFit : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { SetLogPixels(96); }
};

TEST_P(TextFit, EveryLabelAndButtonHoldsItsText) {
    const char* programs = std::getenv("VORLANE_PROGRAMS");
    ASSERT_NE(programs, nullptr) << "VORLANE_PROGRAMS is not set";
    ASSERT_FALSE(DistFolder().empty()) << "VORLANE_DIST is not set";
    const std::string folder = ProbeFolder(DistFolder(), WinePath(programs));
    ASSERT_FALSE(folder.empty());
    const std::string probe = folder + "\\vorlane_text_fit_probe.exe";
    ASSERT_NE(GetFileAttributesW(ToWide(probe).c_str()), INVALID_FILE_ATTRIBUTES) << probe;

    SetLogPixels(static_cast<DWORD>(GetParam()));
    const std::string report = folder + "\\report.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(ToWide(report).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring line = ToWide("\"" + probe + "\"");
    ASSERT_TRUE(CreateProcessW(ToWide(probe).c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                               nullptr, ToWide(folder).c_str(), &si, &pi));
    CloseHandle(out);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 90000);
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 200);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);

    const std::string text = ReadFileText(report);
    ASSERT_EQ(waited, WAIT_OBJECT_0) << "the probe did not finish:\n" << text;
    // Seven windows (the list, its two dialogs, the about box, the startup manager, the two
    // cleaners) with the design texts and with each of the three shipped packs.
    int texts = 0;
    int windows = 0;
    const std::size_t summary = text.find("measured ");
    ASSERT_NE(summary, std::string::npos) << "the probe did not report:\n" << text;
    ASSERT_EQ(std::sscanf(text.c_str() + summary, "measured %d texts in %d windows", &texts,
                          &windows),
              2);
    EXPECT_EQ(windows, 28) << text;
    EXPECT_GE(texts, 28 * 2) << text;
    EXPECT_EQ(code, 0u) << text;
}

INSTANTIATE_TEST_SUITE_P(Dpi, TextFit, ::testing::Values(96, 144),
                         [](const ::testing::TestParamInfo<int>& dpi) { return std::to_string(dpi.param); });

}  // namespace
}  // namespace vorlane::e2e
