/*
 * Turns the journal's runs into rows for the view and takes a restore from preview through the
 * user's answer to its result. Load builds the rows from runs_ in the same order, so the row
 * number the view reports back serves as an index into runs_. OnRestoreClick calls RestoreRun with
 * one id twice, first for the preview and then, after a Yes, to write, and ends by loading the
 * list again.
 */
#include "ui/journal_controller.h"

#include <string>
#include <utility>

#include "journal/journal_restore.h"
#include "journal/journaled_registry.h"

namespace vorlane::ui {

namespace keys = language::keys;

JournalTexts JournalTextsFrom(language::Language& language) {
    auto text = [&language](const language::TextKey& key) {
        return language.SetCaptionfromINI(key);
    };
    // The strings fill JournalTexts by position. All its fields have the same type, so a key out
    // of step with the struct's order still compiles and shows the wrong text.
    return JournalTexts{
        text(keys::kJournalCaption),          text(keys::kJournalWhenColumn),
        text(keys::kJournalToolColumn),       text(keys::kJournalChangesColumn),
        text(keys::kJournalRestoreButton),    text(keys::kJournalCloseButton),
        text(keys::kJournalConfirm),          text(keys::kJournalRestored),
        text(keys::kJournalNotRestored),      text(keys::kJournalNothingRestored),
        text(keys::kJournalBackupRefused),    text(keys::kJournalUnreadable),
        text(keys::kJournalMoreRows),         text(keys::kJournalToolStartup),
        text(keys::kJournalToolWindowsCleaner), text(keys::kJournalToolBrowserCleaner),
        text(keys::kJournalToolRestore),
    };
}

std::string JournalController::ToolName(std::string_view tool) const {
    if (tool == "startup")
        return texts_.toolStartup;
    if (tool == "windows-cleaner")
        return texts_.toolWindowsCleaner;
    if (tool == "browser-cleaner")
        return texts_.toolBrowserCleaner;
    if (tool == journal::kRestoreTool)
        return texts_.toolRestore;
    return std::string(tool);
}

void JournalController::Load() {
    journal::Journal* kept = journal::JournalOf(registry_);
    runs_ = kept != nullptr ? kept->Runs() : std::vector<journal::RunInfo>{};
    std::vector<JournalRow> rows;
    rows.reserve(runs_.size());
    for (const journal::RunInfo& run : runs_)
        rows.push_back({run.when, ToolName(run.tool), std::to_string(run.changes)});
    // An index from the earlier list must not outlive it. The largest size_t is never below
    // runs_.size(), so the range check alone also tells that nothing is selected.
    selected_ = static_cast<std::size_t>(-1);
    view_.ShowRuns(rows);
    view_.EnableRestore(false);
}

void JournalController::OnRowSelected(std::size_t row) {
    selected_ = row < runs_.size() ? row : static_cast<std::size_t>(-1);
    view_.EnableRestore(selected_ < runs_.size());
}

namespace {

std::string Lines(std::string head, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        head += "\r\n";
        head += line;
    }
    return head;
}

}  // namespace

void JournalController::OnRestoreClick() {
    if (selected_ >= runs_.size())
        return;
    // A copy of the id, so that the preview and the restore name the same run whatever becomes of
    // runs_ or selected_ while the question is open.
    const std::string id = runs_[selected_].id;
    const journal::RestoreOutcome preview = journal::RestoreRun(registry_, id, true);
    if (!preview.found) {
        view_.ShowMessage(texts_.unreadable);
        return;
    }
    if (!preview.import.refused.empty()) {
        view_.ShowMessage(texts_.nothingRestored + "\r\n" + preview.import.refused);
        return;
    }
    const std::vector<std::string>& rows = preview.import.rows;
    std::string question = texts_.confirm + "\r\n";
    for (std::size_t i = 0; i < rows.size() && i < kConfirmRows; ++i)
        question += "\r\n" + rows[i];
    // With 15 rows the question lists the first 12 and then "... 3 " with the text for more rows.
    if (rows.size() > kConfirmRows)
        question += "\r\n... " + std::to_string(rows.size() - kConfirmRows) + " " + texts_.moreRows;
    if (!view_.Confirm(question))
        return;

    const journal::RestoreOutcome outcome = journal::RestoreRun(registry_, id, false);
    // Once true it stays true, even when a later attempt finds no run.
    restored_ = restored_ || outcome.found;
    std::string result;
    if (!outcome.found) {
        result = texts_.unreadable;
    } else if (!outcome.import.refused.empty()) {
        result = texts_.nothingRestored + "\r\n" + outcome.import.refused;
    } else if (outcome.backupRefused) {
        result = texts_.backupRefused + "\r\n" + outcome.folder;
    } else if (!outcome.import.failures.empty()) {
        result = Lines(texts_.notRestored, outcome.import.failures);
    } else {
        result = texts_.restored;
    }
    // Loading also drops the selection and disables Restore, before the message appears.
    Load();  // the restore is a run of its own now
    view_.ShowMessage(result);
}

}  // namespace vorlane::ui
