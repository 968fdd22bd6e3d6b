// The program may stop at any point of an apply (a crash, a power cut, the session ending). Ports
// that stop changing the machine after N changes stand for a stop after the N-th: whatever the
// engine asks for later never happens. For every N, each disabled entry must still be in its
// source or in SaveProf.pro, and SaveProf.pro must be whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "startup/apply_engine.h"
#include "startup/startup_scan.h"
#include "startup/startup_world.h"

namespace vorlane::startup {
namespace {

using namespace test_world;
using platform::RegHandle;
using platform::Status;

// A status no port gives otherwise: the machine no longer changes.
constexpr Status kStopped = 1117;

// One budget of changes for all ports together. The ports hold it by reference, so a registry
// write and a file write draw on the same count and the stop can fall between them.
class StopAfter {
public:
    explicit StopAfter(std::size_t limit) : limit_(limit) {}
    bool Allow() {
        // With a limit of 2 the first two changes pass and the third is refused. The count never
        // goes down, so after the first refusal each later change is refused too, as on a machine
        // that has stopped. A limit of 0 refuses the very first.
        if (done_ >= limit_) {
            stopped_ = true;
            return false;
        }
        // Counted before the change is made, and also when the port below then fails it.
        ++done_;
        return true;
    }
    std::size_t done() const { return done_; }
    // True only once something was refused. A limit that equals the number of changes needed
    // leaves this false, which tells a complete apply from one cut short.
    bool stopped() const { return stopped_; }

private:
    std::size_t limit_;
    std::size_t done_ = 0;
    bool stopped_ = false;
};

// Lets reads through and asks the budget before each call that can change the registry. Reads go
// on after the stop, so the engine runs to its end, but on a machine that stays as it was.
class StoppingRegistry final : public platform::Registry {
public:
    StoppingRegistry(platform::Registry& inner, StopAfter& stop) : inner_(inner), stop_(stop) {}
    Status OpenKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept override {
        return inner_.OpenKey(parent, path, out);
    }
    Status OpenKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                     RegHandle& out) noexcept override {
        return inner_.OpenKeyEx(parent, path, access, out);
    }
    Status CreateKey(RegHandle parent, std::string_view path, RegHandle& out) noexcept override {
        // Counted even if the key exists already, since this layer can't tell. The total may
        // therefore be higher than the number of visible changes. When the budget is spent, the
        // call below is not made at all.
        return stop_.Allow() ? inner_.CreateKey(parent, path, out) : kStopped;
    }
    Status CreateKeyEx(RegHandle parent, std::string_view path, std::uint32_t access,
                       RegHandle& out) noexcept override {
        return stop_.Allow() ? inner_.CreateKeyEx(parent, path, access, out) : kStopped;
    }
    Status QueryValue(RegHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* length) noexcept override {
        return inner_.QueryValue(key, name, type, data, length);
    }
    Status EnumKey(RegHandle key, std::uint32_t index, char* name,
                   std::uint32_t* nameLength) noexcept override {
        return inner_.EnumKey(key, index, name, nameLength);
    }
    Status EnumValue(RegHandle key, std::uint32_t index, char* name, std::uint32_t* nameLength,
                     std::uint32_t* type, std::uint8_t* data,
                     std::uint32_t* dataLength) noexcept override {
        return inner_.EnumValue(key, index, name, nameLength, type, data, dataLength);
    }
    Status QueryInfo(RegHandle key, platform::RegKeyInfo& info) noexcept override {
        return inner_.QueryInfo(key, info);
    }
    Status SetValue(RegHandle key, std::string_view name, std::uint32_t type,
                    const std::uint8_t* data, std::uint32_t length) noexcept override {
        return stop_.Allow() ? inner_.SetValue(key, name, type, data, length) : kStopped;
    }
    Status DeleteValue(RegHandle key, std::string_view name) noexcept override {
        return stop_.Allow() ? inner_.DeleteValue(key, name) : kStopped;
    }
    Status DeleteKey(RegHandle parent, std::string_view path) noexcept override {
        return stop_.Allow() ? inner_.DeleteKey(parent, path) : kStopped;
    }
    Status DeleteKeyEx(RegHandle parent, std::string_view path,
                       std::uint32_t view) noexcept override {
        return stop_.Allow() ? inner_.DeleteKeyEx(parent, path, view) : kStopped;
    }
    platform::RegView OwnView() const noexcept override { return inner_.OwnView(); }
    // Closing is not a change and is never refused, so handles opened before the stop are still
    // given back.
    Status CloseKey(RegHandle key) noexcept override { return inner_.CloseKey(key); }

private:
    // Neither object is owned; both have to outlive this port.
    platform::Registry& inner_;
    StopAfter& stop_;
};

// The same split for files: looking and reading pass, while writing, deleting, creating folders
// and setting attributes draw on the budget.
class StoppingFiles final : public platform::Files {
public:
    StoppingFiles(platform::Files& inner, StopAfter& stop) : inner_(inner), stop_(stop) {}
    std::uint32_t Attributes(std::string_view path) noexcept override {
        return inner_.Attributes(path);
    }
    Status SetAttributes(std::string_view path, std::uint32_t attributes) noexcept override {
        // A change of its own, so where attributes are cleared before a file is deleted, a stop
        // can also fall between the two.
        return stop_.Allow() ? inner_.SetAttributes(path, attributes) : kStopped;
    }
    bool FileExists(std::string_view path) noexcept override { return inner_.FileExists(path); }
    bool FolderExists(std::string_view path) noexcept override { return inner_.FolderExists(path); }
    Status RemoveFile(std::string_view path) noexcept override {
        return stop_.Allow() ? inner_.RemoveFile(path) : kStopped;
    }
    Status ListFiles(std::string_view folder, std::vector<std::string>& names) noexcept override {
        return inner_.ListFiles(folder, names);
    }
    Status ListFolders(std::string_view folder, std::vector<std::string>& names) noexcept override {
        return inner_.ListFolders(folder, names);
    }
    Status CreateFolder(std::string_view path) noexcept override {
        return stop_.Allow() ? inner_.CreateFolder(path) : kStopped;
    }
    Status RemoveFolder(std::string_view path) noexcept override {
        return stop_.Allow() ? inner_.RemoveFolder(path) : kStopped;
    }
    Status ReadFile(std::string_view path, std::string& bytes) noexcept override {
        return inner_.ReadFile(path, bytes);
    }
    Status WriteFile(std::string_view path, std::string_view bytes) noexcept override {
        // Counted as one change, as an append is. A file built from a plain write and later
        // appends could thus be left with only its first part, which the check for whole records
        // would notice.
        return stop_.Allow() ? inner_.WriteFile(path, bytes) : kStopped;
    }
    Status AppendFile(std::string_view path, std::string_view bytes) noexcept override {
        return stop_.Allow() ? inner_.AppendFile(path, bytes) : kStopped;
    }
    std::string TempPath() noexcept override { return inner_.TempPath(); }
    std::string WindowsFolder() noexcept override { return inner_.WindowsFolder(); }
    std::string ProgramFolder() noexcept override { return inner_.ProgramFolder(); }
    Status WriteFileAtomic(std::string_view path, std::string_view bytes) noexcept override {
        // One step for the budget: a stop leaves either the old content or the new, never a
        // mixture.
        return stop_.Allow() ? inner_.WriteFileAtomic(path, bytes) : kStopped;
    }

private:
    platform::Files& inner_;
    StopAfter& stop_;
};

// Values of win.ini are taken out and put back through the one writing call here, so that call
// alone is limited.
class StoppingIni final : public platform::Ini {
public:
    StoppingIni(platform::Ini& inner, StopAfter& stop) : inner_(inner), stop_(stop) {}
    Status ReadString(std::string_view file, std::string_view section, std::string_view key,
                      std::string_view fallback, std::uint32_t bufferSize,
                      std::string& value) noexcept override {
        return inner_.ReadString(file, section, key, fallback, bufferSize, value);
    }
    Status WriteString(std::string_view file, std::string_view section, std::string_view key,
                       std::string_view value) noexcept override {
        return stop_.Allow() ? inner_.WriteString(file, section, key, value) : kStopped;
    }

private:
    platform::Ini& inner_;
    StopAfter& stop_;
};

class StoppingShell final : public platform::Shell {
public:
    StoppingShell(platform::Shell& inner, StopAfter& stop) : inner_(inner), stop_(stop) {}
    std::intptr_t Execute(platform::WindowRef owner, std::string_view verb, std::string_view file,
                          std::string_view parameters, std::string_view folder,
                          int show) noexcept override {
        // Starting a program changes none of the places an entry is kept in, so neither this nor
        // the next call is counted.
        return inner_.Execute(owner, verb, file, parameters, folder, show);
    }
    std::uint32_t RunCommandLine(std::string_view commandLine, int show) noexcept override {
        return inner_.RunCommandLine(commandLine, show);
    }
    Status SpecialFolderPath(int csidl, std::string& path) noexcept override {
        return inner_.SpecialFolderPath(csidl, path);
    }
    Status ReadShortcutTarget(std::string_view linkPath, std::string& target) noexcept override {
        return inner_.ReadShortcutTarget(linkPath, target);
    }
    Status WriteShortcut(std::string_view linkPath, std::string_view target) noexcept override {
        // Links are created here but deleted through the file port. Both have to share one budget,
        // or a stop would halt one half of the machine and not the other.
        return stop_.Allow() ? inner_.WriteShortcut(linkPath, target) : kStopped;
    }

private:
    platform::Shell& inner_;
    StopAfter& stop_;
};

// Every source, and each kind of change: disable, remove, enable, remove a disabled one, leave a
// disabled one as it is.
void Seed(World& world) {
    // Five entries are live in their sources and three exist only as records. That gives the marks
    // below at least one entry for each kind of change.
    world.SeedRun(platform::kHkeyCurrentUser, "A", "a.exe");
    world.SeedRun(platform::kHkeyCurrentUser, "B", "b.exe");
    world.SeedRun(platform::kHkeyLocalMachine, "C", "c.exe");
    world.SeedShortcut(kUserStartup, "S.lnk", "s.exe");
    world.SeedWinIni("load", "l.exe");
    // Written straight into the file, so these three count as disabled by an earlier apply. E gets
    // no mark and must come through with its record as it is.
    world.files.AddFile(kRecordFile, FormatRecords(std::vector<StartupItem>{
                                         Disabled("D", kUserRun, "d.exe"),
                                         Disabled("E", kStartupAll, "e.exe"),
                                         Disabled("F", kUserRun, "f.exe"),
                                     }));
}

// The names are those of the rows: "S" for the link S.lnk, "Win.ini Load" for the key load.
const std::pair<const char*, const char*> kMarks[] = {
    {"A", "Disabled"},
    {"B", "Removed"},
    {"C", "Disabled"},
    {"S", "Disabled"},
    {"Win.ini Load", "Disabled"},
    {"D", "Enabled"},
    {"F", "Removed"},
};
// Entries disabled before or by this apply, and the one being put back: each must be found.
const std::pair<const char*, const char*> kMustSurvive[] = {
    {"A", kUserRun},
    {"C", kMachineRun},
    {"S", kStartupUser},
    {"D", kUserRun},
    {"Win.ini Load", kWinIniLoad},
    {"E", kStartupAll},
};

// Spelled out and not built with FormatRecords, so that a mistake in the formatter can't hide. D
// and F are here because the old file still has them when the stop comes early. B is not: it is
// removed, never disabled. The first lines all differ, so at most one record fits at any position.
const char* const kPossibleRecords[] = {
    "A\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nCurrent User logs On\r\na.exe\r\n",
    "C\r\nDisabled\r\nRegistry(Machine Run)\r\nAll Users\r\nAny User Logs On\r\nc.exe\r\n",
    "S\r\nDisabled\r\nStartUp (Current User)\r\nCurrent User\r\nCurrent User Logs On\r\n"
    "s.exe\r\n",
    "Win.ini Load\r\nDisabled\r\nWin.ini Load\r\nAll Users\r\nAny User Logs On\r\nl.exe\r\n",
    "D\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nCurrent User logs On\r\nd.exe\r\n",
    "E\r\nDisabled\r\nStartUp (All Users)\r\nAll Users\r\nAny User Logs On\r\ne.exe\r\n",
    "F\r\nDisabled\r\nRegistry(User Run)\r\nCurrent User\r\nCurrent User logs On\r\nf.exe\r\n",
};

// What a run tells its caller: how many changes were let through, and whether a further one was
// asked for.
struct StopRun {
    std::size_t changes = 0;
    bool stopped = false;
};

// Scans, marks, and applies through ports that stop after `limit` changes; then scans the
// machine as it was left and checks that nothing disabled was lost.
StopRun ApplyStoppingAfter(std::size_t limit) {
    World world;
    Seed(world);
    StartupList list;
    Snapshot snapshot;
    // The scan uses the unlimited ports, so the budget is spent by the apply alone and change 1 is
    // the engine's first.
    StartupScan(world.ports(), list).FullScan(snapshot);
    for (const auto& [name, status] : kMarks) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            if (list.Row(i).item.TaskName == name) {
                list.Row(i).item.Status = status;
            }
        }
    }

    // Made after the marks and shared by the four ports below, which refer to it and must not
    // outlive it.
    StopAfter stop(limit);
    StoppingRegistry registry(world.registry, stop);
    StoppingFiles files(world.files, stop);
    StoppingIni ini(world.ini, stop);
    StoppingShell shell(world.shell, stop);
    std::vector<StartupItem> profile;
    // The report is not looked at. After a real stop nobody would receive it, so only the state of
    // the machine counts.
    ApplyEngine(StartupPorts{registry, files, ini, shell, world.language}, list, snapshot, profile)
        .ApplyNow();

    // A fresh list and snapshot, filled through the unlimited ports: this is what the program
    // would find when started again, with nothing left of the old run's memory.
    StartupList after;
    Snapshot afterSnapshot;
    StartupScan(world.ports(), after).FullScan(afterSnapshot);
    // Pairs, because an entry that came back under another source would be as wrong as a lost one.
    // A set, because between writing the record and clearing the source an entry is in both
    // places, and that is allowed.
    std::set<std::pair<std::string, std::string>> found;
    for (const StartupRow& row : after.Rows()) {
        found.emplace(row.item.TaskName, row.item.LoadFrom);
    }
    for (const auto& [name, loadFrom] : kMustSurvive) {
        // A check that goes on after failing. The fatal ASSERT forms return without a value and
        // can't be used in a function that returns a StopRun.
        EXPECT_TRUE(found.count({name, loadFrom})) << name << " is lost";
    }
    // Whatever the stop, the record file is made of whole records, each one of those this apply
    // may write, field for field: a file cut short, or a record of the wrong fields, fails.
    const std::string kept = world.files.Contents(kRecordFile).value_or("");
    std::string_view bytes = kept;
    while (!bytes.empty()) {
        const auto known = std::find_if(std::begin(kPossibleRecords), std::end(kPossibleRecords),
                                        [&](std::string_view r) { return bytes.starts_with(r); });
        if (known == std::end(kPossibleRecords)) {
            ADD_FAILURE() << "not a whole record of this apply: " << bytes << "\nin: " << kept;
            // Needed to end the loop: without a match nothing is cut off the front, and the text
            // would never become empty.
            break;
        }
        bytes.remove_prefix(std::string_view(*known).size());
    }
    return StopRun{stop.done(), stop.stopped()};
}

TEST(ApplyStop, NoDisabledEntryIsLostWhereverTheApplyStops) {
    // A first run with far more changes than needed measures the apply. That nothing was refused
    // shows that its count is the full number, which the loop below relies on.
    const StopRun whole = ApplyStoppingAfter(1000);
    ASSERT_FALSE(whole.stopped);
    // Record first, then A, B, C, S, win.ini load out, D back, then the record brought up to
    // date: at least eight changes.
    ASSERT_GE(whole.changes, 8u);
    // Runs from 0, where nothing at all is changed, to one less than the full count, where only
    // the last change is missing. With 8 changes these are the limits 0 to 7; a limit of 8 would
    // be the complete run again.
    for (std::size_t limit = 0; limit < whole.changes; ++limit) {
        SCOPED_TRACE("stopped after change " + std::to_string(limit));
        const StopRun run = ApplyStoppingAfter(limit);
        // Makes sure the run was really cut short. Each run starts from a newly seeded world and
        // asks for the same changes, so a smaller limit has to be hit.
        EXPECT_TRUE(run.stopped);
    }
}

// The counterpart of the test above, which an engine that does nothing could almost satisfy. Here
// the marks must really have been carried out.
TEST(ApplyStop, TheWholeApplyLeavesTheMachineAsMarked) {
    World world;
    Seed(world);
    StartupList list;
    Snapshot snapshot;
    StartupScan(world.ports(), list).FullScan(snapshot);
    for (const auto& [name, status] : kMarks) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            if (list.Row(i).item.TaskName == name) {
                list.Row(i).item.Status = status;
            }
        }
    }
    std::vector<StartupItem> profile;
    ASSERT_TRUE(ApplyEngine(world.ports(), list, snapshot, profile).ApplyNow().ok());
    EXPECT_FALSE(world.RunValue(platform::kHkeyCurrentUser, "A"));
    EXPECT_FALSE(world.RunValue(platform::kHkeyCurrentUser, "B"));
    EXPECT_FALSE(world.RunValue(platform::kHkeyLocalMachine, "C"));
    EXPECT_FALSE(world.Shortcut(kUserStartup, "S.lnk"));
    // A win.ini value is emptied, not deleted, when its entry is taken out, so the read gives an
    // empty string.
    EXPECT_EQ(world.WinIniValue("load"), "");
    EXPECT_EQ(world.RunValue(platform::kHkeyCurrentUser, "D"), "d.exe");
    std::vector<std::string> recorded;
    // The contents can be read without a check because records must remain at this point; the file
    // is deleted only when there are none.
    for (const StartupItem& item : ParseRecords(*world.files.Contents(kRecordFile))) {
        recorded.push_back(item.TaskName);
    }
    // The entries disabled now come before E, which was carried over from the old file. D is back
    // in its source, and B and F were removed, so none of the three may have a record. The
    // comparison also fixes the order, which the stop test leaves open.
    EXPECT_EQ(recorded, (std::vector<std::string>{"A", "C", "Win.ini Load", "S", "E"}));
}

}  // namespace
}  // namespace vorlane::startup
