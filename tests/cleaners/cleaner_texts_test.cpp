// The cleaner windows' texts as the shipped English pack gives them: exactly the design texts
// (the check box "Internet Temporary  Files" keeps its two blanks), so a user of the English
// pack sees the windows as they were designed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cleaners/cleaner_window.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_settings.h"

namespace vorlane::cleaners {
namespace {

TEST(CleanerTexts, EnglishPackGivesTheDesignTexts) {
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "VORLANE_SOURCE_DIR is not set";
    std::ifstream in(std::filesystem::path(source) / "data" / "Lang" / "English.ini",
                     std::ios::binary);
    const std::string pack((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(pack.empty());

    fakes::FakeFiles files;
    fakes::FakeIni ini{files};
    fakes::FakeClock clock;
    fakes::FakeSettings settings;
    ini.SetText(files.ProgramFolder() + "\\Lang\\English.ini", pack);
    language::Language language(files, ini, clock, settings);
    language.SetLanguageFile("English.ini");

    std::vector<language::TextKey> all{
        keys::kBrowserHeading, keys::kWindowsHeading, keys::kFootnote,  keys::kSelectAll,
        keys::kClean,          keys::kAnalyze,        keys::kSaveLog,   keys::kCancel,
        keys::kLogSaved,       keys::kRemovedSoFar,   keys::kFoundSoFar};
    all.insert(all.end(), keys::kBrowserBoxes.begin(), keys::kBrowserBoxes.end());
    all.insert(all.end(), keys::kWindowsBoxes.begin(), keys::kWindowsBoxes.end());
    all.insert(all.end(), keys::kBrowsersBoxes.begin(), keys::kBrowsersBoxes.end());
    all.insert(all.end(), {keys::kBrowsersHeading, keys::kFoundLabel, keys::kFoundColumnProfile,
                           keys::kFoundColumnState, keys::kFoundIdle, keys::kFoundRunning,
                           keys::kFoundNone});
    for (const language::TextKey& key : all) {
        SCOPED_TRACE(key.key);
        // A text the pack lacks would come back as the default too: ask with an empty one.
        EXPECT_EQ(language.SetCaptionfromINI(key.key, ""), key.fallback);
    }
    // The check boxes' captions are the ones the controller's task table names.
    for (CleanerKind kind : {CleanerKind::kBrowser, CleanerKind::kWindows}) {
        const auto& boxes =
            kind == CleanerKind::kBrowser ? keys::kBrowserBoxes : keys::kWindowsBoxes;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i].fallback, CleanerTasks(kind)[i].caption);
    }
    const auto& all_tasks = AllCleanerTasks(CleanerKind::kBrowser);
    ASSERT_EQ(all_tasks.size(), 4 + keys::kBrowsersBoxes.size());
    for (std::size_t i = 0; i < keys::kBrowsersBoxes.size(); ++i)
        EXPECT_EQ(keys::kBrowsersBoxes[i].fallback, all_tasks[4 + i].caption);
}

}  // namespace
}  // namespace vorlane::cleaners
