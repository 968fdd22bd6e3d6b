/*
 * Checks what callers may expect of a files port by calling it through files() and comparing
 * statuses, bytes and listings. SetUp makes a new world for each test, so the fixed names passed
 * to At() start from an empty folder. Plain path calls come first, then walks, where OpenWalk
 * hands out a WalkedFolder that lists, opens and removes entries by single names; more path rules
 * and the atomic write follow. HoldOpen and LinkHard bring about states that come from outside the
 * port, and a held file stays refused until Release.
 */
#include "contract/files_contract.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vorlane::contract {
namespace {

using namespace vorlane::platform;

using platform::FolderEntry;
using platform::WalkedFolder;

// The port promises no order for its listings, so tests compare sorted copies. The argument is
// taken by value, which leaves the caller's vector as it was. The order is by byte: capitals come
// before small letters, so "Sub" (S is 83) precedes "hidden-sub" (h is 104).
std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(FilesContract, WritesReplacesAndAppendsBytesAsGiven) {
    const std::string path = At("data.bin");
    // The length is given because a plain literal would stop at the embedded NUL. The visible text
    // is 13 bytes, so 14 also takes in the literal's closing NUL. CR LF, a NUL and bytes above
    // 0x7F would each show up a text mode or a character conversion on the way.
    const std::string bytes("line\r\n\0\xff\x80 end", 14);
    ASSERT_EQ(files().WriteFile(path, bytes), kOk);
    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, bytes);

    // The new text is shorter than the 14 bytes before it, so a write that did not truncate would
    // leave old bytes behind "short".
    ASSERT_EQ(files().WriteFile(path, "short"), kOk);
    ASSERT_EQ(files().AppendFile(path, "+more"), kOk);
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "short+more");

    const std::string fresh = At("appended.txt");
    // Appending to a file that does not exist creates it, so callers need no WriteFile first.
    ASSERT_EQ(files().AppendFile(fresh, "first"), kOk);
    ASSERT_EQ(files().ReadFile(fresh, read), kOk);
    EXPECT_EQ(read, "first");

    ASSERT_EQ(files().WriteFile(At("empty.txt"), ""), kOk);
    // read still holds "first" here, so ReadFile has to clear the output for an empty file and not
    // just skip the copy.
    ASSERT_EQ(files().ReadFile(At("empty.txt"), read), kOk);
    EXPECT_EQ(read, "");
}

TEST_P(FilesContract, MissingPathsGiveTwoOrThreeAndLeaveOutputsAlone) {
    const std::string missing = At("missing.txt");
    const std::string deep = At("no-folder\\missing.txt");
    // Both outputs start with a marker, checked at the end: a failed ReadFile, ListFiles or
    // ListFolders must not clear or partly fill what the caller passed in.
    std::string bytes = "untouched";
    std::vector<std::string> names = {"untouched"};

    struct Case {
        const char* name;
        Status inFolder;
        Status inMissingFolder;
    };
    // The calls run here, while the array is being filled, from left to right; the loop below only
    // compares the stored statuses. A missing last part gives file not found (2), a missing folder
    // before it gives path not found (3).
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
    // These calls can create their target, so only a missing parent folder makes them fail this
    // way. They do not create the parent on the way.
    EXPECT_EQ(files().WriteFile(deep, "x"), kErrorPathNotFound);
    EXPECT_EQ(files().AppendFile(deep, "x"), kErrorPathNotFound);
    EXPECT_EQ(files().CreateFolder(At("no-folder\\sub")), kErrorPathNotFound);
    EXPECT_EQ(files().ListFiles(At("no-folder"), names), kErrorPathNotFound);
    EXPECT_EQ(files().ListFolders(At("no-folder"), names), kErrorPathNotFound);
    // Attributes has no separate status, so the invalid value is its only sign of failure. Test
    // for it before masking bits: on Win32 it has all bits set, and every flag would seem present.
    EXPECT_EQ(files().Attributes(missing), kInvalidFileAttributes);
    EXPECT_FALSE(files().FileExists(missing));
    EXPECT_FALSE(files().FolderExists(At("no-folder")));

    EXPECT_EQ(bytes, "untouched");
    EXPECT_EQ(names, std::vector<std::string>{"untouched"});
}

TEST_P(FilesContract, ReadOnlyFileStaysUntilArchiveClearsIt) {
    const std::string path = At("locked.txt");
    ASSERT_EQ(files().WriteFile(path, "x"), kOk);
    // A freshly written file carries the archive flag without any SetAttributes call.
    EXPECT_TRUE(files().Attributes(path) & kFileAttributeArchive);
    EXPECT_FALSE(files().Attributes(path) & kFileAttributeDirectory);

    ASSERT_EQ(files().SetAttributes(path, kFileAttributeReadOnly | kFileAttributeHidden), kOk);
    EXPECT_EQ(files().Attributes(path) & (kFileAttributeReadOnly | kFileAttributeHidden),
              kFileAttributeReadOnly | kFileAttributeHidden);
    // The path call honours the read-only flag and refuses. WalkedFolder::RemoveFile differs: it
    // removes a read-only file, as the walk removal test expects.
    EXPECT_EQ(files().RemoveFile(path), kErrorAccessDenied);
    EXPECT_TRUE(files().FileExists(path));

    // SetAttributes replaces the whole set and does not add to it, so passing archive alone drops
    // read-only and hidden, and the removal below can succeed.
    ASSERT_EQ(files().SetAttributes(path, kFileAttributeArchive), kOk);
    EXPECT_EQ(files().Attributes(path) &
                  (kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem),
              0u);
    EXPECT_EQ(files().RemoveFile(path), kOk);
    EXPECT_FALSE(files().FileExists(path));
}

TEST_P(FilesContract, ListingShowsOrdinaryFilesAndEverySubFolder) {
    // Hidden and system files are left out of ListFiles, while a read-only one counts as ordinary.
    // Of these five names, three are therefore expected back.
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
    // ListFolders does not apply the hidden rule of ListFiles, so this folder must still be
    // listed.
    ASSERT_EQ(files().SetAttributes(At("hidden-sub"), kFileAttributeHidden), kOk);
    // A file one level down shows that ListFiles does not descend into subfolders.
    ASSERT_EQ(files().WriteFile(At("Sub\\deeper.txt"), "x"), kOk);

    // The stale entry must vanish: a listing replaces the vector's contents and does not append to
    // them.
    std::vector<std::string> names = {"stale"};
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    EXPECT_EQ(Sorted(names),
              (std::vector<std::string>{"NoExtension", "plain.txt", "readonly.txt"}));
    // The root is passed with a closing backslash here and without one above; both forms must
    // work. names still holds the three files, which must not mix with the folders.
    ASSERT_EQ(files().ListFolders(world_->root() + "\\", names), kOk);
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"Sub", "hidden-sub"}));

    ASSERT_EQ(files().CreateFolder(At("empty")), kOk);
    // An empty folder is a success with no names, unlike a missing one, which is an error that
    // leaves the vector alone.
    ASSERT_EQ(files().ListFiles(At("empty"), names), kOk);
    EXPECT_TRUE(names.empty());
    // Listing a file as if it were a folder must fail, but the contract leaves the exact error
    // open.
    EXPECT_NE(files().ListFiles(At("plain.txt"), names), kOk);
}

// Names the ANSI code pages cannot hold, and names the platform's path rules would rewrite
// (a trailing dot, a device name): a walk lists and acts on each as itself.
TEST_P(FilesContract, WalkListsAndRemovesEveryEntryByItsRealName) {
    // These two characters look like dots but are an ordinary name. Folded to ASCII they would
    // become "..", the parent folder, and a removal would then act outside the walked one.
    const std::string fullwidthDots = "\xEF\xBC\x8E\xEF\xBC\x8E";        // U+FF0E U+FF0E
    const std::string cyrillic = "\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0.txt";  // "Ёлка.txt"
    const std::string cjk = "\xE5\x9B\xBE\xE7\x89\x87";                  // "图片"
    ASSERT_EQ(files().WriteFile(At("five.txt"), "12345"), kOk);
    ASSERT_EQ(files().WriteFile(At("hidden.txt"), ""), kOk);
    ASSERT_EQ(files().SetAttributes(At("hidden.txt"), kFileAttributeHidden), kOk);
    ASSERT_EQ(files().WriteFile(At(cyrillic), "ab"), kOk);
    ASSERT_EQ(files().WriteFile(At("CON"), "c"), kOk);
    ASSERT_EQ(files().WriteFile(At("dot."), "d"), kOk);
    ASSERT_EQ(files().CreateFolder(At(cjk)), kOk);
    ASSERT_EQ(files().CreateFolder(At(fullwidthDots)), kOk);
    ASSERT_EQ(files().WriteFile(At(fullwidthDots + "\\inside.txt"), "x"), kOk);

    std::unique_ptr<WalkedFolder> walked;
    ASSERT_EQ(files().OpenWalk(world_->root(), walked), kOk);
    // List must discard this stale entry, as the seven expected names below do not include it.
    std::vector<FolderEntry> entries = {{"stale", 0, 0, true}};
    ASSERT_EQ(walked->List(entries), kOk);
    std::vector<std::string> seen;
    for (const FolderEntry& entry : entries) {
        seen.push_back(entry.name);
        EXPECT_TRUE(entry.exact) << entry.name;
        // Only these two entries were made as folders, so the directory flag must be set on them
        // and clear on the other five.
        const bool folder = entry.name == cjk || entry.name == fullwidthDots;
        EXPECT_EQ((entry.attributes & kFileAttributeDirectory) != 0, folder) << entry.name;
        EXPECT_FALSE(entry.attributes & platform::kFileAttributeReparsePoint) << entry.name;
        if (entry.name == "five.txt") {
            EXPECT_EQ(entry.size, 5u);
        } else if (entry.name == "hidden.txt") {
            EXPECT_TRUE(entry.attributes & kFileAttributeHidden);
        }
    }
    // Unlike ListFiles, a walk reports hidden files too, and folders in the same list. The entries
    // "." and ".." must not appear.
    EXPECT_EQ(Sorted(seen), Sorted({"five.txt", "hidden.txt", cyrillic, "CON", "dot.", cjk,
                                    fullwidthDots}));

    // The second argument is the preview flag; false removes for real. Each name is passed back
    // just as List gave it.
    for (const std::string& name : {cyrillic, std::string("CON"), std::string("dot.")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(walked->RemoveFile(name, false), kOk);
    }
    std::unique_ptr<WalkedFolder> dots;
    ASSERT_EQ(walked->OpenSubfolder(fullwidthDots, dots), kOk);
    ASSERT_EQ(dots->List(entries), kOk);
    // This must stop the test on a wrong count, since the next line reads entries[0].
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "inside.txt");
    EXPECT_EQ(dots->RemoveFile("inside.txt", false), kOk);
    // The folder has to be emptied first, as RemoveSelf refuses one with contents. It works while
    // the walk of the parent is still open.
    EXPECT_EQ(dots->RemoveSelf(), kOk);
    ASSERT_EQ(walked->List(entries), kOk);
    seen.clear();
    for (const FolderEntry& entry : entries) {
        seen.push_back(entry.name);
    }
    // Seven entries less three files and one folder leave three. The second List on the same walk
    // must show the present state and not a remembered one.
    EXPECT_EQ(Sorted(seen), Sorted({"five.txt", "hidden.txt", cjk}));
}

TEST_P(FilesContract, WalkRefusesEveryNameThatIsNotOnePlainName) {
    ASSERT_EQ(files().CreateFolder(At("in")), kOk);
    // This file and the one beside the folder are the targets a loosely read name could reach:
    // "x.txt\\" or "*.txt" the inner one, "..\\beside.txt" the outer one.
    ASSERT_EQ(files().WriteFile(At("in\\x.txt"), "x"), kOk);
    ASSERT_EQ(files().WriteFile(At("beside.txt"), "x"), kOk);
    std::unique_ptr<WalkedFolder> walked;
    ASSERT_EQ(files().OpenWalk(At("in"), walked), kOk);
    // A walk takes exactly one name within its folder. Refused are the empty name, names of dots
    // only, either slash, a stream suffix after a colon, and wildcards. The answer is invalid name
    // and not file not found, so the name is rejected for its form.
    for (const char* name : {"", ".", "..", "...", "..\\beside.txt", "../beside.txt",
                             "x.txt:stream", "*.txt", "x.txt\\"}) {
        SCOPED_TRACE(name);
        // A new pointer for each name makes the null check below apply to this call alone.
        std::unique_ptr<WalkedFolder> sub;
        EXPECT_EQ(walked->RemoveFile(name, false), platform::kErrorInvalidName);
        EXPECT_EQ(walked->OpenSubfolder(name, sub), platform::kErrorInvalidName);
        EXPECT_EQ(sub, nullptr);
    }
    EXPECT_TRUE(files().FileExists(At("beside.txt")));
    EXPECT_TRUE(files().FileExists(At("in\\x.txt")));
}

// Each answer of a removal; a preview gives the same answer and leaves the file as it was.
TEST_P(FilesContract, WalkRemovesOnlyWhatCanGoAndItsPreviewChangesNothing) {
    ASSERT_EQ(files().WriteFile(At("plain.txt"), "x"), kOk);
    ASSERT_EQ(files().WriteFile(At("ro.txt"), "x"), kOk);
    ASSERT_EQ(files().SetAttributes(At("ro.txt"), kFileAttributeReadOnly), kOk);
    ASSERT_EQ(files().WriteFile(At("busy.txt"), "x"), kOk);
    ASSERT_EQ(files().WriteFile(At("linked.txt"), "x"), kOk);
    ASSERT_EQ(files().CreateFolder(At("sub")), kOk);
    // Both states are set up before the walk starts and last through both passes, so preview and
    // removal face the same conditions.
    world_->HoldOpen(At("busy.txt"));
    world_->LinkHard(At("linked.txt"));
    const struct {
        const char* name;
        Status answer;
    } kCases[] = {
        {"plain.txt", kOk},
        {"ro.txt", kOk},
        {"busy.txt", kErrorSharingViolation},
        {"linked.txt", platform::kErrorMoreThanOneLink},
        {"missing.txt", kErrorFileNotFound},
        {"sub", kErrorAccessDenied},
    };
    std::unique_ptr<WalkedFolder> walked;
    ASSERT_EQ(files().OpenWalk(world_->root(), walked), kOk);
    // The preview pass has to come first, because the real pass removes plain.txt and ro.txt, and
    // a later preview would find them missing.
    for (const bool preview : {true, false}) {
        for (const auto& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + (preview ? " (preview)" : ""));
            // Taken before the call so the check can show that nothing changed. For ro.txt the
            // preview answers kOk and the read-only flag must still be there; in the real pass the
            // file is gone and Attributes gives the invalid value. For missing.txt both readings
            // are the invalid value.
            const std::uint32_t attributes = files().Attributes(At(c.name));
            EXPECT_EQ(walked->RemoveFile(c.name, preview), c.answer);
            const bool gone = !preview && c.answer == kOk;
            EXPECT_EQ(files().Attributes(At(c.name)), gone ? kInvalidFileAttributes : attributes);
        }
    }
    // The refusal must leave the other name of the file alone as well.
    EXPECT_TRUE(files().FileExists(At("linked.txt~link")));
    world_->Release(At("busy.txt"));
}

// A folder held by a walk stays the folder it was: it cannot be removed (or swapped for a link)
// by its path meanwhile, and a walk removes it only when it is empty.
TEST_P(FilesContract, WalkedFolderStaysWhileHeldAndGoesOnlyWhenEmpty) {
    ASSERT_EQ(files().CreateFolder(At("held")), kOk);
    ASSERT_EQ(files().WriteFile(At("held\\a.txt"), "x"), kOk);
    ASSERT_EQ(files().WriteFile(At("file.txt"), "x"), kOk);
    std::unique_ptr<WalkedFolder> root;
    ASSERT_EQ(files().OpenWalk(world_->root(), root), kOk);
    std::unique_ptr<WalkedFolder> held;
    ASSERT_EQ(root->OpenSubfolder("held", held), kOk);
    // Holding a folder does not lock its contents: files inside can still be removed by path.
    EXPECT_EQ(files().RemoveFile(At("held\\a.txt")), kOk);
    // The folder is empty by now, so the refusal comes from the open walk and not from what it
    // contains.
    EXPECT_EQ(files().RemoveFolder(At("held")), kErrorSharingViolation);
    EXPECT_TRUE(files().FolderExists(At("held")));

    // One pointer serves the three failing calls below, and it must still be null after all of
    // them.
    std::unique_ptr<WalkedFolder> other;
    EXPECT_EQ(root->OpenSubfolder("file.txt", other), platform::kErrorDirectory);
    EXPECT_EQ(root->OpenSubfolder("missing", other), kErrorFileNotFound);
    EXPECT_EQ(files().OpenWalk(At("file.txt"), other), platform::kErrorDirectory);
    EXPECT_EQ(other, nullptr);

    ASSERT_EQ(files().WriteFile(At("held\\b.txt"), "x"), kOk);
    // A failed RemoveSelf leaves both the folder and its contents in place; it does not delete
    // recursively.
    EXPECT_EQ(held->RemoveSelf(), kErrorDirNotEmpty);
    EXPECT_TRUE(files().FileExists(At("held\\b.txt")));
    EXPECT_EQ(files().RemoveFile(At("held\\b.txt")), kOk);
    // Read-only and hidden flags on the folder must not stop a walk from removing it.
    ASSERT_EQ(files().SetAttributes(At("held"), kFileAttributeReadOnly | kFileAttributeHidden),
              kOk);
    ASSERT_EQ(root->OpenSubfolder("held", held), kOk);
    EXPECT_EQ(held->RemoveSelf(), kOk);
    EXPECT_FALSE(files().FolderExists(At("held")));
}

TEST_P(FilesContract, FoldersAndFilesRefuseTheOtherKindsCalls) {
    ASSERT_EQ(files().CreateFolder(At("box")), kOk);
    EXPECT_TRUE(files().FolderExists(At("box")));
    EXPECT_FALSE(files().FileExists(At("box")));
    EXPECT_EQ(files().CreateFolder(At("box")), kErrorAlreadyExists);
    // A hidden file does not appear in ListFiles, yet it keeps the folder from counting as empty.
    // A caller cannot take an empty listing as proof that RemoveFolder will work.
    ASSERT_EQ(files().WriteFile(At("box\\.keep"), "x"), kOk);
    ASSERT_EQ(files().SetAttributes(At("box\\.keep"), kFileAttributeHidden), kOk);

    EXPECT_EQ(files().RemoveFolder(At("box")), kErrorDirNotEmpty);
    // File calls on a folder answer access denied, the same code as for a read-only file, so that
    // code alone does not tell the two apart. RemoveFolder on a file has its own answer.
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
    // The same call succeeds once the hold ends, which shows that the hold was the only obstacle
    // and that the refused attempt left the file usable.
    world_->Release(path);
    EXPECT_EQ(files().RemoveFile(path), kOk);
}

// How a browser's lock file tells that the browser runs: held open by it, free or missing
// when it does not.
TEST_P(FilesContract, FileInUseTellsAHeldFileFromAFreeOrMissingOne) {
    const std::string path = At("lockfile");
    ASSERT_EQ(files().WriteFile(path, "x"), kOk);
    ASSERT_EQ(files().CreateFolder(At("folder")), kOk);
    // kOk means that the file exists and is free; a file in use is reported as a sharing
    // violation. Do not read the result as a yes or no.
    EXPECT_EQ(files().FileInUse(path), kOk);
    world_->HoldOpen(path);
    EXPECT_EQ(files().FileInUse(path), kErrorSharingViolation);
    world_->Release(path);
    EXPECT_EQ(files().FileInUse(path), kOk);
    EXPECT_EQ(files().FileInUse(At("parent.lock")), kErrorFileNotFound);
    EXPECT_EQ(files().FileInUse(At("gone\\parent.lock")), kErrorPathNotFound);
    EXPECT_EQ(files().FileInUse(At("folder")), kErrorAccessDenied);
    std::string bytes;
    // Asking whether the file is in use must not truncate or change it.
    EXPECT_EQ(files().ReadFile(path, bytes), kOk);
    EXPECT_EQ(bytes, "x");
}

TEST_P(FilesContract, LongPathOfAPlainPathIsThatPath) {
    ASSERT_EQ(files().CreateFolder(At("A Long Folder Name")), kOk);
    std::string spelt = "untouched";
    ASSERT_EQ(files().LongPath(At("A Long Folder Name"), spelt), kOk);
    // The comparison covers the root part too, so a world whose root LongPath would spell
    // differently fails here.
    EXPECT_EQ(spelt, At("A Long Folder Name"));
    spelt = "untouched";
    const Status missing = files().LongPath(At("nowhere\\deeper"), spelt);
    // Either code is accepted, because the contract does not fix which missing part is reported.
    // The output must stay untouched in both cases.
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
    // The folder was asked for in another case, but the file name comes back in the case it was
    // created with.
    EXPECT_EQ(names, std::vector<std::string>{"Mixed.TXT"});
}

TEST_P(FilesContract, PathHoldingNulIsRefusedAndTheShorterPathIsLeftAlone) {
    const std::string path = At("kept.txt");
    ASSERT_EQ(files().WriteFile(path, "kept"), kOk);
    // The string is "kept.txt", a NUL and ".bak". Passed on as a C string it would end at the NUL
    // and name the real file, so each call must refuse it before it touches the disk.
    const std::string withNul = path + std::string("\0.bak", 5);
    std::string bytes;
    EXPECT_EQ(files().RemoveFile(withNul), kErrorInvalidParameter);
    EXPECT_EQ(files().WriteFile(withNul, "lost"), kErrorInvalidParameter);
    EXPECT_EQ(files().AppendFile(withNul, "lost"), kErrorInvalidParameter);
    EXPECT_EQ(files().SetAttributes(withNul, kFileAttributeReadOnly), kErrorInvalidParameter);
    EXPECT_EQ(files().ReadFile(withNul, bytes), kErrorInvalidParameter);
    EXPECT_EQ(files().Attributes(withNul), kInvalidFileAttributes);
    // None of the refused calls may have reached the shorter path: the text is neither replaced
    // nor extended, and the read-only flag is not set.
    ASSERT_EQ(files().ReadFile(path, bytes), kOk);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(files().Attributes(path) & kFileAttributeReadOnly, 0u);
}

TEST_P(FilesContract, SystemFoldersAreThereInTheirForms) {
    const std::string temp = files().TempPath();
    // back() on an empty string is undefined, so the emptiness check has to end the test first.
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_TRUE(files().FolderExists(temp));
    // TempPath closes with a backslash and these two do not, so code that joins a name to them
    // must add its own.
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
    // The length carries the data past the embedded NUL, as the plain write test does.
    const std::string first("one\r\n\0two\xff\r\n", 11);
    ASSERT_EQ(files().WriteFileAtomic(path, first), kOk);
    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, first);

    // The hidden flag marks the old file: if it were rewritten in place it would stay hidden, and
    // ListFiles would not show it at the end.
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
    // Any failure will do here, as the contract names no code for a target held open. What counts
    // is that the old text survives.
    EXPECT_NE(files().WriteFileAtomic(path, "new records"), kOk);
    // The hold has to end before the file is read back below.
    world_->Release(path);
    EXPECT_EQ(files().WriteFileAtomic(At("no-folder\\x.pro"), "x"), kErrorPathNotFound);
    EXPECT_EQ(files().WriteFileAtomic(At("kept.pro") + std::string("\0x", 2), "x"),
              kErrorInvalidParameter);

    std::string read;
    ASSERT_EQ(files().ReadFile(path, read), kOk);
    EXPECT_EQ(read, "old records");
    std::vector<std::string> names;
    ASSERT_EQ(files().ListFiles(world_->root(), names), kOk);
    // One name in the listing means that the failed attempts left no visible helper file beside
    // the old one.
    EXPECT_EQ(names, std::vector<std::string>{"kept.pro"});
    EXPECT_FALSE(files().FolderExists(At("no-folder")));
}

}  // namespace
}  // namespace vorlane::contract
