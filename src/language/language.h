// Language packs and the text lookup. Every text that the startup manager and the about box
// show comes from the current pack: an INI file in the Lang folder beside the program, whose
// one section "Language Pack" maps decimal keys to texts. A missing pack or key gives the
// caller's default; a failing read is written to the error log and gives the empty text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/settings.h"
#include "platform/text_codec.h"

namespace vorlane::language {

// One use of a key of the table: the decimal key and the default that this use passes. Some
// keys have two uses with different defaults (a status text and a button's start value, say).
struct TextKey {
    std::string_view key;
    std::string_view fallback;
};

namespace keys {

// The manager window, set by the caption pass with empty defaults.
inline constexpr TextKey kNote{"108", ""};
inline constexpr TextKey kManagerCaption{"109", ""};
inline constexpr TextKey kEditMenu{"110", ""};
inline constexpr TextKey kAutoexecItem{"111", ""};
inline constexpr TextKey kConfigItem{"112", ""};
inline constexpr TextKey kRegistryItem{"113", ""};
inline constexpr TextKey kProfileMenu{"120", ""};
inline constexpr TextKey kSaveProfileItem{"121", ""};
inline constexpr TextKey kLoadProfileItem{"122", ""};
inline constexpr TextKey kApplyMenu{"130", ""};
inline constexpr TextKey kApplyRestartItem{"131", ""};
inline constexpr TextKey kApplyLogOffItem{"132", ""};
inline constexpr TextKey kApplyExitItem{"133", ""};
inline constexpr TextKey kJustApplyItem{"134", ""};
inline constexpr TextKey kHelpMenu{"140", ""};
inline constexpr TextKey kHelpIndexItem{"141", ""};
inline constexpr TextKey kAboutItem{"142", ""};
inline constexpr TextKey kUpdateItem{"143", ""};
inline constexpr TextKey kStartupProgramsLabel{"101", ""};
inline constexpr TextKey kRemoveButton{"103", ""};
inline constexpr TextKey kResetButton{"104", ""};
inline constexpr TextKey kAddTaskButton{"105", ""};
inline constexpr TextKey kLanguageLabel{"106", ""};

// The about box.
inline constexpr TextKey kAboutCaption{"301", ""};
inline constexpr TextKey kAboutTitle{"302", ""};
inline constexpr TextKey kAboutVersion{"303", ""};
inline constexpr TextKey kAboutDisclaimer{"305", ""};
inline constexpr TextKey kAboutOkButton{"306", ""};
inline constexpr TextKey kAboutSysInfoButton{"307", ""};

// MessageTexts.
inline constexpr TextKey kSystemInfoMessage{"410", ""};
inline constexpr TextKey kRegistryQuestion{"412", ""};

// Headers of the list's columns 1 to 6: "15" followed by the column number.
inline constexpr TextKey kColumnHeaders[6] = {
    {"151", ""}, {"152", ""}, {"153", ""}, {"154", ""}, {"155", ""}, {"156", ""},
};

// The toggle button's two texts: EnableCaption (for a Disabled row) and DisableCaption (for an
// Enabled row). Empty in the caption pass; where the toggle compares its caption it passes
// "Enable" and "Disable"; at start-up, before the caption pass, they come from the status keys.
inline constexpr TextKey kEnableCaption{"107", ""};
inline constexpr TextKey kDisableCaption{"102", ""};
inline constexpr TextKey kEnableCaptionCompared{"107", "Enable"};
inline constexpr TextKey kDisableCaptionCompared{"102", "Disable"};
inline constexpr TextKey kEnableCaptionAtStart{"413", ""};
inline constexpr TextKey kDisableCaptionAtStart{"423", ""};

// Status texts of the startup list.
inline constexpr TextKey kEnabledStatus{"413", "Enabled"};
inline constexpr TextKey kDisabledStatus{"423", "Disabled"};
inline constexpr TextKey kRemovedStatus{"424", "Removed"};

// Columns User and When? of the startup list, and the source labels.
inline constexpr TextKey kUserCurrent{"415", "Current User"};
inline constexpr TextKey kUserAll{"416", "All Users"};
inline constexpr TextKey kUserAllWinIniRun{"416", "All users"};
inline constexpr TextKey kWhenCurrentUserRegistry{"418", "Current User logs On"};
inline constexpr TextKey kWhenCurrentUserStartupFolder{"418", "Current User Logs On"};
inline constexpr TextKey kMachineLabelWord{"419", "Registry"};
inline constexpr TextKey kWhenAnyUser{"420", "Any User Logs On"};
inline constexpr TextKey kRegistryQuestionTitle{"425", ""};
inline constexpr TextKey kUserRunLabel{"426", "Registry(User Run)"};
inline constexpr TextKey kStartupCurrentUserLabel{"430", "StartUp (Current User)"};
inline constexpr TextKey kStartupAllUsersLabel{"431", "StartUp (All Users)"};
inline constexpr TextKey kWinIniLoadLabel{"432", "Win.ini Load"};
inline constexpr TextKey kWinIniRunLabel{"433", "Win.ini Run"};

// 64-bit Windows: where a program is registered, and the startup entries Windows itself keeps
// from starting (720-739).
inline constexpr TextKey kDetailsLocationLabel{"720", "Location :"};
// Follows the Disabled text (423) of an entry that its own Run key or Startup folder still holds
// but that Windows was told not to start.
inline constexpr TextKey kDisabledByWindowsNote{"721", "(by Windows)"};

// The journal window and the Startup Manager's menu that opens it (840-879), with the English
// design text as the default, as the keys 600 to 721 have.
inline constexpr TextKey kJournalCaption{"840", "Journal"};
inline constexpr TextKey kJournalMenu{"841", "&Journal"};
inline constexpr TextKey kJournalMenuItem{"842", "&Restore an earlier state..."};
inline constexpr TextKey kJournalWhenColumn{"843", "When"};
inline constexpr TextKey kJournalToolColumn{"844", "Tool"};
inline constexpr TextKey kJournalChangesColumn{"845", "Changes"};
inline constexpr TextKey kJournalRestoreButton{"846", "&Restore"};
inline constexpr TextKey kJournalCloseButton{"847", "&Close"};
inline constexpr TextKey kJournalConfirm{"848", "Restoring this run writes the following. Continue?"};
inline constexpr TextKey kJournalRestored{"849", "The run was restored."};
inline constexpr TextKey kJournalNotRestored{"850", "These could not be restored:"};
inline constexpr TextKey kJournalNothingRestored{"851", "Nothing was restored:"};
inline constexpr TextKey kJournalBackupRefused{
    "852", "The restore's own backup could not be written, so nothing was changed."};
inline constexpr TextKey kJournalUnreadable{"853", "The backup of this run could not be read."};
inline constexpr TextKey kJournalMoreRows{"854", "more"};
inline constexpr TextKey kJournalToolStartup{"855", "Startup Manager"};
inline constexpr TextKey kJournalToolWindowsCleaner{"856", "Windows Cleaner"};
inline constexpr TextKey kJournalToolBrowserCleaner{"857", "Browser Cleaner"};
inline constexpr TextKey kJournalToolRestore{"858", "Restore"};

// Every key a pack holds, once each, in the order of the key table. The first 39, down to
// key 102, are the keys of the caption pass.
inline constexpr std::string_view kAllKeys[] = {
    "108", "109", "110", "111", "112", "113", "120", "121", "122", "130", "131", "132", "133",
    "134", "140", "141", "142", "143", "101", "103", "104", "105", "106", "301", "302", "303",
    "305", "306", "307", "410", "412", "151", "152", "153", "154", "155", "156", "107", "102",
    "413", "423", "424", "415", "416", "418", "419", "420", "425", "426", "430", "431", "432",
    "433", "440", "441", "442", "443", "444",
    "600", "601", "602", "603", "604", "610", "611", "612", "613", "614", "615", "616", "617",
    "620", "621", "622", "630", "631", "632", "633", "634", "635", "636", "637", "638",
    "640", "641", "642", "643", "644", "650", "651", "660", "661", "662", "663", "664",
    "665", "666", "667", "668", "669", "670", "671",
    "672", "673",
    "680", "681", "682", "683", "684", "685", "686", "687", "688", "689", "690", "691", "692",
    "693", "694", "695", "696", "697", "698",
    "720", "721",
    "800", "801", "802", "803", "804", "805", "806", "807", "808", "809", "810", "811",
    "840", "841", "842", "843", "844", "845", "846", "847", "848", "849", "850", "851", "852",
    "853", "854", "855", "856", "857", "858",
};
inline constexpr std::size_t kCaptionPassKeyCount = 39;

}  // namespace keys

inline constexpr std::string_view kPackSection = "Language Pack";
inline constexpr std::string_view kDefaultLanguageFile = "English.ini";
// The one stored setting of the program: the current pack's file name.
inline constexpr std::string_view kSettingsApplication = "Vodivuduvuvov";
inline constexpr std::string_view kSettingsSection = "Language";
inline constexpr std::string_view kSettingsKey = "Name";

// The two message texts that the caption pass fills; empty until it has run.
struct MessageTexts {
    std::string systemInfo;        // 410: the about box's message when System Info is missing
    std::string registryQuestion;  // 412: the question of the hidden Registry command
};

// The program-wide language state (LanguageFile and MessageTexts) with the lookup over the
// ports. One instance lives as long as the program.
class Language {
public:
    // `codec` writes the error log in the ANSI code page; without one (tests that do not look
    // at the log), a record that is not plain ASCII is written as UTF-8.
    Language(platform::Files& files, platform::Ini& ini, platform::Clock& clock,
             platform::Settings& settings, platform::TextCodec* codec = nullptr) noexcept;

    // The current pack's file name inside the Lang folder, ".ini" included; empty until set.
    const std::string& LanguageFile() const noexcept { return languageFile_; }
    void SetLanguageFile(std::string_view file) { languageFile_ = file; }

    MessageTexts& messageTexts() noexcept { return messageTexts_; }
    const MessageTexts& messageTexts() const noexcept { return messageTexts_; }

    // The program folder followed by "\Lang\".
    std::string LangFolder();
    // LangFolder() followed by LanguageFile.
    std::string PackPath();

    // The text of `key` in the current pack: the pack's value cut to 499 characters with its
    // leading spaces removed; `fallback` when the pack, its section or the key is missing; the
    // empty text when the key is present with an empty value. Every call reads the pack. A
    // failing read writes one error-log record and gives the empty text, not the fallback.
    std::string SetCaptionfromINI(std::string_view key, std::string_view fallback);
    std::string SetCaptionfromINI(const TextKey& text) {
        return SetCaptionfromINI(text.key, text.fallback);
    }

    // Appends one record to "errorlog.txt" in the program folder, creating it when missing:
    // "<CR LF>Date: <short date>","Time: <long time>","<message>" and CR LF, each field in
    // double quotes (quotes inside a field are written as they are). Failures are ignored.
    // The file is in the ANSI code page while every record fits it; a record that needs
    // another character turns the file into UTF-8 with a byte-order mark (docs/error-log.md).
    void WriteErrorLog(std::string_view message);

    // The stored pack name; the empty text when it was never stored.
    std::string StoredLanguageFile();
    // LanguageFile becomes the stored pack name, or "English.ini" when none is stored.
    void LoadLanguageFile();
    // Stores LanguageFile for the next run. While LanguageFile is still empty (it was never
    // loaded) the stored name is kept as it is, so that the next run keeps the user's pack.
    platform::Status StoreLanguageFile() noexcept;

    // A window that keeps texts of its own in the pack's language (the about box, loaded or
    // not) listens here, so that the one switching the pack need not know it: the caption pass
    // announces each time it has set its own window's texts, and every listener takes its
    // texts from the current pack then, in the order they began listening.
    using CaptionListener = std::function<void(Language&)>;
    // A number that StopListening takes back.
    std::size_t ListenForCaptions(CaptionListener listener);
    void StopListening(std::size_t listener) noexcept;
    void AnnounceCaptions();

private:
    platform::Files& files_;
    platform::Ini& ini_;
    platform::Clock& clock_;
    platform::Settings& settings_;
    platform::TextCodec* codec_;
    std::string languageFile_;
    MessageTexts messageTexts_;
    std::vector<std::pair<std::size_t, CaptionListener>> listeners_;
    std::size_t lastListener_ = 0;
};

// Makes the stored pack the program's language before the first window opens: the stored
// name, or "English.ini" when none is stored, when the stored file is gone from the Lang
// folder, or when the name is not a plain file name there (a path, say).
void LoadStartLanguage(Language& language, platform::Files& files);

}  // namespace vorlane::language
