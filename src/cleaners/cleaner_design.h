// What the two cleaner windows show, apart from the log: each window's designed places and its
// texts in the current language pack. The window lays itself out from these.
#pragma once

#include <array>
#include <string>

#include "cleaners/cleaner_controller.h"
#include "language/language.h"
#include "platform/geometry.h"

namespace vorlane::cleaners {

// The texts of the two windows in the current language pack, keys 680 to 719. The log's rows
// are not among them: they are what a saved log holds, whatever the pack.
namespace keys {
using language::TextKey;

inline constexpr TextKey kBrowserHeading{"680", "Internet Explorer Settings"};
inline constexpr std::array<TextKey, 4> kBrowserBoxes = {{
    {"681", "Browser History"},
    {"682", "Internet Temporary  Files"},
    {"683", "Typed Urls In IE"},
    {"684", "Cookies"},
}};
inline constexpr TextKey kWindowsHeading{"685", "Windows Settings"};
inline constexpr std::array<TextKey, 4> kWindowsBoxes = {{
    {"686", "Temp File"},
    {"687", "Recent Documents"},
    {"688", "Typed Commands In Run"},
    {"689", "Searched Files"},
}};
inline constexpr TextKey kFootnote{"690", "In this changes you are need restart your system"};
inline constexpr TextKey kSelectAll{"691", "Select All"};
inline constexpr TextKey kClean{"692", "Clean"};
inline constexpr TextKey kAnalyze{"693", "Analyze"};
inline constexpr TextKey kSaveLog{"694", "Save log"};
inline constexpr TextKey kCancel{"695", "Cancel"};
inline constexpr TextKey kLogSaved{"696", "Log Saved."};
// The progress line: "<task>: <count> <words>", the task being the heading row without "->".
inline constexpr TextKey kRemovedSoFar{"697", "removed so far"};
inline constexpr TextKey kFoundSoFar{"698", "found so far"};

// Keys 800 to 839: the Browser Cleaner's browsers' items and its list of what was found.
inline constexpr TextKey kBrowsersHeading{"800", "Other Browsers"};
// In the order of AllCleanerTasks after the four legacy boxes.
inline constexpr std::array<TextKey, 5> kBrowsersBoxes = {{
    {"801", "Browsers' Cache"},
    {"802", "Browsers' Cookies"},
    {"803", "Browsers' History"},
    {"804", "Browsers' Last Session"},
    {"805", "Compact Browsers' History"},
}};
inline constexpr TextKey kFoundLabel{"806", "Browsers found:"};
inline constexpr TextKey kFoundColumnProfile{"807", "Browser and profile"};
inline constexpr TextKey kFoundColumnState{"808", "State"};
inline constexpr TextKey kFoundIdle{"809", "Not running"};
inline constexpr TextKey kFoundRunning{"810", "Running: Clean skips it"};
inline constexpr TextKey kFoundNone{"811", "No browser found"};

}  // namespace keys

// The places of one window in twips (left, top, width, height), as it was designed; the size
// is the client area's. The second button row (progress and Cancel) and the Analyze and Save
// log buttons were added below and beside the designed controls, which keep their places.
struct Design {
    int width;
    int height;
    platform::Rect heading;
    int boxWidths[4];
    platform::Rect list;
    platform::Rect selectAll;
    platform::Rect clean;
    platform::Rect analyze;
    platform::Rect saveLog;
    platform::Rect progress;
    platform::Rect cancel;
    bool hasFootnote;
    platform::Rect footnote;
    platform::Rect markers[3];
    // The Browser Cleaner's column to the right of the designed window: a heading, a check box
    // per browsers' item (from `browsersBoxes`, one kBoxStep apart), the found list's label
    // and the list.
    bool hasBrowsers;
    platform::Rect browsersHeading;
    platform::Rect browsersBoxes;  // the first box; the others below it
    platform::Rect foundLabel;
    platform::Rect found;
};

inline constexpr int kBoxLeft = 600;
inline constexpr int kBoxTop = 600;
inline constexpr int kBoxStep = 360;
inline constexpr int kBoxHeight = 255;
inline constexpr int kRowGap = 165;  // from the bottom of one row to the next, and to the window's edge

// The design of the Browser Cleaner or of the Windows Cleaner.
const Design& DesignOf(CleanerKind kind);

// The texts of one opening, in the current pack.
struct CleanerTexts {
    std::string heading;
    std::array<std::string, 4> boxes;
    // The Browser Cleaner's: the browsers' items and the found list (empty for the other).
    std::string browsersHeading;
    std::array<std::string, 5> browsersBoxes;
    std::string foundLabel;
    std::string foundColumnProfile;
    std::string foundColumnState;
    std::string foundIdle;
    std::string foundRunning;
    std::string foundNone;
    std::string footnote;
    std::string selectAll;
    std::string clean;
    std::string analyze;
    std::string saveLog;
    std::string cancel;
    std::string logSaved;
    std::string removedSoFar;
    std::string foundSoFar;
};

CleanerTexts TextsFrom(language::Language& language, CleanerKind kind);

}  // namespace vorlane::cleaners
