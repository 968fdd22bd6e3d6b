#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "contract/ini_contract.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::contract {
namespace {

class Win32IniWorld : public IniWorld {
public:
    platform::Ini& ini() override { return ini_; }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return scratch_.path(); }

private:
    platform::IniWin32 ini_;
    platform::FilesWin32 files_;
    testing_win32::ScratchFolder scratch_{"ini"};
};

INSTANTIATE_TEST_SUITE_P(Win32, IniContract,
                         ::testing::Values(IniWorldMaker{
                             "Win32", [] { return std::make_unique<Win32IniWorld>(); }}),
                         IniWorldName());

// The test's own writer of raw bytes, apart from every port.
bool WriteBytes(const std::wstring& path, std::string_view bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// A language pack stays a file in the ANSI code page; what the port reads from it is UTF-8.
// Wine takes the code page from the Unix locale: the test layer runs with LANG=C.UTF-8, which
// gives Windows-1252.
TEST(IniWin32, AnsiFileIsReadAsUtf8) {
    ASSERT_EQ(GetACP(), 1252u) << "run with a Unix locale whose code page is Windows-1252";
    testing_win32::ScratchFolder scratch("ini-ansi");
    const std::string path = scratch.path() + "\\Deutsch.lng";
    // "[Sprache]", "Größe=Café 5 €", "Leer=", in Windows-1252 bytes.
    ASSERT_TRUE(WriteBytes(std::wstring(path.begin(), path.end()),
                           "[Sprache]\r\nGr\xF6\xDF" "e=Caf\xE9 5 \x80\r\nLeer=\r\n"));
    platform::IniWin32 ini;
    struct {
        const char* name;
        const char* key;
        std::uint32_t buffer;
        std::string expected;
    } const kCases[] = {
        {"whole value", "Gr\xC3\xB6\xC3\x9F" "e", 64, "Caf\xC3\xA9 5 \xE2\x82\xAC"},
        // Ten bytes leave room for nine: "Café 5 " takes eight, and the euro sign does not fit
        // whole.
        {"cut between characters", "Gr\xC3\xB6\xC3\x9F" "e", 10, "Caf\xC3\xA9 5 "},
        {"cut inside the second byte of é", "Gr\xC3\xB6\xC3\x9F" "e", 5, "Caf"},
        {"empty value", "Leer", 64, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string value = "untouched";
        ASSERT_EQ(ini.ReadString(path, "Sprache", c.key, "missing", c.buffer, value),
                  platform::kOk);
        EXPECT_EQ(value, c.expected);
    }

    std::string value = "untouched";
    EXPECT_EQ(ini.ReadString(path, "Sprache", "\xC0\xAE", "", 64, value),
              platform::kErrorNoUnicodeTranslation);
    EXPECT_EQ(value, "untouched");
}

}  // namespace
}  // namespace vorlane::contract
