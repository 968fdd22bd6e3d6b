/*
 * These tests run Language on the real Windows ports for files, profile reading, clock and
 * settings, with only the program folder moved to a scratch folder. SetUp copies the shipped
 * English pack there, so the tests read the text users get but write nothing beside the real
 * program. A test then selects a pack by file name and asks for captions, writes error records and
 * reads the log back, or lets WindowLanguagePass fill a view that records what it is told.
 * VORLANE_SOURCE_DIR has to name the source folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "language/language.h"
#include "platform/win32/clock_win32.h"
#include "platform/win32/files_win32.h"
#include "platform/win32/ini_win32.h"
#include "platform/win32/settings_win32.h"
#include "startup/language_list.h"
#include "win32/scratch_folder_win32.h"

namespace vorlane::language {
namespace {

// The real file system, with the program folder moved to a scratch folder of the test's own.
class FilesInScratchFolder : public platform::FilesWin32 {
public:
    explicit FilesInScratchFolder(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() noexcept override { return folder_; }

private:
    std::string folder_;
};

// The repository's data folder as Wine sees the Unix path: "Z:" and backslashes.
std::string SourceDataPath(const char* relative) {
    // An unset variable gives a null pointer, which std::string must not be built from, so it
    // becomes an empty text here. SetUp has already stopped the test in that case.
    const char* source = std::getenv("VORLANE_SOURCE_DIR");
    std::string path = std::string("Z:") + (source != nullptr ? source : "") + "/data/" + relative;
    // Runs over the whole path, so the caller may mix separators: a source folder /src with
    // "Lang\English.ini" gives Z:\src\data\Lang\English.ini.
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

class LanguageWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // half-prepared folder.
        ASSERT_NE(std::getenv("VORLANE_SOURCE_DIR"), nullptr) << "VORLANE_SOURCE_DIR is not set";
        std::string pack;
        ASSERT_EQ(files_.ReadFile(SourceDataPath("Lang\\English.ini"), pack), platform::kOk);
        ASSERT_EQ(files_.CreateFolder(scratch_.path() + "\\Lang"), platform::kOk);
        ASSERT_EQ(files_.WriteFile(scratch_.path() + "\\Lang\\English.ini", pack), platform::kOk);
    }

    // The order of these members matters: files_ is built from the path of scratch_, and language_
    // from the four ports above it. Destruction goes the other way, so language_ ends before what
    // it was given.
    testing_win32::ScratchFolder scratch_{"language"};
    FilesInScratchFolder files_{scratch_.path()};
    platform::IniWin32 ini_;
    platform::ClockWin32 clock_;
    platform::SettingsWin32 settings_;
    Language language_{files_, ini_, clock_, settings_};
};

TEST_F(LanguageWin32, ReadsTheShippedEnglishPackThroughTheProfileFunctions) {
    // Written in another case than the file on disk, English.ini: the choice of a pack must not
    // depend on case.
    language_.SetLanguageFile("english.INI");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kEnabledStatus), "Enabled");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kColumnHeaders[4]), "When?");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kNote),
              "Note: no action comes into effect unless you choose an item from the apply menu");
    // The trailing blank is part of the caption and has to survive the reading.
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kAboutCaption), "About ");
    // For a key that the pack lacks, the second argument comes back.
    EXPECT_EQ(language_.SetCaptionfromINI("999", "not in the pack"), "not in the pack");

    // With no such pack and no default passed, one key still gives an English text and the other
    // gives an empty one. Neither case may leave an error log.
    language_.SetLanguageFile("Missing.ini");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kRemovedStatus), "Removed");
    EXPECT_EQ(language_.SetCaptionfromINI(keys::kApplyMenu), "");
    EXPECT_FALSE(files_.FileExists(scratch_.path() + "\\errorlog.txt"));
}

TEST_F(LanguageWin32, ErrorLogRecordsCarryTheUserDateAndTimeFormats) {
    language_.WriteErrorLog("first");
    language_.WriteErrorLog("second");
    std::string log;
    ASSERT_EQ(files_.ReadFile(scratch_.path() + "\\errorlog.txt", log), platform::kOk);

    // Under the test run's English (United States) locale: 12/15/2026 and 4:04:05 PM.
    const platform::LocalTime now = clock_.Now();
    // The clock is read after the records were written, so only the first three characters of the
    // date are compared below: "12/" for 12/15/2026, "1/5" for 1/5/2026.
    const std::string date = clock_.ShortDate(now);
    const std::string time = clock_.LongTime(now);
    ASSERT_FALSE(date.empty());
    EXPECT_NE(date.find('/'), std::string::npos);
    EXPECT_TRUE(time.find(" AM") != std::string::npos || time.find(" PM") != std::string::npos);

    const std::string start = "\"\r\nDate: " + date.substr(0, 3);
    EXPECT_EQ(log.compare(0, start.size(), start), 0) << log;
    // The end of the first record must be followed at once by the opening of the second, with
    // nothing between them.
    EXPECT_NE(log.find(",\"first\"\r\n\"\r\nDate: "), std::string::npos) << log;
    // Eleven characters: a comma, the quoted word with its two quotes (8), and the line end (2).
    EXPECT_EQ(log.substr(log.size() - 11), ",\"second\"\r\n");
    std::size_t timeFields = 0;
    for (std::size_t at = log.find("\",\"Time: "); at != std::string::npos;
         at = log.find("\",\"Time: ", at + 1)) {
        ++timeFields;
    }
    EXPECT_EQ(timeFields, 2u);
}

// Records what the pass shows; the flags are taken as they come.
class RecordingListView : public startup::LanguageListView {
public:
    bool AddFlag(const std::string&, std::string&) override { return true; }
    void AttachFlags() override {}
    void AddLanguage(std::string_view name, std::size_t) override { names.emplace_back(name); }
    void SelectLanguage(std::size_t index) override { selected = index; }
    void SetCaption(startup::CaptionTarget target, std::string_view text) override {
        if (target == startup::CaptionTarget::RemoveButton)
            removeCaption = text;
    }
    void SetColumnHeader(std::size_t column, std::string_view text) override {
        if (column == 3)
            loadFromHeader = text;
    }
    void ShowListMessage(std::string_view text) override { messages.emplace_back(text); }

    std::vector<std::string> names;
    // No list here is this long, so the range check in the test fails if SelectLanguage was never
    // called.
    std::size_t selected = 99;
    std::string removeCaption;
    std::string loadFromHeader;
    std::vector<std::string> messages;
};

TEST_F(LanguageWin32, TheShippedPacksAreListedAndTheirCaptionsRead) {
    // The bitmap lies in the same folder as the packs and must not turn up as a language.
    // English.ini is there from SetUp, which makes three names.
    for (const char* name : {"German.ini", "Indonesian.ini", "German.bmp"}) {
        std::string bytes;
        ASSERT_EQ(files_.ReadFile(SourceDataPath((std::string("Lang\\") + name).c_str()), bytes),
                  platform::kOk);
        ASSERT_EQ(files_.WriteFile(scratch_.path() + "\\Lang\\" + name, bytes), platform::kOk);
    }
    RecordingListView view;
    startup::WindowLanguagePass pass(view, language_, files_);
    language_.SetLanguageFile("german.ini");
    ASSERT_TRUE(pass.FillLanguageList());
    // A copy is sorted, because the order of listing is not promised. view.names keeps its own
    // order, since view.selected is an index into it.
    std::vector<std::string> sorted = view.names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"English", "German", "Indonesian"}));
    ASSERT_LT(view.selected, view.names.size());
    EXPECT_EQ(view.names[view.selected], "German");
    EXPECT_TRUE(view.messages.empty());

    pass.ApplyWindowCaptions();
    EXPECT_EQ(view.removeCaption, "&Entfernen");
    EXPECT_EQ(view.loadFromHeader, "Geladen von");
    EXPECT_FALSE(language_.messageTexts().systemInfo.empty());

    // The stored pack is gone: English is read instead, not empty texts.
    language_.SetLanguageFile("Klingon.ini");
    // The view only appends, so its names now hold both fills. That is why just the file name and
    // a caption are checked from here on.
    ASSERT_TRUE(pass.FillLanguageList());
    EXPECT_EQ(language_.LanguageFile(), "English.ini");
    pass.ApplyWindowCaptions();
    EXPECT_EQ(view.removeCaption, "&Remove");
}

}  // namespace
}  // namespace vorlane::language
