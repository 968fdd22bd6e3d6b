// The journal window's controller against the fake registry and files: the runs it lists, and a
// restore that is shown before it is made, made only on Yes, and reported.
#include "ui/journal_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_registry.h"
#include "journal/journaled_registry.h"
#include "platform/reg_key.h"

namespace vorlane::ui {
namespace {

using namespace std::string_literals;
using platform::kHkeyCurrentUser;
using platform::kOk;

constexpr const char* kFolder = "C:\\Users\\ann\\AppData\\Roaming\\Vorlane\\Journal";
constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Stands in for the window: it keeps what the controller shows and answers Confirm with a preset
// reply, which is No unless a test changes it. restoreEnabled starts as true, so a test that finds
// it false knows the controller turned it off.
class FakeView : public JournalView {
public:
    void ShowRuns(const std::vector<JournalRow>& shown) override { rows = shown; }
    void EnableRestore(bool enabled) override { restoreEnabled = enabled; }
    bool Confirm(std::string_view text) override {
        questions.emplace_back(text);
        return answer;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void Close() override { closed = true; }

    std::vector<JournalRow> rows;
    bool restoreEnabled = true;
    bool answer = false;
    bool closed = false;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
};

// Each text differs from the others, so a test can tell from the words alone which outcome the
// controller reported.
JournalTexts Texts() {
    JournalTexts t;
    t.confirm = "Write this?";
    t.restored = "Restored.";
    t.notRestored = "Not restored:";
    t.nothingRestored = "Nothing restored:";
    t.backupRefused = "No backup of the restore.";
    t.unreadable = "Unreadable.";
    t.moreRows = "more";
    t.toolStartup = "Startup Manager";
    t.toolRestore = "Restore";
    return t;
}

// The members are declared in the order they depend on each other: the journal is built from files
// and clock, the journaled registry from registry and journal, and the controller from view and
// journaled registry. Reordering them would hand over objects that are not yet built.
struct World {
    fakes::FakeRegistry registry;
    fakes::FakeFiles files;
    fakes::FakeClock clock;
    journal::Journal journal{files, clock, kFolder};
    journal::JournaledRegistry journaled{registry, journal};
    FakeView view;
    JournalController controller{view, journaled, Texts()};

    World() {
        files.AddFolder("C:\\Users\\ann\\AppData\\Roaming");
        registry.SeedString(kHkeyCurrentUser, kRun, "Tray", "C:\\tray.exe");
    }

    // A run of the startup tool at `second` that deletes the Run value.
    void DisableTray(std::uint16_t second) {
        // The clock must be set before the run opens, because the time a run is listed under comes
        // from it.
        clock.Set({2026, 12, 16, 20, 15, second});
        const journal::RunScope run(journaled, "startup");
        platform::RegKey key;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(platform::RegKey::OpenEx(journaled, kHkeyCurrentUser, kRun,
                                           platform::kKeyAllAccess, key),
                  kOk);
        ASSERT_EQ(journaled.DeleteValue(key.Get(), "Tray"), kOk);
    }
};

TEST(JournalController, ListsRunsNewestFirstAndRestoresOnlyOnYes) {
    World w;
    w.DisableTray(0);
    // The value is put back through the plain registry, so the second run has something to delete
    // and this write adds no run of its own.
    w.registry.SeedString(kHkeyCurrentUser, kRun, "Tray", "C:\\tray.exe");
    w.DisableTray(30);
    w.controller.Load();
    ASSERT_EQ(w.view.rows.size(), 2u);
    EXPECT_EQ(w.view.rows[0].when, "2026-12-16 20:15:30");
    EXPECT_EQ(w.view.rows[0].tool, "Startup Manager");
    EXPECT_EQ(w.view.rows[0].changes, "1");
    EXPECT_EQ(w.view.rows[1].when, "2026-12-16 20:15:00");
    // Loading the list selects nothing, so the button has to be off.
    EXPECT_FALSE(w.view.restoreEnabled);

    // Nothing selected: Restore does nothing.
    w.controller.OnRestoreClick();
    EXPECT_TRUE(w.view.questions.empty());

    // No: the question listed the write, and nothing was written or journaled.
    w.controller.OnRowSelected(0);
    EXPECT_TRUE(w.view.restoreEnabled);
    w.controller.OnRestoreClick();
    // The view still answers No here, so this question comes from a restore that is then dropped.
    ASSERT_EQ(w.view.questions.size(), 1u);
    EXPECT_NE(w.view.questions[0].find("set HKEY_CURRENT_USER\\"s + kRun + "\\Tray"),
              std::string::npos)
        << w.view.questions[0];
    // The value is still gone from the second DisableTray, which shows that the declined restore
    // wrote nothing.
    EXPECT_FALSE(w.registry.ValueBytes(kHkeyCurrentUser, kRun, "Tray").has_value());
    EXPECT_TRUE(w.view.messages.empty());
    EXPECT_EQ(w.journal.Runs().size(), 2u);
    EXPECT_FALSE(w.controller.restored());

    // Yes: the value is back, the restore is the newest run (in the same second as the run it
    // undoes, whose tool's name sorts after "restore"), and the result said so.
    w.view.answer = true;
    // No row is selected again: the selection made before the refusal still holds.
    w.controller.OnRestoreClick();
    // The stored bytes include the closing NUL, and the s suffix keeps it in the expected string.
    EXPECT_EQ(w.registry.ValueBytes(kHkeyCurrentUser, kRun, "Tray"),
              std::optional<std::string>("C:\\tray.exe\0"s));
    EXPECT_EQ(w.view.messages, std::vector<std::string>{"Restored."});
    // The restore writes through the journaled registry and so becomes a run itself, which could
    // be undone in turn.
    ASSERT_EQ(w.view.rows.size(), 3u);
    EXPECT_EQ(w.view.rows[0].tool, "Restore");
    EXPECT_EQ(w.view.rows[0].when, "2026-12-16 20:15:30");
    EXPECT_EQ(w.view.rows[1].tool, "Startup Manager");
    EXPECT_TRUE(w.controller.restored());
    EXPECT_FALSE(w.view.restoreEnabled);
}

// The two cases fail on either side of the question: the first when the backup is read to build
// it, the second when the confirmed restore tries to write its own backup.
TEST(JournalController, ReportsWhatCouldNotBeRestored) {
    {
        SCOPED_TRACE("a backup gone since the list was read: no question, one message");
        World w;
        w.DisableTray(0);
        w.controller.Load();
        w.controller.OnRowSelected(0);
        // The failure is set after Load, so the list was read normally and only the reading for
        // the restore fails.
        w.files.FailOperation(fakes::FakeFiles::Op::kRead, 5);
        // Yes is preset so that a question asked by mistake would lead on to a write instead of
        // ending quietly.
        w.view.answer = true;
        w.controller.OnRestoreClick();
        EXPECT_TRUE(w.view.questions.empty());
        EXPECT_EQ(w.view.messages, std::vector<std::string>{"Unreadable."});
    }
    {
        SCOPED_TRACE("the restore's own backup cannot be written: nothing changes");
        World w;
        w.DisableTray(0);
        w.controller.Load();
        w.controller.OnRowSelected(0);
        // This must come after DisableTray, which needs a working write to back up its own
        // deletion.
        w.files.FailOperation(fakes::FakeFiles::Op::kWriteAtomic, 5);
        w.view.answer = true;
        w.controller.OnRestoreClick();
        EXPECT_EQ(w.view.questions.size(), 1u);
        EXPECT_FALSE(w.registry.ValueBytes(kHkeyCurrentUser, kRun, "Tray").has_value());
        ASSERT_EQ(w.view.messages.size(), 1u);
        // rfind from position 0 is a test for the start of the text, so the message may go on with
        // details.
        EXPECT_EQ(w.view.messages[0].rfind("No backup of the restore.", 0), 0u) << w.view.messages[0];
    }
}

}  // namespace
}  // namespace vorlane::ui
