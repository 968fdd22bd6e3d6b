/*
 * Clears the recent-entry lists that Windows and some programs keep under the current user's
 * registry hive. A table describes each list by its keys and by how its value names are built, so
 * ClearList handles them all with one loop and a new list needs only a new row. FindListClearer
 * picks a row by name, and ValueNames gives the value names that ClearList would try. ClearRecent
 * stands apart from the table: it empties a folder through FolderPurge first and then deletes the
 * matching registry values.
 */
#include "cleaners/list_clearers.h"

#include <string>

#include "cleaners/purge_report.h"
#include "cleaners/registry_text.h"

namespace vorlane::cleaners {

const std::vector<ListClearer>& ListClearers() {
    // Built on the first call and kept until the program ends, so references and pointers to its
    // rows stay valid. Both bounds of a row are inclusive: "Typed" covers url1 to url100, and the
    // lettered rows, 0 to 9, cover a to j.
    static const std::vector<ListClearer> kClearers = {
        {"Run",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU"},
         "",
         true,
         0,
         9,
         true},
        {"SearchedWindows",
         {"Software\\Microsoft\\Search Assistant\\ACMru\\"},
         "",
         true,
         0,
         9,
         true},
        {"SearchedBrowser",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Doc Find Spec MRU\\"},
         "",
         true,
         0,
         9,
         true},
        {"Typed",
         {"Software\\Microsoft\\Internet Explorer\\TypedURLs\\"},
         "url",
         false,
         1,
         100,
         false},
        {"VBR",
         {"Software\\Microsoft\\Visual Basic\\6.0\\RecentFiles",
          "Software\\Microsoft\\Visual Basic\\5.0\\RecentFiles"},
         "",
         false,
         1,
         100,
         false},
        {"Cover",
         {"Software\\Ahead\\Cover Designer\\Recent File List"},
         "file",
         false,
         1,
         100,
         false},
        {"nero",
         {"Software\\Ahead\\Nero - Burning Rom\\Recent File List"},
         "file",
         false,
         1,
         100,
         false},
        {"Rar",
         {"Software\\WinRAR\\ArcHistory", "Software\\WinRAR\\DialogEditHistory\\ArcName",
          "Software\\WinRAR\\DialogEditHistory\\ExtrPath"},
         "",
         false,
         0,
         100,
         false},
        {"Zip",
         {"Software\\Nico Mak Computing\\WinZip\\filemenu"},
         "filemenu",
         false,
         1,
         100,
         false},
        {"Word",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\WordPad 2.0\\Recent File List"},
         "File",
         false,
         1,
         100,
         false},
        {"Paint",
         {"Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Paint\\Recent File List"},
         "File",
         false,
         1,
         100,
         false},
        {"WM",
         {"Software\\Microsoft\\MediaPlayer\\Player\\RecentURLList"},
         "URL",
         false,
         0,
         100,
         false},
    };
    return kClearers;
}

// The name must match exactly, case included; an unknown one gives nullptr, which the caller has
// to check.
const ListClearer* FindListClearer(std::string_view name) {
    for (const ListClearer& clearer : ListClearers()) {
        if (clearer.name == name) {
            return &clearer;
        }
    }
    return nullptr;
}

namespace {

std::string ValueName(const ListClearer& clearer, int index) {
    std::string name(clearer.prefix);
    if (clearer.letters) {
        // Index 0 is "a" and 9 is "j"; a lettered row must stay within 0 to 25, or the name leaves
        // the alphabet.
        name += static_cast<char>('a' + index);
    } else {
        name += std::to_string(index);
    }
    return name;
}

}  // namespace

// Shares ValueName with ClearList, so both go by the same names, whether or not the registry holds
// them.
std::vector<std::string> ValueNames(const ListClearer& clearer) {
    std::vector<std::string> names;
    for (int index = clearer.first; index <= clearer.last; ++index) {
        names.push_back(ValueName(clearer, index));
    }
    return names;
}

void ClearList(platform::Registry& registry, const ListClearer& clearer, CleanRun& run) {
    for (int index = clearer.first; index <= clearer.last; ++index) {
        const std::string name = ValueName(clearer, index);
        for (const std::string_view key : clearer.keys) {
            if (run.Cancelled()) {
                return;
            }
            // Read before the delete, since the row shows the text the value held. An empty text
            // gets no row, though its delete is still tried.
            const std::string text =
                ReadRegText(registry, platform::kHkeyCurrentUser, key, name, "");
            // A row only for an entry that is gone (or, in a preview, would go): one whose delete
            // was refused (no right, no backup) stays, and is no trace removed.
            const bool gone = run.Preview() ||
                              DeleteRegValue(registry, platform::kHkeyCurrentUser, key, name) ==
                                  platform::kOk;
            if (!text.empty() && gone) {
                run.Removed(text, 0);
            }
        }
    }
    // Reached only when the loop was not cancelled. MRUList holds the order of the lettered
    // entries, so it goes after them, and from the first key only.
    if (clearer.closingMruList && !run.Preview()) {
        DeleteRegValue(registry, platform::kHkeyCurrentUser, clearer.keys.front(), "MRUList");
    }
}

void ClearRecent(platform::Registry& registry, FolderPurge& purge, CleanRun& run) {
    const std::string folder = ShellFolder(registry, "Recent");
    // Only a cancel or a preview stops here; after a refused, missing or partly purged folder the
    // registry values are still deleted.
    if (ReportPurge(run, folder, purge.Clear(folder, run)) == PurgeOutcome::kCancelled ||
        run.Preview()) {
        return;
    }
    // These deletes add no rows here and their results are not looked at.
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        DeleteRegValue(registry, platform::kHkeyCurrentUser, kRecentDocsKey,
                       std::string(1, letter));
    }
    DeleteRegValue(registry, platform::kHkeyCurrentUser, kRecentDocsKey, "MRUList");
}

}  // namespace vorlane::cleaners
