// The startup manager window `frmmanager` apart from any window: its start-up, the row commands
// (toggle, Remove, Reset All), the blinking note, the Apply menu and closing. The Win32 view
// creates the controls, forwards each event to one call here and shows what it is told through
// ManagerView:
//   window created and skinned        OnLoad (may call Close: close once it has returned)
//   the user selects a row            OnRowSelected(row)  (not for selections made by ShowRows)
//   cmdDisable / cmdRemove / cmdReset OnToggleClick / OnRemoveClick / OnResetAllClick
//   Timer1, every kNoteBlinkMs        OnTimer
//   the four Apply menu items         OnApplyAndRestart / OnApplyAndLogOff / OnApplyAndExit /
//                                     OnJustApply
//   the window unloads                OnClose (after the last message box has closed)
// No exception leaves these calls.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/session.h"
#include "startup/apply_engine.h"
#include "startup/startup_item.h"

namespace vorlane::startup {

inline constexpr std::size_t kNoRow = std::numeric_limits<std::size_t>::max();
// The blinking note's timer.
inline constexpr unsigned kNoteBlinkMs = 500;
// The toggle button's design-time caption, what it reads until the controller sets another.
inline constexpr std::string_view kDesignToggleCaption = "&Disable";

// Texts of the apply's messages (keys of their own, English by default).
inline constexpr language::TextKey kRecordNotWrittenText{
    "440",
    "The list of disabled entries could not be saved, so nothing was changed. Your marks are "
    "still in the list."};
inline constexpr language::TextKey kEntriesLeftText{
    "441", "These entries could not be changed and keep the status they have:"};
inline constexpr language::TextKey kRecordNotUpdatedText{
    "442",
    "The list of disabled entries could not be brought up to date; entries that were put back "
    "may be listed twice:"};

// What the controller tells the window to show.
class ManagerView {
public:
    virtual ~ManagerView() = default;

    // Replaces every row of the list view with the list's rows, in order (row text TaskName,
    // sub-items the other five fields), and selects row `selected` (kNoRow: none). The view
    // does not report this selection back as a user's selection.
    virtual void ShowRows(const StartupList& list, std::size_t selected) = 0;
    // Row `row` now shows this status (sub-item 1).
    virtual void ShowRowStatus(std::size_t row, std::string_view status) = 0;
    // cmdDisable's caption.
    virtual void SetToggleCaption(std::string_view caption) = 0;
    virtual void EnableRemove(bool enabled) = 0;
    // Shows or hides lblNote.
    virtual void ShowNote(bool shown) = 0;
    // A modal message box with an OK button, titled "Vorlane", owned by the window.
    virtual void ShowMessage(std::string_view text) = 0;
    // Unloads the window. May be called from inside OnLoad: the view then closes once the load
    // has returned. The window's closing calls OnClose as for any other close.
    virtual void Close() = 0;
    // Makes the main menu visible again.
    virtual void ShowMainMenu() = 0;

    // The file dialogs of the Profile menu. `filter` is pairs of description and pattern, each
    // part ended by '|' but the last. The chosen path, or the empty text when cancelled.
    virtual std::string AskSaveFileName(std::string_view filter) {
        static_cast<void>(filter);
        return {};
    }
    virtual std::string AskOpenFileName(std::string_view filter) {
        static_cast<void>(filter);
        return {};
    }
    // A question with Yes and No buttons, the question icon and the title "Vorlane": true on
    // Yes.
    virtual bool AskYesNo(std::string_view question) {
        static_cast<void>(question);
        return false;
    }
    // The language combo's text (a pack's name) after a switch was declined.
    virtual void ShowLanguageName(std::string_view name) { static_cast<void>(name); }
    // Sends the window to the back of the window order and brings it to the front again.
    virtual void BringToFront() {}
    // Repaints the row buttons after a switch.
    virtual void RepaintButtons() {}
};

// Start-up steps 6 and 8: the language list and the caption pass over the window's own texts
// (note, caption, menus, buttons, labels, column headers, the about box, the message texts).
// The toggle button's two texts are the controller's own (ApplyLanguageCaptions).
class LanguagePass {
public:
    virtual ~LanguagePass() = default;
    // FillLanguageList: true when the Lang folder holds at least one pack (LanguageFilesFound).
    virtual bool FillLanguageList() = 0;
    virtual void ApplyWindowCaptions() = 0;
};

// As for a Lang folder without packs: nothing is listed and no caption is set.
class NoLanguagePacks final : public LanguagePass {
public:
    bool FillLanguageList() override { return false; }
    void ApplyWindowCaptions() override {}
};

// The profile dialogs' filter, as the three steps build it: emptied, then the profiles, then the
// text files appended, then all files appended.
std::string ProfileFilter();
inline constexpr std::string_view kSwitchQuestion = "This will reset the startup list,continue?!";

// Texts of the profile commands' messages (keys of their own, English by default).
inline constexpr language::TextKey kProfileNotSavedText{
    "443", "The profile could not be saved. A file of that name that was there is left as it was."};
inline constexpr language::TextKey kProfileNotLoadedText{
    "444", "The profile could not be read, so the list was left as it was."};

class ManagerController {
public:
    // `anotherInstanceRunning` is asked afresh when the window loads.
    ManagerController(ManagerView& view, const StartupPorts& ports, platform::Session& session,
                      LanguagePass& languagePass, std::function<bool()> anotherInstanceRunning);

    // The Load event, after the window has been created and skinned.
    void OnLoad();
    // ItemClick: the user selected row `row` (from 0).
    void OnRowSelected(std::size_t row);
    // cmdDisable, cmdRemove, cmdReset.
    void OnToggleClick();
    void OnRemoveClick();
    void OnResetAllClick();
    // Timer1, every kNoteBlinkMs.
    void OnTimer();
    // The Apply menu.
    void OnApplyAndRestart();
    void OnApplyAndLogOff();
    void OnApplyAndExit();
    void OnJustApply();
    // The Unload event.
    void OnClose();
    // The Profile menu: "&Save to profile" and "&Load from profile".
    void OnSaveProfile();
    void OnLoadProfile();
    // Click of ComboLang: the user chose the pack named `packName` (its file name less ".ini").
    void OnLanguageChosen(std::string_view packName);

    // The caption pass (the window's texts, then the toggle's two texts and its caption).
    void ApplyLanguageCaptions();
    // RestLang: the list emptied and scanned again, then the button rule.
    void RestLang();

    // ApplyNow, with the message the report calls for. True when the apply was carried out
    // (SaveProf.pro could be written first).
    bool ApplyNow();
    // The button rule for the selected row.
    void ApplyButtonRule();

    const StartupList& list() const noexcept { return list_; }
    StartupList& list() noexcept { return list_; }
    const Snapshot& snapshot() const noexcept { return snapshot_; }
    Snapshot& snapshot() noexcept { return snapshot_; }
    std::vector<StartupItem>& profileItems() noexcept { return profileItems_; }
    std::size_t selected() const noexcept { return selected_; }
    const std::string& toggleCaption() const noexcept { return toggleCaption_; }
    bool removeEnabled() const noexcept { return removeEnabled_; }
    bool noteShown() const noexcept { return noteShown_; }
    const std::string& enableCaption() const noexcept { return enableCaption_; }
    const std::string& disableCaption() const noexcept { return disableCaption_; }
    bool languageFilesFound() const noexcept { return languageFilesFound_; }

private:
    void FullScan();
    ApplyEngine Engine();
    void ShowRows();
    void SetToggleCaption(std::string caption);
    void EnableRemove(bool enabled);
    void SetRowStatus(std::size_t row, const std::string& status);
    std::string DescribeReport(const ApplyReport& report);
    void StoreLanguageChoice();

    ManagerView& view_;
    StartupPorts ports_;
    platform::Session& session_;
    LanguagePass& languagePass_;
    std::function<bool()> anotherInstanceRunning_;

    StartupList list_;
    Snapshot snapshot_;
    std::vector<StartupItem> profileItems_;
    std::size_t selected_ = kNoRow;
    std::string enableCaption_;
    std::string disableCaption_;
    std::string toggleCaption_{kDesignToggleCaption};
    bool removeEnabled_ = true;
    bool noteShown_ = false;
    bool languageFilesFound_ = false;
    // Set once the load has read the stored language: only then is it stored on closing.
    bool languageLoaded_ = false;
    // The pack the user chose (stored, or picked in the combo), whatever stood in for it.
    std::string languageChoice_;
    // Why the last full scan could not read SaveProf.pro (kOk: read, or not there).
    platform::Status recordReadStatus_ = platform::kOk;
};

// True when every record is a whole entry with a TaskName, a LoadFrom and one of the current
// language's status texts: what a profile holds. Any other text of six-line chunks is not one,
// and loading it would make every chunk an entry.
bool IsProfile(const std::vector<StartupItem>& items, const StatusTexts& texts);

// Why an entry was left as it was, in words (English).
std::string DescribeProblem(const SourceResult& result);
// A Win32 status in words (English), for the statuses a file or registry write gives.
std::string DescribeStatus(platform::Status status);

}  // namespace vorlane::startup
