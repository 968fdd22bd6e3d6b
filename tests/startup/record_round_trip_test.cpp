// What is taken out comes back exactly, what the record file's code page cannot hold is refused,
// and the records of other windows and other users are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "fakes/fake_lock.h"
#include "startup/apply_engine.h"
#include "startup/record_files.h"
#include "startup/startup_scan.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kOk;

// A code page of the bytes 0 to 255 as U+0000 to U+00FF: "é" fits, Cyrillic does not.
class Latin1Codec final : public platform::TextCodec {
public:
    // Bytes below 0x80 are copied; a higher byte becomes a two-byte sequence, its top two bits in
    // the lead and its low six in the second byte. 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
    // 0xA9, which is "é". No byte can fail here, so there is no error result.
    std::string AnsiToUtf8(std::string_view ansi) override {
        std::string utf8;
        for (const char c : ansi) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                utf8 += c;
            } else {
                utf8 += static_cast<char>(0xC0 | (b >> 6));
                utf8 += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        return utf8;
    }
    // The inverse of AnsiToUtf8. One character outside the code page refuses the whole text rather
    // than leaving a gap or a substitute, so a caller gets either an exact conversion or nullopt.
    // An empty text converts to an empty string, which is not a refusal.
    std::optional<std::string> Utf8ToAnsi(std::string_view utf8) override {
        std::string ansi;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                ansi += utf8[i];
            } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
                // 0xC2 and 0xC3 are the only leads of U+0080 to U+00FF. For C3 A9 this yields (3
                // << 6) | 0x29 = 0xE9, and the ++i consumes the second byte so that the loop does
                // not read it as a lead.
                ansi += static_cast<char>(((b & 0x03) << 6) |
                                          (static_cast<unsigned char>(utf8[++i]) & 0x3F));
            } else {
                // Reached by other leads, such as 0xD0 of Cyrillic, by a stray continuation byte,
                // and by a 0xC2 or 0xC3 that ends the text with nothing after it.
                return std::nullopt;
            }
        }
        return ansi;
    }
};

// The records path below is this folder plus a subfolder and file name. The tests compare against
// the full paths, so folder and records path must be changed together.
constexpr char kUserAppData[] = "C:\\Users\\me\\AppData\\Roaming";
constexpr char kUserRecords[] = "C:\\Users\\me\\AppData\\Roaming\\Vorlane\\SaveProf.pro";
constexpr char kOtherAppData[] = "C:\\Users\\you\\AppData\\Roaming";
constexpr char kOtherRecords[] = "C:\\Users\\you\\AppData\\Roaming\\Vorlane\\SaveProf.pro";

// One manager window: its own list and snapshot over the shared machine.
struct Window {
    // Windows over one table of locks, as the processes of one machine share them.
    Window(World& w, fakes::FakeNamedLock::Table& locks) : world(w), lock(locks) {}
    // Starts from the ports of the shared world and puts in this window's own codec and lock. The
    // result points into the window, so the window must outlive whatever uses it. A test may still
    // swap a port in the returned copy.
    StartupPorts Ports() {
        StartupPorts ports = world.ports();
        ports.codec = &codec;
        ports.lock = &lock;
        return ports;
    }
    // List and snapshot are filled by the same scan and go to the engine together in Apply, so a
    // test scans before it marks or applies. A later change to the world stays unknown to the
    // window until the next scan.
    void Scan() {
        list.Clear();
        StartupScan(Ports(), list).FullScan(snapshot);
    }
    // Gives the first row of that name, or nullptr. An empty file name matches any file; pass one
    // when two rows share a task name. The pointer leads into the list, so look the row up again
    // after a Scan, which clears it.
    StartupRow* Row(std::string_view task, std::string_view file = {}) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            StartupRow& row = list.Row(i);
            if (row.item.TaskName == task && (file.empty() || row.file == file)) {
                return &row;
            }
        }
        return nullptr;
    }
    // Only sets the wanted status in the list; the registry and the files change in Apply. The
    // fatal assertion returns from Mark alone, so after a missing row the test is marked as failed
    // but its body runs on.
    void Mark(std::string_view task, const char* status) {
        StartupRow* row = Row(task);
        ASSERT_NE(row, nullptr) << task;
        row->item.Status = status;
    }
    // Builds a new engine for each call, so what carries over from one apply to the next is held
    // in list, snapshot, profile and the world.
    ApplyReport Apply() { return ApplyEngine(Ports(), list, snapshot, profile).ApplyNow(); }

    // Held by reference: the windows of a test see each other's changes through it, and it must
    // outlive them.
    World& world;
    Latin1Codec codec;
    // A holder of its own for each window. Windows exclude one another only because their locks
    // are built over the same table.
    fakes::FakeNamedLock lock;
    StartupList list;
    Snapshot snapshot;
    std::vector<StartupItem> profile;
};

// Raw bytes beside the type, so that a comparison also shows a changed type, an added or lost
// terminating NUL, or a cut at an embedded one.
struct Value {
    std::uint32_t type = 0;
    std::string bytes;
    bool operator==(const Value&) const = default;
};

// Read through the port, apart from the code under test.
std::optional<Value> ReadValue(platform::Registry& registry, platform::RegHandle root,
                               std::string_view name) {
    platform::RegHandle key = 0;
    // A key that cannot be opened and a value that is absent both end as nullopt, so an empty
    // result alone does not tell the two apart.
    if (registry.OpenKeyEx(root, kRunPath, platform::kKeyQueryValue, key) != kOk) {
        return std::nullopt;
    }
    Value v;
    std::uint32_t length = 0;
    std::optional<Value> result;
    // The first call passes no buffer and only asks for the length; the second fills the string
    // once it has that size. The result is set only if both succeed, and either way control
    // reaches CloseKey below.
    if (registry.QueryValue(key, name, &v.type, nullptr, &length) == kOk) {
        v.bytes.resize(length);
        if (registry.QueryValue(key, name, &v.type, reinterpret_cast<std::uint8_t*>(v.bytes.data()),
                                &length) == kOk) {
            result = v;
        }
    }
    registry.CloseKey(key);
    return result;
}

// GoogleTest builds a new fixture for each test, so registry, files and locks start afresh and
// nothing leaks from one test into the next.
class RecordRoundTrip : public ::testing::Test {
protected:
    RecordRoundTrip() {
        // The per-user record file lies under this folder, so the folder and the shell's answer
        // for it must be in place before a window scans or applies.
        world_.files.AddFolder(kUserAppData);
        world_.shell.SetSpecialFolder(kCsidlAppData, kUserAppData);
    }
    World world_;
    fakes::FakeNamedLock::Table locks_;
};

TEST_F(RecordRoundTrip, ValuesComeBackWithTheirTypeAndBytes) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::string bytes;
    };
    // The explicit lengths matter: built from a plain literal, a string would end at its first
    // NUL, and the number 2A 00 00 00 would shrink to one byte. The first case counts 21
    // characters and its NUL, 22 in all. The last is a string value stored without a NUL, which
    // would show a terminator added on the way back.
    const Case kCases[] = {
        {"Expand", platform::kRegExpandSz, std::string("%SystemRoot%\\tool.exe\0", 22)},
        {"Number", platform::kRegDword, std::string("\x2A\0\0\0", 4)},
        {"Binary", platform::kRegBinary, std::string("\x01\x00\xFF", 3)},
        {"NoNul", platform::kRegSz, "tool.exe"},
    };
    for (const Case& c : kCases) {
        world_.registry.SeedValue(kHkeyCurrentUser, kRunPath, c.name, c.type, c.bytes);
    }
    Window window(world_, locks_);
    window.Scan();
    for (const Case& c : kCases) {
        window.Mark(c.name, "Disabled");
    }
    ASSERT_TRUE(window.Apply().ok());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadValue(world_.registry, kHkeyCurrentUser, c.name));
    }

    // A new window shares only the world and the lock table with the first, so what it puts back
    // must come from the files and not from memory left by the earlier apply.
    Window reopened(world_, locks_);
    reopened.Scan();
    for (const Case& c : kCases) {
        reopened.Mark(c.name, "Enabled");
    }
    ASSERT_TRUE(reopened.Apply().ok());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadValue(world_.registry, kHkeyCurrentUser, c.name), (Value{c.type, c.bytes}));
    }
    // With the last entry back in place, neither the record file nor its companion may remain.
    EXPECT_FALSE(world_.files.Contents(kUserRecords));
    EXPECT_FALSE(world_.files.Contents("C:\\Users\\me\\AppData\\Roaming\\Vorlane\\SaveProf.kept"));
}

TEST_F(RecordRoundTrip, AShortcutComesBackByteForByteEvenWhenItsTargetCannotBeRead) {
    // An advertised link: the shell gives no target, so only its bytes can bring it back.
    const std::string link("L\0\0\0\x01\x14\x02\0 args=/tray --quiet icon=tool.ico", 40);
    // Added as raw bytes and not through SeedShortcut, since a target that can be read would allow
    // the link to be rebuilt without them.
    world_.files.AddFile(std::string(kUserStartup) + "\\Tool.lnk", link);
    Window window(world_, locks_);
    window.Scan();
    window.Mark("Tool", "Disabled");
    ASSERT_TRUE(window.Apply().ok());
    EXPECT_FALSE(world_.files.Contents(std::string(kUserStartup) + "\\Tool.lnk"));

    Window reopened(world_, locks_);
    reopened.Scan();
    reopened.Mark("Tool", "Enabled");
    ASSERT_TRUE(reopened.Apply().ok());
    // Contents gives an optional, so a missing file fails this comparison just as altered bytes
    // do.
    EXPECT_EQ(world_.files.Contents(std::string(kUserStartup) + "\\Tool.lnk"), link);
}

// Another program changes the entry after the list was scanned: the record holds what really
// left the source, and putting it back restores that, with the companion or from the record alone.
TEST_F(RecordRoundTrip, AnEntryChangedSinceTheScanIsRecordedAndPutBackAsItWasTakenOut) {
    constexpr char kCompanion[] = "C:\\Users\\me\\AppData\\Roaming\\Vorlane\\SaveProf.kept";
    // 30 characters and the terminating NUL make 31 bytes. The NUL is part of what must come back
    // in both passes.
    const std::string changed("%ProgramFiles%\\Tool\\new.exe /q\0", 31);
    // Both passes use the same world. The seeding at the top overwrites what the first pass put
    // back, and the last check of the loop makes sure that no record is left for the second.
    for (const bool withCompanion : {true, false}) {
        SCOPED_TRACE(withCompanion ? "with the companion" : "from the record alone");
        world_.SeedRun(kHkeyCurrentUser, "Tool", "C:\\Tool\\old.exe");
        world_.SeedShortcut(kUserStartup, "Link.lnk", "C:\\Link\\old.exe");
        Window window(world_, locks_);
        window.Scan();
        // Makes sure that the list really holds the old command before the change; otherwise the
        // test would pass without a stale list.
        ASSERT_EQ(window.Row("Tool")->item.Location, "C:\\Tool\\old.exe");
        // Type and command both change here, behind the window's back: its list and snapshot still
        // describe the old value when Apply runs.
        world_.registry.SeedValue(kHkeyCurrentUser, kRunPath, "Tool", platform::kRegExpandSz,
                                  changed);
        world_.SeedShortcut(kUserStartup, "Link.lnk", "C:\\Link\\new.exe");
        const std::string linkBytes =
            *world_.files.Contents(std::string(kUserStartup) + "\\Link.lnk");
        window.Mark("Tool", "Disabled");
        window.Mark("Link", "Disabled");
        ASSERT_TRUE(window.Apply().ok());
        // A record is six lines: name, status, source, user, moment of start and command. The
        // commands are the new ones, read at the time of the apply and not taken from the list.
        // The text has no place for the value's type or the link's bytes.
        EXPECT_EQ(world_.files.Contents(kUserRecords),
                  "Tool\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
                  "Current User logs On\r\n%ProgramFiles%\\Tool\\new.exe /q\r\n"
                  "Link\r\nDisabled\r\nStartUp (Current User)\r\nCurrent User\r\n"
                  "Current User Logs On\r\nC:\\Link\\new.exe\r\n");
        // The row is brought up to date too, so the window shows what was recorded and not what it
        // scanned.
        EXPECT_EQ(window.Row("Tool")->item.Location, "%ProgramFiles%\\Tool\\new.exe /q");

        if (!withCompanion) {
            // Removing the companion leaves only the six lines of text to restore from.
            world_.files.RemoveFile(kCompanion);
        }
        Window reopened(world_, locks_);
        reopened.Scan();
        reopened.Mark("Tool", "Enabled");
        reopened.Mark("Link", "Enabled");
        ASSERT_TRUE(reopened.Apply().ok());
        if (withCompanion) {
            EXPECT_EQ(ReadValue(world_.registry, kHkeyCurrentUser, "Tool"),
                      (Value{platform::kRegExpandSz, changed}));
            EXPECT_EQ(world_.files.Contents(std::string(kUserStartup) + "\\Link.lnk"), linkBytes);
        } else {
            // The record does not name a type, so the expandable string returns as a plain one.
            // Its 31 bytes are the same, the NUL included.
            EXPECT_EQ(ReadValue(world_.registry, kHkeyCurrentUser, "Tool"),
                      (Value{platform::kRegSz, changed}));
            // Only the target is compared here: without the companion the link is made anew from
            // the command, and its bytes need not match the old ones.
            EXPECT_EQ(world_.Shortcut(kUserStartup, "Link.lnk"), "C:\\Link\\new.exe");
        }
        EXPECT_FALSE(world_.files.Contents(kUserRecords));
    }
}

// A lock another program holds a while as this apply writes its record file: the program
// changes the entry meanwhile, just after it was read.
class SlowLock final : public platform::NamedLock {
public:
    // Works over the same table as the windows' locks, so apart from the delay it excludes them in
    // the same way.
    SlowLock(fakes::FakeNamedLock::Table& locks, std::function<void()> meanwhile)
        : inner_(locks), meanwhile_(std::move(meanwhile)) {}
    platform::Status Acquire(std::string_view name, std::uint32_t timeoutMs) noexcept override {
        if (meanwhile_) {
            // The exchange empties the member before the call, so the change happens once, at the
            // first Acquire, and later ones go straight to the inner lock. It runs before the lock
            // is taken. Acquire is noexcept, so a callback that throws would end the process.
            std::exchange(meanwhile_, nullptr)();
        }
        return inner_.Acquire(name, timeoutMs);
    }
    void Release(std::string_view name) noexcept override { inner_.Release(name); }

private:
    fakes::FakeNamedLock inner_;
    std::function<void()> meanwhile_;
};

TEST_F(RecordRoundTrip, AnEntryChangedWhileItsRecordIsWrittenStaysAsItNowIs) {
    world_.SeedRun(kHkeyCurrentUser, "Tool", "C:\\Tool\\old.exe");
    Window window(world_, locks_);
    window.Scan();
    window.Mark("Tool", "Disabled");
    // Captures by reference and runs inside ApplyNow below, after the scan and the mark.
    SlowLock lock(locks_, [&] { world_.SeedRun(kHkeyCurrentUser, "Tool", "C:\\Tool\\new.exe"); });
    // The engine is built by hand because Window::Apply would fetch fresh ports with the window's
    // own lock and pass by the slow one.
    StartupPorts ports = window.Ports();
    ports.lock = &lock;
    const ApplyReport report =
        ApplyEngine(ports, window.list, window.snapshot, window.profile).ApplyNow();
    ASSERT_EQ(report.failures.size(), 1u);
    // The entry is compared once more before it is removed. Without that, the new command would be
    // deleted while the record held the old one.
    EXPECT_EQ(report.failures[0].result.problem, Problem::kChanged);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Tool"), "C:\\Tool\\new.exe");
    // The refusal is undone on every side: the row returns to Enabled, and no record stays behind
    // for an entry that is still in the registry.
    EXPECT_EQ(window.Row("Tool")->item.Status, "Enabled");
    EXPECT_FALSE(world_.files.Contents(kUserRecords));
}

TEST_F(RecordRoundTrip, RecordsFilesOfEarlierVersionsStillComeBack) {
    // A per-user entry in the machine-wide record file, with no companion beside it: the six lines
    // must be enough to restore it.
    world_.files.AddFile(kRecordFile,
                         "Old\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
                         "Current User logs On\r\nold.exe /x\r\n");
    Window window(world_, locks_);
    window.Scan();
    window.Mark("Old", "Enabled");
    ASSERT_TRUE(window.Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Old"), "old.exe /x");
    // Its only record has been used, so the file goes as well, although this version writes
    // per-user records elsewhere.
    EXPECT_FALSE(world_.files.Contents(kRecordFile));
}

TEST_F(RecordRoundTrip, ANameTheCodePageCannotWriteIsRefusedAndStays) {
    world_.SeedRun(kHkeyCurrentUser, "\xD0\xA0\xD0\xB5\xD0\xB4", "ed.exe");  // "Ред"
    world_.SeedRun(kHkeyCurrentUser, "Caf\xC3\xA9", "cafe.exe");              // "Café"
    Window window(world_, locks_);
    window.Scan();
    // The lead byte 0xD0 makes the codec return nullopt, so this name cannot be written to the
    // record file. A substitute character would bring the entry back under another name.
    window.Mark("\xD0\xA0\xD0\xB5\xD0\xB4", "Disabled");
    const ApplyReport refused = window.Apply();
    ASSERT_EQ(refused.failures.size(), 1u);
    EXPECT_EQ(refused.failures[0].result.problem, Problem::kNotInCodePage);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "\xD0\xA0\xD0\xB5\xD0\xB4"), "ed.exe");
    // Back at Enabled, the row is no longer a pending change, so the next apply in this window has
    // only the other name to deal with.
    EXPECT_EQ(window.Row("\xD0\xA0\xD0\xB5\xD0\xB4")->item.Status, "Enabled");
    EXPECT_FALSE(world_.files.Contents(kUserRecords));

    // A name the code page holds is written in it, and comes back under its own name.
    window.Mark("Caf\xC3\xA9", "Disabled");
    ASSERT_TRUE(window.Apply().ok());
    // The two UTF-8 bytes C3 A9 are the single byte E9 in the file. The scan below must turn it
    // back, or Mark would not find the row.
    EXPECT_EQ(world_.files.Contents(kUserRecords),
              "Caf\xE9\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
              "Current User logs On\r\ncafe.exe\r\n");
    Window reopened(world_, locks_);
    reopened.Scan();
    reopened.Mark("Caf\xC3\xA9", "Enabled");
    ASSERT_TRUE(reopened.Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Caf\xC3\xA9"), "cafe.exe");
}

TEST_F(RecordRoundTrip, TwoWindowsKeepEachOthersRecords) {
    world_.SeedRun(kHkeyLocalMachine, "M", "m.exe");
    world_.SeedRun(kHkeyLocalMachine, "N", "n.exe");
    Window first(world_, locks_);
    Window second(world_, locks_);
    // Both windows scan before either changes anything, so the second still believes M is enabled
    // and the first learns nothing of N being taken out.
    first.Scan();
    second.Scan();

    first.Mark("M", "Disabled");
    ASSERT_TRUE(first.Apply().ok());
    // Nothing marked in the second window: its apply must not drop the first one's record.
    ASSERT_TRUE(second.Apply().ok());
    second.Mark("N", "Disabled");
    ASSERT_TRUE(second.Apply().ok());
    // The text is compared exactly, so order counts: the applying window's own record N comes
    // first, then M, which it carries over from the file without having it in its list as
    // disabled.
    EXPECT_EQ(world_.files.Contents(kRecordFile),
              "N\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\nAny User Logs On\r\n"
              "n.exe\r\n"
              "M\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\nAny User Logs On\r\n"
              "m.exe\r\n");

    // The first window puts M back: N, which it never knew, stays recorded.
    first.Mark("M", "Enabled");
    ASSERT_TRUE(first.Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyLocalMachine, "M"), "m.exe");
    EXPECT_EQ(world_.files.Contents(kRecordFile),
              "N\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\nAny User Logs On\r\n"
              "n.exe\r\n");
    EXPECT_FALSE(first.lock.Holds(kRecordLockName));
    // Without this count, the check above would also pass for an apply that had not used the lock
    // at all.
    EXPECT_GT(first.lock.acquisitions(), 0);
}

TEST_F(RecordRoundTrip, AHeldLockChangesNothing) {
    world_.SeedRun(kHkeyCurrentUser, "U", "u.exe");
    fakes::FakeNamedLock other(locks_);
    // Taken through the same table and not released in this test, so the window's apply cannot get
    // it.
    ASSERT_EQ(other.Acquire(kRecordLockName, 0), kOk);
    Window window(world_, locks_);
    window.Scan();
    window.Mark("U", "Disabled");
    const ApplyReport report = window.Apply();
    // Distinguishes an apply that stopped as a whole from one that ran and failed for single
    // entries. Without the lock no record can be written, and an entry without a record must not
    // be removed.
    EXPECT_FALSE(report.applied);
    EXPECT_EQ(report.recordStatus, platform::kErrorWaitTimeout);
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "U"), "u.exe");
}

TEST_F(RecordRoundTrip, PerUserRecordsAreTheUsersOwn) {
    world_.SeedRun(kHkeyCurrentUser, "Mine", "mine.exe");
    Window me(world_, locks_);
    me.Scan();
    me.Mark("Mine", "Disabled");
    ASSERT_TRUE(me.Apply().ok());
    EXPECT_TRUE(world_.files.Contents(kUserRecords));
    EXPECT_FALSE(world_.files.Contents(kRecordFile));

    // Another user of the machine: their own application-data folder.
    world_.files.AddFolder(kOtherAppData);
    // Stands for a change of user: the records path follows the shell's folder. The registry fake
    // stays the same, but Mine has already left it, so only a record could still list it.
    world_.shell.SetSpecialFolder(kCsidlAppData, kOtherAppData);
    Window you(world_, locks_);
    you.Scan();
    EXPECT_EQ(you.Row("Mine"), nullptr);
    // Nothing is marked, so this apply must neither create a record file for the second user nor
    // touch the first one's.
    ASSERT_TRUE(you.Apply().ok());
    EXPECT_FALSE(world_.files.Contents(kOtherRecords));
    EXPECT_EQ(world_.files.Contents(kUserRecords),
              "Mine\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
              "Current User logs On\r\nmine.exe\r\n");
}

TEST_F(RecordRoundTrip, AStandardUserDisablesTheirOwnEntriesAndIsRefusedTheMachines) {
    // The Windows folder cannot be written: its record file is read-only to this user.
    world_.files.AddFile(kRecordFile,
                         "Old\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\n"
                         "Any User Logs On\r\nold.exe\r\n",
                         platform::kFileAttributeReadOnly);
    world_.SeedRun(kHkeyCurrentUser, "Mine", "mine.exe");
    world_.SeedRun(kHkeyLocalMachine, "Machine", "machine.exe");
    Window window(world_, locks_);
    window.Scan();
    window.Mark("Mine", "Disabled");
    // Succeeds although the machine file is read-only, because a per-user record goes into the
    // user's own folder.
    ASSERT_TRUE(window.Apply().ok());
    EXPECT_FALSE(world_.RunValue(kHkeyCurrentUser, "Mine"));

    window.Mark("Machine", "Disabled");
    const ApplyReport refused = window.Apply();
    // A machine entry has to be recorded in the machine file. That write fails, so the apply stops
    // before the registry is touched, and the value is still there below.
    EXPECT_FALSE(refused.applied);
    EXPECT_EQ(refused.recordStatus, platform::kErrorAccessDenied);
    EXPECT_EQ(world_.RunValue(kHkeyLocalMachine, "Machine"), "machine.exe");
}

TEST_F(RecordRoundTrip, OldPerUserRecordsInTheMachineFileAreHonoured) {
    world_.files.AddFile(kRecordFile,
                         "Old\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\n"
                         "Current User logs On\r\nold.exe\r\n");
    world_.SeedRun(kHkeyCurrentUser, "New", "new.exe");
    Window window(world_, locks_);
    window.Scan();
    ASSERT_NE(window.Row("Old"), nullptr);
    window.Mark("New", "Disabled");
    ASSERT_TRUE(window.Apply().ok());
    // Disabling New writes to the user's own file; the old record must stay where it is until its
    // entry is put back.
    EXPECT_TRUE(world_.files.Contents(kRecordFile));

    window.Mark("Old", "Enabled");
    ASSERT_TRUE(window.Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyCurrentUser, "Old"), "old.exe");
    EXPECT_FALSE(world_.files.Contents(kRecordFile));
}

TEST_F(RecordRoundTrip, ThePlainFileBesideAShortcutOfItsNameIsNeverTheShortcut) {
    world_.files.AddFile(std::string(kUserStartup) + "\\Tool", "plain");
    world_.SeedShortcut(kUserStartup, "Tool.lnk", "C:\\tool.exe");
    Window window(world_, locks_);
    window.Scan();
    // Both files have the task name Tool, so the file name is needed to pick the plain one. The
    // status is then set directly, since Mark takes the first row of that name.
    StartupRow* plain = window.Row("Tool", "Tool");
    ASSERT_NE(plain, nullptr);
    plain->item.Status = "Disabled";
    const ApplyReport report = window.Apply();
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].result.problem, Problem::kNotAShortcut);
    // The shortcut must survive: deriving "Tool.lnk" from the task name would have removed the
    // wrong file.
    EXPECT_EQ(world_.Shortcut(kUserStartup, "Tool.lnk"), "C:\\tool.exe");
}

TEST_F(RecordRoundTrip, ARecordGoesBackIntoTheViewItCameFromWhicheverBuildReadsIt) {
    constexpr char kWow[] = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Sets which registry view counts as the program's own; switching it later in the test plays a
    // different build on the same machine.
    world_.registry.SetOwnView(platform::RegView::k32);
    world_.SeedRun(kHkeyLocalMachine, "Old32", "old32.exe", kWow);
    Window thirtyTwo(world_, locks_);
    thirtyTwo.Scan();
    thirtyTwo.Mark("Old32", "Disabled");
    ASSERT_TRUE(thirtyTwo.Apply().ok());
    // The label names the view, so the reader need not know which build wrote the record.
    EXPECT_EQ(world_.files.Contents(kRecordFile),
              "Old32\r\nDisabled\r\nRegistry(Machine Run 32-bit)\r\nAll Users\r\n"
              "Any User Logs On\r\nold32.exe\r\n");

    world_.registry.SetOwnView(platform::RegView::k64);
    Window sixtyFour(world_, locks_);
    sixtyFour.Scan();
    sixtyFour.Mark("Old32", "Enabled");
    ASSERT_TRUE(sixtyFour.Apply().ok());
    EXPECT_EQ(world_.RunValue(kHkeyLocalMachine, "Old32", kWow), "old32.exe");
    // Checks the path RunValue uses when none is given: a 64-bit reader that ignored the label
    // would have put the value there.
    EXPECT_FALSE(world_.RunValue(kHkeyLocalMachine, "Old32"));
}

// A record of SaveProf.pro without a view in its label was written by a program that named none:
// on 64-bit Windows it goes back into the 32-bit view, whichever build puts it back; with one
// view, into that one. A label that names a view is followed as it is.
TEST_F(RecordRoundTrip, ARecordWithoutAViewGoesBackByOneRuleWhicheverBuildReadsIt) {
    constexpr char kRun64[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    constexpr char kRun32[] = "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
    constexpr char kOnce32[] =
        "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    using platform::RegView;
    // One record and its outcome: the label in the file, the label shown after the scan, the key
    // that must receive the value and the one that must stay without it.
    struct Case {
        const char* name;
        RegView reader;  // the view of the build that reads the record and puts the entry back
        const char* label;
        const char* listedAs;
        const char* goesTo;
        const char* notTo;
    };
    // In the first case "Registry(Machine Run)" is listed as "Registry(Machine Run 32-bit)" and
    // restored under Wow6432Node. The view is added inside the brackets and the word before them
    // is kept, as the Registrierung case shows.
    const Case kCases[] = {
        {"64-bit build, no view", RegView::k64, "Registry(Machine Run)",
         "Registry(Machine Run 32-bit)", kRun32, kRun64},
        {"32-bit build on 64-bit Windows, no view", RegView::k32, "Registry(Machine Run)",
         "Registry(Machine Run 32-bit)", kRun32, kRun64},
        {"64-bit build, RunOnce without a view", RegView::k64, "Registry(Machine RunOnce)",
         "Registry(Machine RunOnce 32-bit)", kOnce32, kRunOncePath},
        {"64-bit build, another language's word", RegView::k64, "Registrierung(Machine Run)",
         "Registrierung(Machine Run 32-bit)", kRun32, kRun64},
        {"32-bit Windows: its one view", RegView::kOnly, "Registry(Machine Run)",
         "Registry(Machine Run)", kRun64, kRun32},
        {"32-bit build, 64-bit view named", RegView::k32, "Registry(Machine Run 64-bit)",
         "Registry(Machine Run 64-bit)", kRun64, kRun32},
        {"64-bit build, 32-bit view named", RegView::k64, "Registry(Machine Run 32-bit)",
         "Registry(Machine Run 32-bit)", kRun32, kRun64},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A world for each case, since the view and the restored value would otherwise carry over
        // into the next one.
        World world;
        world.registry.SetOwnView(c.reader);
        world.files.AddFile(kRecordFile, std::string("Old\r\nDisabled\r\n") + c.label +
                                             "\r\nAll Users\r\nAny User Logs On\r\nold.exe\r\n");
        Window window(world, locks_);
        window.Scan();
        ASSERT_NE(window.Row("Old"), nullptr);
        EXPECT_EQ(window.Row("Old")->item.LoadFrom, c.listedAs);
        window.Mark("Old", "Enabled");
        ASSERT_TRUE(window.Apply().ok());
        EXPECT_EQ(world.RunValue(kHkeyLocalMachine, "Old", c.goesTo), "old.exe");
        // Also catches a value written into both views, which the check before it would let pass.
        EXPECT_FALSE(world.RunValue(kHkeyLocalMachine, "Old", c.notTo));
        EXPECT_FALSE(world.files.Contents(kRecordFile));
    }
}

// The record of an earlier version and one that names the 32-bit view stand for one entry, for
// either build: listed once, and both go when it is put back.
TEST_F(RecordRoundTrip, ARecordWithoutAViewAndItsNamedTwinAreOneEntry) {
    for (const platform::RegView reader : {platform::RegView::k64, platform::RegView::k32}) {
        SCOPED_TRACE(reader == platform::RegView::k64 ? "64-bit build" : "32-bit build");
        World world;
        world.registry.SetOwnView(reader);
        world.files.AddFile(kRecordFile,
                            "Old\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\n"
                            "Any User Logs On\r\nold.exe\r\n"
                            "Old\r\nDisabled\r\nRegistry(Machine Run 32-bit)\r\nAll Users\r\n"
                            "Any User Logs On\r\nold.exe\r\n");
        Window window(world, locks_);
        window.Scan();
        const std::vector<std::string> names = TaskNames(window.list);
        // Two records, one row: the label without a view is completed before entries are compared,
        // so the pair is seen as one.
        EXPECT_EQ(std::count(names.begin(), names.end(), "Old"), 1);
        window.Mark("Old", "Enabled");
        ASSERT_TRUE(window.Apply().ok());
        // The file goes only when no record is left, so this shows that the twin was dropped as
        // well. A leftover would list the entry as disabled again.
        EXPECT_FALSE(world.files.Contents(kRecordFile));
    }
}

TEST(CompanionFile, ReadsWhatItWritesAndRefusesAnythingElse) {
    // The data deliberately holds NUL, CR, LF and tab. Tab and line end also separate the fields
    // and lines of the companion, so they come back only if the contents are encoded.
    const std::vector<KeptEntry> entries = {
        {"HKCU\\Run", "T\xC3\xA9", false, 2, std::string("%A%\0", 4)},
        {"Startup user", "Tool", true, 0, std::string("L\0\r\n\t", 5)},
    };
    std::vector<KeptEntry> read;
    ASSERT_TRUE(ParseCompanion(FormatCompanion(entries), read));
    EXPECT_EQ(read, entries);
    // In turn: no header line, "zz" where hex digits belong, a number above the 32-bit limit of
    // 4294967295, and a file line that carries a 1 where a type would stand.
    const char* kBad[] = {"not a companion\r\n", "Vorlane kept entries 1\r\nvalue\tzz\t00\t1\t00\r\n",
                          "Vorlane kept entries 1\r\nvalue\t00\t00\t99999999999\t00\r\n",
                          "Vorlane kept entries 1\r\nfile\t00\t00\t1\t00\r\n"};
    for (const char* bad : kBad) {
        SCOPED_TRACE(bad);
        // Filled beforehand, so that a parser which clears its output or adds to it before it
        // finds the error is noticed. On failure the caller's entries must stay as they were.
        std::vector<KeptEntry> untouched = entries;
        EXPECT_FALSE(ParseCompanion(bad, untouched));
        EXPECT_EQ(untouched, entries);
    }
}

}  // namespace
}  // namespace vorlane::startup
