/*
 * Runs the shared files contract against the fake file system, through a world that supplies a
 * scratch root and ways to hold a file open or give it a second link. Further tests then drive the
 * fake directly for what the contract leaves out: attribute refusals, listing order and injected
 * failures. The last suite needs no fake and puts IsPlainName through a table of names. Each fake
 * test builds its own FakeFiles, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "contract/files_contract.h"
#include "fakes/fake_files.h"

namespace vorlane::contract {
namespace {

class FakeFilesWorld : public FilesWorld {
public:
    // Both members are initialised before this body runs, so root_ already holds its path although
    // it is declared after files_.
    FakeFilesWorld() { files_.AddFolder(root_); }
    platform::Files& files() override { return files_; }
    const std::string& root() const override { return root_; }
    void HoldOpen(const std::string& path) override { files_.HoldOpen(path); }
    void Release(const std::string& path) override { files_.Release(path); }
    // Imitates a hard link with a second entry that holds the same bytes, "a.txt" gaining
    // "a.txt~link", and reports a link count of 2 on both. The file must already exist, because
    // its contents are dereferenced here.
    void LinkHard(const std::string& path) override {
        files_.AddFile(path + "~link", *files_.Contents(path));
        files_.SetLinkCount(path, 2);
        files_.SetLinkCount(path + "~link", 2);
    }

private:
    fakes::FakeFiles files_;
    std::string root_ = "C:\\Scratch\\contract";
};

INSTANTIATE_TEST_SUITE_P(Fake, FilesContract,
                         ::testing::Values(FilesWorldMaker{
                             "Fake", [] { return std::make_unique<FakeFilesWorld>(); }}),
                         FilesWorldName());

}  // namespace
}  // namespace vorlane::contract

namespace vorlane::fakes {
namespace {

using namespace vorlane::platform;

// What the contract cannot show under Wine: the Windows rules Wine leaves out.
TEST(FakeFiles, KeepsTheWindowsRulesThatWineRunningAsRootSkips) {
    FakeFiles files;
    files.AddFile("C:\\w\\ro.txt", "old", kFileAttributeReadOnly);
    files.AddFile("C:\\w\\hidden.txt", "old", kFileAttributeHidden);
    EXPECT_EQ(files.WriteFile("C:\\w\\ro.txt", "new"), kErrorAccessDenied);
    EXPECT_EQ(files.AppendFile("C:\\w\\ro.txt", "new"), kErrorAccessDenied);
    // Replacing a hidden file is refused on Windows when the caller does not name the attribute,
    // while opening it to append is allowed. So the hidden file fails one call and passes the
    // other, and the read-only file fails both.
    EXPECT_EQ(files.WriteFile("C:\\w\\hidden.txt", "new"), kErrorAccessDenied);
    EXPECT_EQ(files.AppendFile("C:\\w\\hidden.txt", "+"), kOk);
    // The contents prove that a refused call changed nothing and that the one append landed once.
    EXPECT_EQ(files.Contents("C:\\w\\ro.txt"), "old");
    EXPECT_EQ(files.Contents("C:\\w\\hidden.txt"), "old+");
}

TEST(FakeFiles, ListsInTheOrderEntriesWereMade) {
    FakeFiles files;
    files.AddFile("C:\\Lang\\Deutsch.ini", "");
    files.AddFile("C:\\Lang\\gb.bmp", "");
    files.AddFile("C:\\Lang\\English.ini", "");
    files.AddFile("C:\\Lang\\de.bmp", "");
    std::vector<std::string> names;
    // The folder is asked for in another letter case and with a forward slash, and must still be
    // found. The expected order is not alphabetical, so a sorted listing, which would put "de.bmp"
    // first, fails.
    ASSERT_EQ(files.ListFiles("c:/lang", names), kOk);
    EXPECT_EQ(names, (std::vector<std::string>{"Deutsch.ini", "gb.bmp", "English.ini", "de.bmp"}));
}

TEST(FakeFiles, InjectedFailuresHoldUntilCleared) {
    FakeFiles files;
    files.FailOperation(FakeFiles::Op::kAppend, kErrorAccessDenied);
    EXPECT_EQ(files.AppendFile("C:\\log.txt", "x"), kErrorAccessDenied);
    // A failed append must not leave an empty file behind.
    EXPECT_FALSE(files.FileExists("C:\\log.txt"));
    // Setting kOk as the result is how a failure is cleared.
    files.FailOperation(FakeFiles::Op::kAppend, kOk);
    EXPECT_EQ(files.AppendFile("C:\\log.txt", "x"), kOk);
}

}  // namespace
}  // namespace vorlane::fakes

namespace vorlane::platform {
namespace {

// The rule every listed name must pass before a walk acts on it.
TEST(PlainName, IsOneNameThatNoPathRuleRewrites) {
    // Names are given as raw UTF-8 bytes. The literal before "acc.txt" is split because a hex
    // escape takes every hex digit that follows, and "acc" would be read as part of it.
    const struct {
        const char* name;
        bool plain;
    } kCases[] = {
        {"a.txt", true},
        {"dot.", true},                                          // taken literally
        {"trailing ", true},                                     // taken literally
        {"CON", true},                                           // a file like any other
        {".hidden", true},
        {"\xEF\xBC\x8E\xEF\xBC\x8E", true},                      // U+FF0E U+FF0E
        {"\xEF\xBC\x8E\xEF\xBC\x8E\xEF\xBC\xBC" "acc.txt", true},  // "．．＼acc.txt"
        {"\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0", true},              // "Ёлка"
        {"\xF0\x9F\x93\x81", true},                              // outside the BMP
        {"", false},
        {".", false},
        {"..", false},
        {"...", false},
        {"..\\acc.txt", false},
        {"a/b", false},
        {"a\\b", false},
        {"C:", false},
        {"a.txt:stream", false},
        {"*.txt", false},
        {"a?", false},
        {"a\"b", false},
        {"a<b", false},
        {"a>b", false},
        {"a|b", false},
        {"tab\there", false},
        {"caf\xE9", false},            // not UTF-8
        {"\xC0\xAE\xC0\xAE", false},   // ".." in an overlong form
        {"\xED\xA0\x80", false},       // a surrogate
        {"\xF4\x90\x80\x80", false},   // past U+10FFFF
        {"\xE2\x82", false},           // cut short
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainName(c.name), c.plain);
    }
    // The table holds C strings, which end at the first NUL, so this name needs an explicit length
    // of 3. Without it only "a" would be tested.
    EXPECT_FALSE(IsPlainName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace vorlane::platform
