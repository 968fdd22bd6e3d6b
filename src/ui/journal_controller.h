// The journal window apart from any window: the runs the journal keeps, newest first, and the
// restore of one of them, shown first as what it will write and carried out only once the user
// agrees. Any tool's window may open it; the registry it is given must be the program's
// journaled one, or the list stays empty.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal.h"
#include "language/language.h"
#include "platform/registry.h"

namespace vorlane::ui {

// The window's texts, read from the current pack as it opens (keys 840 to 879).
struct JournalTexts {
    std::string caption;
    std::string whenColumn;
    std::string toolColumn;
    std::string changesColumn;
    std::string restore;
    std::string close;
    std::string confirm;
    std::string restored;
    std::string notRestored;
    std::string nothingRestored;
    std::string backupRefused;
    std::string unreadable;
    std::string moreRows;
    std::string toolStartup;
    std::string toolWindowsCleaner;
    std::string toolBrowserCleaner;
    std::string toolRestore;
};
JournalTexts JournalTextsFrom(language::Language& language);

struct JournalRow {
    std::string when;
    std::string tool;     // as the pack names the tool; the journal's own word for one it does not
    std::string changes;
};

class JournalView {
public:
    virtual ~JournalView() = default;
    virtual void ShowRuns(const std::vector<JournalRow>& rows) = 0;
    virtual void EnableRestore(bool enabled) = 0;
    // Yes or No to `text`; true for Yes.
    virtual bool Confirm(std::string_view text) = 0;
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void Close() = 0;
};

// How many rows of what a restore writes the confirmation lists before it counts the rest.
inline constexpr std::size_t kConfirmRows = 12;

class JournalController {
public:
    JournalController(JournalView& view, platform::Registry& registry, JournalTexts texts)
        : view_(view), registry_(registry), texts_(std::move(texts)) {}

    // Lists the runs, none selected.
    void Load();
    void OnRowSelected(std::size_t row);
    // Shows what restoring the selected run writes, and restores it when the user agrees; the
    // list then shows the restore as the newest run.
    void OnRestoreClick();
    void OnCloseClick() { view_.Close(); }

    // True once a restore was carried out (in whole or in part): what the opener lists of the
    // machine may be out of date.
    bool restored() const noexcept { return restored_; }

    const JournalTexts& texts() const noexcept { return texts_; }

private:
    std::string ToolName(std::string_view tool) const;

    JournalView& view_;
    platform::Registry& registry_;
    JournalTexts texts_;
    std::vector<journal::RunInfo> runs_;
    std::size_t selected_ = static_cast<std::size_t>(-1);
    bool restored_ = false;
};

}  // namespace vorlane::ui
