#include "contract/files_contract.h"

#include <algorithm>
#include <vector>

namespace vorlane::contract {
namespace {

using namespace vorlane::platform;

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(FilesContract, WritesReplacesAndAppendsBytesAsGiven) {
    const std::string path = At("data.bin");
    const std::string bytes("line\r\n\0\xff\x80 end", 14);
    ASSERT_EQ(files().WriteFile(path, bytes), kOk);
    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, bytes);

    ASSERT_EQ(files().WriteFile(path, "short"), kOk);
    ASSERT_EQ(files().AppendFile(path, "+more"), kOk);
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "short+more");

    const std::string fresh = At("appended.txt");
    ASSERT_EQ(files().AppendFile(fresh, "first"), kOk);
    ASSERT_EQ(files().ReadFile(fresh, read), kOk);
    EXPECT_EQ(read, "first");

    ASSERT_EQ(files().WriteFile(At("empty.txt"), ""), kOk);
    ASSERT_EQ(files().ReadFile(At("empty.txt"), read), kOk);
    EXPECT_EQ(read, "");
}

TEST_P(FilesContract, MissingPathsGiveTwoOrThreeAndLeaveOutputsAlone) {
    const std::string missing = At("missing.txt");
    const std::string deep = At("no-folder\\missing.txt");
    std::string bytes = "untouched";
    std::vector<std::string> names = {"untouched"};

    struct Case {
        const char* name;
        Status inFolder;
        Status inMissingFolder;
    };
    const Case cases[] = {
        {"remove file", files().RemoveFile(missing), files().RemoveFile(deep)},
        {"read", files().ReadFile(missing, bytes), files().ReadFile(deep, bytes)},
        {"set attributes", files().SetAttributes(missing, kFileAttributeArchive),
         files().SetAttributes(deep, kFileAttributeArchive)},
        {"remove folder", files().RemoveFolder(missing), files().RemoveFolder(deep)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inFolder, kErrorFileNotFound);
        EXPECT_EQ(c.inMissingFolder, kErrorPathNotFound);
    }
    EXPECT_EQ(files().WriteFile(deep, "x"), kErrorPathNotFound);
    EXPECT_EQ(files().AppendFile(deep, "x"), kErrorPathNotFound);
    EXPECT_EQ(files().CreateFolder(At("no-folder\\sub")), kErrorPathNotFound);
    EXPECT_EQ(files().ListFiles(At("no-folder"), names), kErrorPathNotFound);
    EXPECT_EQ(files().ListFolders(At("no-folder"), names), kErrorPathNotFound);
    EXPECT_EQ(files().Attributes(missing), kInvalidFileAttributes);
    EXPECT_FALSE(files().FileExists(missing));
    EXPECT_FALSE(files().FolderExists(At("no-folder")));

    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(names, std::vector<std::string>{"untouched"});
}

TEST_P(FilesContract, ReadOnlyFileStaysUntilArchiveClearsIt) {
    const std::string path = At("locked.txt");
    ASSERT_EQ(files().WriteFile(path, "x"), kOk);
    EXPECT_TRUE(files().Attributes(path) & kFileAttributeArchive);
    EXPECT_FALSE(files().Attributes(path) & kFileAttributeDirectory);

    ASSERT_EQ(files().SetAttributes(path, kFileAttributeReadOnly | kFileAttributeHidden), kOk);
    EXPECT_EQ(files().Attributes(path) & (kFileAttributeReadOnly | kFileAttributeHidden),
              kFileAttributeReadOnly | kFileAttributeHidden);
    EXPECT_EQ(files().RemoveFile(path), kErrorAccessDenied);
    EXPECT_TRUE(files().FileExists(path));

    ASSERT_EQ(files().SetAttributes(path, kFileAttributeArchive), kOk);
    EXPECT_EQ(files().Attributes(path) &
                  (kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem),
              0u);
    EXPECT_EQ(files().RemoveFile(path), kOk);
    EXPECT_FALSE(files().FileExists(path));
}

TEST_P(FilesContract, ListingShowsOrdinaryFilesAndEverySubFolder) {
    const struct {
        const char* name;
        std::uint32_t attributes;
    } seeded[] = {
        {"plain.txt", kFileAttributeArchive},   {"readonly.txt", kFileAttributeReadOnly},
        {"hidden.txt", kFileAttributeHidden},   {"system.txt", kFileAttributeSystem},
        {"NoExtension", kFileAttributeArchive},
    };
    for (const auto& file : seeded) {
        ASSERT_EQ(files().WriteFile(At(file.name), "x"), kOk);
        ASSERT_EQ(files().SetAttributes(At(file.name), file.attributes), kOk);
    }
    ASSERT_EQ(files().CreateFolder(At("Sub")), kOk);
    ASSERT_EQ(files().CreateFolder(At("hidden-sub")), kOk);
    ASSERT_EQ(files().SetAttributes(At("hidden-sub"), kFileAttributeHidden), kOk);
    ASSERT_EQ(files().WriteFile(At("Sub\\deeper.txt"), "x"), kOk);

    std::vector<std::string> names = {"stale"};
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    EXPECT_EQ(Sorted(names),
              (std::vector<std::string>{"NoExtension", "plain.txt", "readonly.txt"}));
    ASSERT_EQ(files().ListFolders(world_->root() + "\\", names), kOk);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"Sub", "hidden-sub"}));

    ASSERT_EQ(files().CreateFolder(At("empty")), kOk);
    ASSERT_EQ(files().ListFiles(At("empty"), names), kOk);
    EXPECT_TRUE(names.empty());
    EXPECT_NE(files().ListFiles(At("plain.txt"), names), kOk);
}

TEST_P(FilesContract, EntryListingShowsEverythingWithAttributesAndSizes) {
    ASSERT_EQ(files().WriteFile(At("five.txt"), "12345"), kOk);
    ASSERT_EQ(files().WriteFile(At("hidden.txt"), ""), kOk);
    ASSERT_EQ(files().SetAttributes(At("hidden.txt"), kFileAttributeHidden), kOk);
    ASSERT_EQ(files().WriteFile(At("ro.txt"), "x"), kOk);
    ASSERT_EQ(files().SetAttributes(At("ro.txt"), kFileAttributeReadOnly), kOk);
    ASSERT_EQ(files().CreateFolder(At("Sub")), kOk);

    std::vector<platform::FolderEntry> entries = {{"stale", {}, 0, 0}};
    ASSERT_EQ(files().ListEntries(world_->root(), entries), kOk);
    std::vector<std::string> seen;
    for (const platform::FolderEntry& entry : entries) {
        seen.push_back(entry.name);
        EXPECT_TRUE(entry.alternate.empty()) << entry.name;
        if (entry.name == "five.txt") {
            EXPECT_EQ(entry.size, 5u);
            EXPECT_FALSE(entry.attributes & kFileAttributeDirectory);
        } else if (entry.name == "hidden.txt") {
            EXPECT_TRUE(entry.attributes & kFileAttributeHidden);
        } else if (entry.name == "ro.txt") {
            EXPECT_TRUE(entry.attributes & kFileAttributeReadOnly);
        } else if (entry.name == "Sub") {
            EXPECT_TRUE(entry.attributes & kFileAttributeDirectory);
            EXPECT_FALSE(entry.attributes & platform::kFileAttributeReparsePoint);
        }
    }
    EXPECT_EQ(Sorted(seen), (std::vector<std::string>{"Sub", "five.txt", "hidden.txt", "ro.txt"}));
    ASSERT_EQ(files().ListEntries(At("Sub") + "\\", entries), kOk);
    EXPECT_TRUE(entries.empty());
    entries = {{"kept", {}, 0, 0}};
    EXPECT_NE(files().ListEntries(At("missing"), entries), kOk);
    EXPECT_EQ(entries.size(), 1u);
    ASSERT_EQ(files().SetAttributes(At("ro.txt"), kFileAttributeArchive), kOk);
}

TEST_P(FilesContract, FoldersAndFilesRefuseTheOtherKindsCalls) {
    ASSERT_EQ(files().CreateFolder(At("box")), kOk);
    EXPECT_TRUE(files().FolderExists(At("box")));
    EXPECT_FALSE(files().FileExists(At("box")));
    EXPECT_EQ(files().CreateFolder(At("box")), kErrorAlreadyExists);
    ASSERT_EQ(files().WriteFile(At("box\\.keep"), "x"), kOk);
    ASSERT_EQ(files().SetAttributes(At("box\\.keep"), kFileAttributeHidden), kOk);

    EXPECT_EQ(files().RemoveFolder(At("box")), kErrorDirNotEmpty);
    EXPECT_EQ(files().RemoveFile(At("box")), kErrorAccessDenied);
    std::string bytes;
    EXPECT_EQ(files().ReadFile(At("box"), bytes), kErrorAccessDenied);
    EXPECT_EQ(files().WriteFile(At("box"), "x"), kErrorAccessDenied);
    EXPECT_EQ(files().RemoveFolder(At("box\\.keep")), kErrorDirectory);

    ASSERT_EQ(files().RemoveFile(At("box\\.keep")), kOk);
    EXPECT_EQ(files().RemoveFolder(At("box")), kOk);
    EXPECT_FALSE(files().FolderExists(At("box")));
}

TEST_P(FilesContract, FileHeldOpenElsewhereCannotBeDeleted) {
    const std::string path = At("in-use.txt");
    ASSERT_EQ(files().WriteFile(path, "x"), kOk);
    world_->HoldOpen(path);
    EXPECT_EQ(files().RemoveFile(path), kErrorSharingViolation);
    EXPECT_TRUE(files().FileExists(path));
    world_->Release(path);
    EXPECT_EQ(files().RemoveFile(path), kOk);
}

// CheckFileItself answers what RemoveFileItself would, and changes nothing.
TEST_P(FilesContract, CheckingAFileGivesTheAnswerOfItsRemovalAndRemovesNothing) {
    const std::string plain = At("plain.txt");
    const std::string locked = At("locked.txt");
    const std::string busy = At("busy.txt");
    ASSERT_EQ(files().WriteFile(plain, "x"), kOk);
    ASSERT_EQ(files().WriteFile(locked, "x"), kOk);
    ASSERT_EQ(files().WriteFile(busy, "x"), kOk);
    ASSERT_EQ(files().SetAttributes(locked, kFileAttributeReadOnly), kOk);
    world_->HoldOpen(busy);
    const struct {
        std::string path;
        Status answer;
    } kCases[] = {
        {plain, kOk},
        {locked, kErrorAccessDenied},
        {busy, kErrorSharingViolation},
        {At("missing.txt"), kErrorFileNotFound},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        const std::uint32_t attributes = files().Attributes(c.path);
        EXPECT_EQ(files().CheckFileItself(c.path), c.answer);
        EXPECT_EQ(files().Attributes(c.path), attributes);
        EXPECT_EQ(files().RemoveFileItself(c.path), c.answer);
    }
    EXPECT_FALSE(files().FileExists(plain));
    EXPECT_TRUE(files().FileExists(locked));
    world_->Release(busy);
}

TEST_P(FilesContract, LongPathOfAPlainPathIsThatPath) {
    ASSERT_EQ(files().CreateFolder(At("A Long Folder Name")), kOk);
    std::string spelt = "untouched";
    ASSERT_EQ(files().LongPath(At("A Long Folder Name"), spelt), kOk);
    EXPECT_EQ(spelt, At("A Long Folder Name"));
    spelt = "untouched";
    const Status missing = files().LongPath(At("nowhere\\deeper"), spelt);
    EXPECT_TRUE(missing == kErrorFileNotFound || missing == kErrorPathNotFound) << missing;
    EXPECT_EQ(spelt, "untouched");
}

TEST_P(FilesContract, PathsMatchWithoutRegardToCaseOrSlashKind) {
    ASSERT_EQ(files().CreateFolder(At("Folder")), kOk);
    ASSERT_EQ(files().WriteFile(At("Folder\\Mixed.TXT"), "x"), kOk);
    EXPECT_TRUE(files().FileExists(At("FOLDER\\mixed.txt")));
    EXPECT_TRUE(files().FileExists(world_->root() + "/folder/MIXED.txt"));
    EXPECT_TRUE(files().FolderExists(At("folder\\")));
    std::vector<std::string> names;
    ASSERT_EQ(files().ListFiles(At("folder"), names), kOk);
    EXPECT_EQ(names, std::vector<std::string>{"Mixed.TXT"});
}

TEST_P(FilesContract, PathHoldingNulIsRefusedAndTheShorterPathIsLeftAlone) {
    const std::string path = At("kept.txt");
    ASSERT_EQ(files().WriteFile(path, "kept"), kOk);
    const std::string withNul = path + std::string("\0.bak", 5);
    std::string bytes;
    EXPECT_EQ(files().RemoveFile(withNul), kErrorInvalidParameter);
    EXPECT_EQ(files().WriteFile(withNul, "lost"), kErrorInvalidParameter);
    EXPECT_EQ(files().AppendFile(withNul, "lost"), kErrorInvalidParameter);
    EXPECT_EQ(files().SetAttributes(withNul, kFileAttributeReadOnly), kErrorInvalidParameter);
    EXPECT_EQ(files().ReadFile(withNul, bytes), kErrorInvalidParameter);
    EXPECT_EQ(files().Attributes(withNul), kInvalidFileAttributes);
    ASSERT_EQ(files().ReadFile(path, bytes), kOk);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(files().Attributes(path) & kFileAttributeReadOnly, 0u);
}

TEST_P(FilesContract, SystemFoldersAreThereInTheirForms) {
    const std::string temp = files().TempPath();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_TRUE(files().FolderExists(temp));
    for (const std::string& folder : {files().WindowsFolder(), files().ProgramFolder()}) {
        SCOPED_TRACE(folder);
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder.back(), '\\');
        EXPECT_TRUE(files().FolderExists(folder));
    }
}

}  // namespace
}  // namespace vorlane::contract

// ---- atomic replace (the startup manager's record file) ---------------------------------------

namespace vorlane::contract {
namespace {

using namespace vorlane::platform;

TEST_P(FilesContract, AtomicWriteCreatesOrReplacesTheWholeFileAndLeavesNothingElse) {
    const std::string path = At("SaveProf.pro");
    const std::string first("one\r\n\0two\xff\r\n", 11);
    ASSERT_EQ(files().WriteFileAtomic(path, first), kOk);
    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, first);

    ASSERT_EQ(files().SetAttributes(path, kFileAttributeHidden), kOk);
    ASSERT_EQ(files().WriteFileAtomic(path, "second"), kOk);
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "second");
    ASSERT_EQ(files().WriteFileAtomic(path, ""), kOk);
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "");

    // A new file took the place of the hidden one: it is listed, and nothing else is.
    std::vector<std::string> names;
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    EXPECT_EQ(names, std::vector<std::string>{"SaveProf.pro"});
}

TEST_P(FilesContract, AtomicWriteThatFailsKeepsTheOldFileWhole) {
    const std::string path = At("kept.pro");
    ASSERT_EQ(files().WriteFile(path, "old records"), kOk);

    world_->HoldOpen(path);
    EXPECT_NE(files().WriteFileAtomic(path, "new records"), kOk);
    world_->Release(path);
    EXPECT_EQ(files().WriteFileAtomic(At("no-folder\\x.pro"), "x"), kErrorPathNotFound);
    EXPECT_EQ(files().WriteFileAtomic(At("kept.pro") + std::string("\0x", 2), "x"),
              kErrorInvalidParameter);

    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "old records");
    std::vector<std::string> names;
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    EXPECT_EQ(names, std::vector<std::string>{"kept.pro"});
    EXPECT_FALSE(files().FolderExists(At("no-folder")));
}

}  // namespace
}  // namespace vorlane::contract
