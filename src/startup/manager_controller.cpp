/*
 * Turns window events into changes of a list of startup entries and tells the view what to show. A
 * scan fills list_ and snapshot_; the toggle and Remove commands only rewrite a row's status text,
 * and ApplyNow hands list and snapshot to an apply engine that acts on the marks. Status is
 * compared as text in the current language, so a language switch has to be followed by a new scan.
 * ShowRows settles selected_, which is why it runs before ApplyButtonRule wherever both are
 * called. recordReadStatus_ carries the outcome of the last read of the record file into each
 * engine.
 */
#include "startup/manager_controller.h"

#include <exception>
#include <utility>

#include "journal/journal.h"
#include "startup/exit_windows.h"
#include "startup/startup_scan.h"

namespace vorlane::startup {

namespace keys = language::keys;

namespace {

// No exception leaves a handler: a step that fails is skipped and the window goes on.
template <typename Step>
void Guarded(Step&& step) noexcept {
    // A return inside the step ends only that step, and what it changed before a throw stays
    // changed. Steps may throw only types derived from std::exception: another type would reach
    // the noexcept and end the program.
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

std::string ProfileFilter() {
    std::string filter;
    filter = "Profiles (*.Pro)|*.Pro|";
    filter += "Text Files (*.txt)|*.txt|";
    filter += "All Files (*.*)|*.*";
    return filter;
}

// An empty vector passes, as no record breaks the rule. The comparison is exact, so a profile
// saved under a language with other status texts is refused.
bool IsProfile(const std::vector<StartupItem>& items, const StatusTexts& texts) {
    for (const StartupItem& item : items) {
        const std::string& status = item.Status;
        if (item.TaskName.empty() || item.LoadFrom.empty() ||
            (status != texts.enabled && status != texts.disabled && status != texts.removed &&
             status != texts.disabledByWindows)) {
            return false;
        }
    }
    return true;
}

// The texts are fragments without a capital or full stop, because callers set them after a colon
// or in brackets and add the punctuation.
std::string DescribeStatus(platform::Status status) {
    switch (status) {
        case platform::kErrorFileNotFound:
            return "the file was not found";
        case platform::kErrorPathNotFound:
            return "the folder was not found";
        case platform::kErrorAccessDenied:
            return "access is denied";
        case platform::kErrorSharingViolation:
            return "another program is using the file";
        case platform::kErrorInvalidParameter:
            return "the name is not valid";
        case platform::kErrorNoUnicodeTranslation:
            return "a name holds a character that this system's code page cannot write";
        // OnLoadProfile also sets this status itself, for a file that was read but fails
        // IsProfile.
        case 13:
            return "the file is not of the expected kind";
        case platform::kErrorWaitTimeout:
            return "another window kept the list of disabled entries busy";
        case journal::kErrorNoBackup:
            return "its backup could not be written to the journal, so it was left as it was";
        case 8:
        case 14:
            return "there is not enough memory";
        case 19:
            return "the disk is write-protected";
        case 112:
            return "the disk is full";
        default:
            return "Windows error " + std::to_string(status);
    }
}

std::string DescribeProblem(const SourceResult& result) {
    switch (result.problem) {
        case Problem::kNone:
            return {};
        case Problem::kPlatform:
            return DescribeStatus(result.status);
        case Problem::kUnknownSource:
            return "its Load From text names no place this language knows";
        case Problem::kUnsafeName:
            return "its name cannot be used as a file name";
        case Problem::kNotAShortcut:
            return "the file is no shortcut (.lnk)";
        case Problem::kNoFolder:
            return "its folder was not found";
        case Problem::kNoRecordForm:
            return "its text holds a line break, which cannot be recorded";
        case Problem::kNotInCodePage:
            return "its name or command holds a character that the list of disabled entries "
                   "(SaveProf.pro, in this system's code page) cannot hold, so it was left in place";
        case Problem::kChanged:
            return "it changed while the changes were being applied, so it was left as it now is";
        case Problem::kNotKept:
            return "it could not be read to be kept exactly (" + DescribeStatus(result.status) +
                   "), so it was left in place";
    }
    // The switch has no default; this covers a value outside the listed problems and, like kNone,
    // gives empty text.
    return {};
}

// The ports are copied, but the view, session and language pass are held by reference and must
// outlive the controller.
ManagerController::ManagerController(ManagerView& view, const StartupPorts& ports,
                                     platform::Session& session, LanguagePass& languagePass,
                                     std::function<bool()> anotherInstanceRunning)
    : view_(view),
      ports_(ports),
      session_(session),
      languagePass_(languagePass),
      anotherInstanceRunning_(std::move(anotherInstanceRunning)) {}

// Each step has its own Guarded, so a failed one does not stop those after it. The language comes
// before the scan because the button rule compares status texts in that language.
void ManagerController::OnLoad() {
    bool another = false;
    // An empty function is tested first, since calling it would throw. If the question itself
    // fails, another stays false and the load goes on.
    Guarded([&] { another = anotherInstanceRunning_ && anotherInstanceRunning_(); });
    if (another) {
        // Closed before the stored language was read: closing leaves it as it is.
        view_.Close();
        return;
    }
    Guarded([&] {
        ports_.language.LoadLanguageFile();
        languageChoice_ = ports_.language.LanguageFile();
        // Set last, so a throw above leaves it false and StoreLanguageChoice does not overwrite
        // the stored language.
        languageLoaded_ = true;
    });
    Guarded([&] {
        // Cleared first because a throw in FillLanguageList would skip the assignment and leave
        // the old value.
        languageFilesFound_ = false;
        languageFilesFound_ = languagePass_.FillLanguageList();
    });
    Guarded([&] {
        disableCaption_ = ports_.language.SetCaptionfromINI(keys::kDisableCaptionAtStart);
        enableCaption_ = ports_.language.SetCaptionfromINI(keys::kEnableCaptionAtStart);
    });
    if (languageFilesFound_) {
        Guarded([&] { ApplyLanguageCaptions(); });
    }
    Guarded([&] { FullScan(); });
    Guarded([&] { ShowRows(); });
    // With no rows there is no status to go by, so the buttons keep the state they have. Otherwise
    // ShowRows has selected row 0 and the rule applies to it.
    if (list_.Empty()) {
        return;
    }
    Guarded([&] { ApplyButtonRule(); });
}

void ManagerController::OnRowSelected(std::size_t row) {
    if (row >= list_.Count()) {
        return;
    }
    selected_ = row;
    Guarded([&] { ApplyButtonRule(); });
}

// The toggle's caption names the action, not the state: an enabled row shows the Disable text. For
// any other status, such as Removed, the caption stays as it was, and OnToggleClick relies on
// that.
void ManagerController::ApplyButtonRule() {
    // Also catches kNoRow, which is the largest std::size_t.
    if (selected_ >= list_.Count()) {
        return;
    }
    const StatusTexts texts = LoadStatusTexts(ports_.language);
    const std::string& status = list_.Row(selected_).item.Status;
    if (status == texts.enabled) {
        SetToggleCaption(disableCaption_);
        EnableRemove(true);
    } else if (status == texts.disabled || status == texts.disabledByWindows) {
        SetToggleCaption(enableCaption_);
        EnableRemove(true);
    } else {
        EnableRemove(false);
    }
}

// Changes only the mark in the list; the entry itself is dealt with when the user applies. An
// Enabled row becomes Disabled and the button then offers Enable.
void ManagerController::OnToggleClick() {
    Guarded([&] {
        if (list_.Empty() || selected_ >= list_.Count()) {
            return;
        }
        const StatusTexts texts = LoadStatusTexts(ports_.language);
        const std::string& status = list_.Row(selected_).item.Status;
        std::string newStatus;
        std::string newCaption;
        if (status == texts.enabled) {
            newStatus = texts.disabled;
            newCaption = enableCaption_;
        } else if (status == texts.disabled || status == texts.disabledByWindows) {
            // One Windows disabled goes back to Enabled: applying clears Windows' mark.
            newStatus = texts.enabled;
            newCaption = disableCaption_;
        } else if (toggleCaption_ ==
                   ports_.language.SetCaptionfromINI(keys::kEnableCaptionCompared)) {
            // Any other status (Removed, another language's): the caption the button shows
            // decides, as the text this controller set, not as read back from the button.
            newStatus = texts.enabled;
            newCaption = disableCaption_;
        } else if (toggleCaption_ ==
                   ports_.language.SetCaptionfromINI(keys::kDisableCaptionCompared)) {
            newStatus = texts.disabled;
            newCaption = enableCaption_;
        } else {
            return;
        }
        // status refers into this row's text, so it must not be compared again after this call.
        SetRowStatus(selected_, newStatus);
        SetToggleCaption(std::move(newCaption));
        // A row that was marked Removed has just lost that mark, so it can be removed again.
        EnableRemove(true);
    });
}

// Marks the row and leaves the toggle's caption alone, so a later toggle click can still tell from
// it which status to give.
void ManagerController::OnRemoveClick() {
    Guarded([&] {
        if (list_.Empty() || selected_ >= list_.Count()) {
            return;
        }
        const std::string removed = LoadStatusTexts(ports_.language).removed;
        if (list_.Row(selected_).item.Status != removed) {
            SetRowStatus(selected_, removed);
        }
        EnableRemove(false);
    });
}

// Rebuilds the list from the last scan's snapshot without scanning again, which drops marks not
// yet applied. Only the recorded disabled entries are read afresh.
void ManagerController::OnResetAllClick() {
    Guarded([&] {
        const StatusTexts texts = LoadStatusTexts(ports_.language);
        list_.Clear();
        for (std::size_t i = 0; i < snapshot_.Count(); ++i) {
            const StartupItem& item = snapshot_.Item(i);
            // Disabled entries (and records written under another language) come back from
            // SaveProf.pro below, so each is listed once.
            const bool fromRecords = item.Status != texts.enabled &&
                                     item.Status != texts.removed &&
                                     item.Status != texts.disabledByWindows;
            if (!fromRecords) {
                list_.Append(item, i, snapshot_.File(i));
            }
        }
        StartupScan scan(ports_, list_);
        // Records that could not be read are in no row: until they can, none is replaced.
        recordReadStatus_ = 8;
        // Replaces the 8 only if the read returns. After a throw the 8 stays, and Engine passes it
        // to RefuseRecordWrites.
        recordReadStatus_ = scan.LoadDisabledItems();
        PairRowsWithSnapshot(list_, snapshot_);
        // The refilled list selects its first row; the buttons keep their state until the next
        // row selection.
        selected_ = kNoRow;
        ShowRows();
    });
}

// noteShown_ starts false, so the first tick shows the note; at 500 ms a tick, one full blink
// takes a second.
void ManagerController::OnTimer() {
    noteShown_ = !noteShown_;
    view_.ShowNote(noteShown_);
}

bool ManagerController::ApplyNow() {
    const ApplyReport report = Engine().ApplyNow();
    if (report.applied) {
        // The selection stays on its row, or moves to the row that took the place of a
        // removed one.
        std::size_t selected = selected_;
        // kNoRow must not be reduced: kNoRow less 2 would look like an outdated index, and
        // ShowRows would select the last row instead of the first.
        if (selected != kNoRow) {
            std::size_t before = 0;
            for (const std::size_t removed : report.removedRows) {
                // Counts removed rows above the selection. With row 5 selected and rows 1, 3 and 7
                // removed, it moves to 3. A removed row 5 is not counted itself, so the index
                // falls on the row that followed it.
                if (removed < selected_) {
                    ++before;
                }
            }
            selected -= before;
        }
        selected_ = selected;
        ShowRows();
        // Needs the selection ShowRows has just settled: if the last of four rows was removed,
        // index 3 has become 2.
        ApplyButtonRule();
    }
    // An apply that was carried out can still have a message, for single entries that failed or a
    // record file that was not updated.
    const std::string message = DescribeReport(report);
    if (!message.empty()) {
        view_.ShowMessage(message);
    }
    return report.applied;
}

void ManagerController::OnJustApply() {
    Guarded([&] { ApplyNow(); });
}

void ManagerController::OnApplyAndExit() {
    // Stays false if ApplyNow throws, so the window remains open.
    bool applied = false;
    Guarded([&] { applied = ApplyNow(); });
    // Marks that could not be carried out stay on screen with the message that says why.
    if (applied) {
        view_.Close();
    }
}

// One Guarded holds the whole sequence, so a throw while saving the records or the language also
// skips the log-off.
void ManagerController::OnApplyAndLogOff() {
    Guarded([&] {
        if (!ApplyNow()) {
            return;
        }
        // Engine builds a new engine here, and it gets the same refusal of record writes as the
        // one in ApplyNow.
        Engine().SaveDisabledItems();
        // The session ends with the process: the window never gets to close.
        StoreLanguageChoice();
        ClsExitWindows(session_).ExitWindows(kExitLogOff);
    });
}

void ManagerController::OnApplyAndRestart() {
    Guarded([&] {
        if (!ApplyNow()) {
            return;
        }
        Engine().SaveDisabledItems();
        // The session ends with the process: the window never gets to close.
        StoreLanguageChoice();
        ClsExitWindows(session_).ExitWindows(kExitRestart);
    });
}

// Puts the user's choice in place just long enough to store it. If French.ini was chosen but
// English.ini is in effect, French.ini is stored and English.ini is set again.
void ManagerController::StoreLanguageChoice() {
    if (!languageLoaded_) {
        return;
    }
    // A pack that was missing for a moment was stood in for, not chosen: the choice stored is
    // the user's, while the pack in effect stays for the rest of the program.
    language::Language& language = ports_.language;
    const std::string inEffect = language.LanguageFile();
    language.SetLanguageFile(languageChoice_);
    language.StoreLanguageFile();
    language.SetLanguageFile(inEffect);
}

void ManagerController::OnClose() {
    // Guarded apart from the next call, so the main menu comes back even when the language could
    // not be stored.
    Guarded([&] { StoreLanguageChoice(); });
    view_.ShowMainMenu();
}

void ManagerController::OnSaveProfile() {
    Guarded([&] {
        const std::string path = view_.AskSaveFileName(ProfileFilter());
        if (path.empty()) {
            return;
        }
        // Holds the rows as they stand, with marks not yet applied. The same vector is passed to
        // each apply engine.
        profileItems_.clear();
        for (const StartupRow& row : list_.Rows()) {
            profileItems_.push_back(row.item);
        }
        const platform::Status status =
            WriteProfile(ports_.files, profileItems_, path, ports_.codec);
        if (status != platform::kOk) {
            view_.ShowMessage(ports_.language.SetCaptionfromINI(kProfileNotSavedText) +
                              "\r\n\r\n" + path + ": " + DescribeStatus(status) + ".");
        }
    });
}

void ManagerController::OnLoadProfile() {
    Guarded([&] {
        const std::string path = view_.AskOpenFileName(ProfileFilter());
        if (path.empty()) {
            return;
        }
        // The file is read whole before the list is touched: a file that cannot be read leaves
        // every row and mark in place.
        std::vector<StartupItem> items;
        platform::Status status = ReadProfile(ports_.files, path, items, ports_.codec);
        // The content is checked only after a successful read, so a read error keeps its own
        // status and message.
        if (status == platform::kOk && !IsProfile(items, LoadStatusTexts(ports_.language))) {
            status = 13;  // ERROR_INVALID_DATA
        }
        if (status != platform::kOk) {
            view_.ShowMessage(ports_.language.SetCaptionfromINI(kProfileNotLoadedText) +
                              "\r\n\r\n" + path + ": " + DescribeStatus(status) + ".");
            return;
        }
        // The snapshot stays as it is: a later apply compares the loaded rows with it.
        list_.Clear();
        for (StartupItem& item : items) {
            // These rows get no snapshot index or file, unlike those OnResetAllClick appends, so
            // the pairing runs once the last one is in.
            list_.Append(std::move(item));
        }
        PairRowsWithSnapshot(list_, snapshot_);
        // The buttons keep their state until the user selects a row.
        selected_ = kNoRow;
        ShowRows();
    });
}

void ManagerController::OnLanguageChosen(std::string_view packName) {
    Guarded([&] {
        if (!view_.AskYesNo(kSwitchQuestion)) {
            // Puts the combo back to the pack in effect, less its four-character extension:
            // "French.ini" gives "French". A name shorter than four characters gives empty text.
            const std::string& file = ports_.language.LanguageFile();
            view_.ShowLanguageName(
                std::string_view(file).substr(0, file.size() >= 4 ? file.size() - 4 : 0));
            view_.BringToFront();
            return;
        }
        const std::string chosen = std::string(packName) + ".ini";
        // Recorded even if this pack is already in effect, so picking one that was only standing
        // in makes it the stored choice.
        languageChoice_ = chosen;
        if (ports_.language.LanguageFile() != chosen) {
            ports_.language.SetLanguageFile(chosen);
            ApplyLanguageCaptions();
        }
        // Runs even when the pack did not change, as the question announced a reset. After a
        // change, the old rows' status texts might match none of the new language's.
        RestLang();
        view_.RepaintButtons();
    });
}

void ManagerController::ApplyLanguageCaptions() {
    languagePass_.ApplyWindowCaptions();
    enableCaption_ = ports_.language.SetCaptionfromINI(keys::kEnableCaption);
    disableCaption_ = ports_.language.SetCaptionfromINI(keys::kDisableCaption);
    // A provisional caption: where rows exist, the callers' later ApplyButtonRule sets the one
    // that fits the selected row. With an empty list this one stays.
    SetToggleCaption(enableCaption_);
}

// Marks not yet applied are lost with the old rows. Its own Guarded lets OnLanguageChosen go on to
// repaint the buttons if the scan throws.
void ManagerController::RestLang() {
    Guarded([&] {
        list_.Clear();
        FullScan();
        selected_ = kNoRow;
        ShowRows();
        if (!list_.Empty()) {
            ApplyButtonRule();
        }
    });
}

void ManagerController::FullScan() {
    // A scan that fails part-way may not have listed the recorded entries: until one ends,
    // the record file is not to be replaced.
    recordReadStatus_ = 8;  // ERROR_NOT_ENOUGH_MEMORY, the one way a scan fails part-way
    recordReadStatus_ = StartupScan(ports_, list_).FullScan(snapshot_);
}

// Built for each use, so it takes the read status of the latest scan or reset.
ApplyEngine ManagerController::Engine() {
    ApplyEngine engine(ports_, list_, snapshot_, profileItems_);
    engine.RefuseRecordWrites(recordReadStatus_);
    return engine;
}

void ManagerController::ShowRows() {
    if (list_.Empty()) {
        selected_ = kNoRow;
    } else if (selected_ >= list_.Count()) {
        // No selection becomes the first row, while an index past the end becomes the last: 5 with
        // three rows gives 2.
        selected_ = selected_ == kNoRow ? 0 : list_.Count() - 1;
    }
    view_.ShowRows(list_, selected_);
}

// Takes its own copy, so enableCaption_ and disableCaption_ survive the move. OnToggleClick later
// compares the text kept here.
void ManagerController::SetToggleCaption(std::string caption) {
    toggleCaption_ = std::move(caption);
    view_.SetToggleCaption(toggleCaption_);
}

void ManagerController::EnableRemove(bool enabled) {
    removeEnabled_ = enabled;
    view_.EnableRemove(enabled);
}

// The row is not checked here; callers have tested it against the list's count. Only one cell is
// updated, so the view's rows and selection are not rebuilt.
void ManagerController::SetRowStatus(std::size_t row, const std::string& status) {
    list_.Row(row).item.Status = status;
    view_.ShowRowStatus(row, status);
}

// Empty text means there is nothing to tell, and ApplyNow then shows no message. A refused apply
// gives one text only; otherwise the failed entries come first and a record file problem follows
// after a blank line.
std::string ManagerController::DescribeReport(const ApplyReport& report) {
    language::Language& language = ports_.language;
    const std::string where = report.recordPath.empty() ? "SaveProf.pro" : report.recordPath;
    if (!report.applied) {
        return language.SetCaptionfromINI(kRecordNotWrittenText) + "\r\n\r\n" + where + ": " +
               DescribeStatus(report.recordStatus) + ".";
    }
    std::string message;
    if (!report.failures.empty()) {
        message = language.SetCaptionfromINI(kEntriesLeftText) + "\r\n";
        for (const EntryFailure& failure : report.failures) {
            message += "\r\n" + failure.item.TaskName + " (" + failure.item.LoadFrom +
                       "): " + DescribeProblem(failure.result) + ".";
        }
    }
    if (report.recordStatus != platform::kOk) {
        if (!message.empty()) {
            message += "\r\n\r\n";
        }
        message += language.SetCaptionfromINI(kRecordNotUpdatedText) + "\r\n\r\n" + where + ": " +
                   DescribeStatus(report.recordStatus) + ".";
    }
    return message;
}

}  // namespace vorlane::startup
