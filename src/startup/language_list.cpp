/*
 * Fills the language combo from the files in the language folder and puts the current pack's texts
 * on the window. One listing feeds two passes, pictures first and packs second, and the pack names
 * kept from it are in combo order, so an index into them is also a combo index. When the current
 * pack is not among them, the language object is switched to a fallback. Filling therefore has to
 * come before the caption pass, which reads its texts through that same language object.
 */
#include "startup/language_list.h"

#include <cctype>
#include <utility>
#include <vector>

namespace vorlane::startup {

namespace {

namespace keys = language::keys;

char Lower(char c) noexcept {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold for accented letters.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool SameIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view name, std::string_view ending) noexcept {
    // The size test must come first: with a name shorter than the ending, the unsigned subtraction
    // would wrap and substr would throw.
    return name.size() >= ending.size() &&
           SameIgnoringCase(name.substr(name.size() - ending.size()), ending);
}

// The part of `name` before its first ".ini", found without regard to case.
std::string_view PackName(std::string_view name) noexcept {
    // Written as i + 4 <= size rather than i <= size - 4, which would wrap for names under four
    // characters. "German.ini" matches at i = 6 and gives "German".
    for (std::size_t i = 0; i + 4 <= name.size(); ++i) {
        if (SameIgnoringCase(name.substr(i, 4), ".ini")) {
            return name.substr(0, i);
        }
    }
    return name;
}

struct WindowStep {
    language::TextKey key;
    CaptionTarget target;
};

// Steps 1 to 6 of the pass, in their order.
constexpr WindowStep kWindowSteps[] = {
    {keys::kNote, CaptionTarget::Note},
    {keys::kManagerCaption, CaptionTarget::WindowCaption},
    {keys::kEditMenu, CaptionTarget::EditMenu},
    {keys::kAutoexecItem, CaptionTarget::AutoexecItem},
    {keys::kConfigItem, CaptionTarget::ConfigItem},
    {keys::kRegistryItem, CaptionTarget::RegistryItem},
    {keys::kProfileMenu, CaptionTarget::ProfileMenu},
    {keys::kSaveProfileItem, CaptionTarget::SaveProfileItem},
    {keys::kLoadProfileItem, CaptionTarget::LoadProfileItem},
    {keys::kApplyMenu, CaptionTarget::ApplyMenu},
    {keys::kApplyRestartItem, CaptionTarget::ApplyRestartItem},
    {keys::kApplyLogOffItem, CaptionTarget::ApplyLogOffItem},
    {keys::kApplyExitItem, CaptionTarget::ApplyExitItem},
    {keys::kJustApplyItem, CaptionTarget::JustApplyItem},
    {keys::kHelpMenu, CaptionTarget::HelpMenu},
    {keys::kHelpIndexItem, CaptionTarget::HelpIndexItem},
    {keys::kAboutItem, CaptionTarget::AboutItem},
    {keys::kUpdateItem, CaptionTarget::UpdateItem},
    {keys::kStartupProgramsLabel, CaptionTarget::StartupProgramsLabel},
    {keys::kRemoveButton, CaptionTarget::RemoveButton},
    {keys::kResetButton, CaptionTarget::ResetButton},
    {keys::kAddTaskButton, CaptionTarget::AddTaskButton},
    {keys::kLanguageLabel, CaptionTarget::LanguageLabel},
};

}  // namespace

std::string FallbackPack(const std::vector<std::string>& packNames, std::string_view file) {
    if (packNames.empty()) {
        return {};
    }
    // The whole list is searched for the current file before any replacement is considered, so a
    // listed pack is never replaced, wherever it stands.
    for (const std::string& name : packNames) {
        if (SameIgnoringCase(name + ".ini", file)) {
            return {};
        }
    }
    for (const std::string& name : packNames) {
        if (SameIgnoringCase(name + ".ini", language::kDefaultLanguageFile)) {
            return name + ".ini";
        }
    }
    return packNames.front() + ".ini";
}

WindowLanguagePass::WindowLanguagePass(LanguageListView& view, language::Language& language,
                                       platform::Files& files)
    : view_(view), language_(language), files_(files) {}

bool WindowLanguagePass::FillLanguageList() {
    // Cleared before the listing, so that each early return below leaves no packs from an earlier
    // fill.
    packNames_.clear();
    bool found = false;
    const std::string folder = language_.LangFolder();
    std::vector<std::string> names;
    const platform::Status listed = files_.ListFiles(folder, names);
    if (listed == platform::kErrorPathNotFound || listed == platform::kErrorFileNotFound) {
        // No Lang folder: no packs, as for an empty one.
        return false;
    }
    if (listed != platform::kOk) {
        view_.ShowListMessage("The language packs could not be listed: " +
                              DescribeStatus(listed) + ".");
        return false;
    }
    // Flags and packs are paired by position in the listing, not by name.
    bool anyFlag = false;
    for (const std::string& name : names) {
        if (!EndsWithIgnoringCase(name, ".bmp")) {
            continue;
        }
        std::string failure;
        // The first picture that cannot be added ends the whole fill: this happens before the pack
        // loop, so the combo gets no languages and packNames_ stays empty.
        if (!view_.AddFlag(folder + name, failure)) {
            view_.ShowListMessage(name + ": " + failure);
            return false;
        }
        anyFlag = true;
    }
    if (anyFlag) {
        view_.AttachFlags();
    }
    std::size_t selected = kNoRow;
    for (const std::string& name : names) {
        if (!EndsWithIgnoringCase(name, ".ini")) {
            continue;
        }
        const std::string pack(PackName(name));
        found = true;
        packNames_.push_back(pack);
        // The size is taken after the push, which makes it the flag number counted from 1: the
        // first pack gets flag 1, the second flag 2. Nothing here checks that so many flags were
        // added.
        view_.AddLanguage(pack, packNames_.size());
        if (SameIgnoringCase(pack + ".ini", language_.LanguageFile())) {
            selected = packNames_.size() - 1;
            view_.SelectLanguage(selected);
        }
    }
    // A stored pack whose file is gone would blank every caption the pass sets: the lookup
    // takes the English pack instead (or the first one), and the log says so.
    const std::string fallback = FallbackPack(packNames_, language_.LanguageFile());
    // Empty both when the current pack is listed, and so was selected in the loop above, and when
    // there are no packs at all; neither case changes the language file.
    if (!fallback.empty()) {
        // Logged before SetLanguageFile, while LanguageFile() still names the missing pack.
        language_.WriteErrorLog("Language pack " + language_.LanguageFile() +
                                " not found; using " + fallback);
        language_.SetLanguageFile(fallback);
        // FallbackPack returns a file name, not a position, so the combo index is looked up again;
        // the first match is enough.
        for (std::size_t i = 0; i < packNames_.size(); ++i) {
            if (SameIgnoringCase(packNames_[i] + ".ini", fallback)) {
                view_.SelectLanguage(i);
                break;
            }
        }
    }
    return found;
}

void WindowLanguagePass::ApplyWindowCaptions() {
    for (const WindowStep& step : kWindowSteps) {
        view_.SetCaption(step.target, language_.SetCaptionfromINI(step.key));
    }
    language_.AnnounceCaptions();
    // These two texts are stored in the language object instead of going to the view, so they have
    // to be read again on each pass to follow a change of pack.
    language_.messageTexts().systemInfo = language_.SetCaptionfromINI(keys::kSystemInfoMessage);
    language_.messageTexts().registryQuestion =
        language_.SetCaptionfromINI(keys::kRegistryQuestion);
    // Columns count from 1 for the view but the keys from 0: column 1 takes kColumnHeaders[0] and
    // column 6 takes kColumnHeaders[5].
    for (std::size_t column = 1; column <= 6; ++column) {
        view_.SetColumnHeader(column,
                              language_.SetCaptionfromINI(keys::kColumnHeaders[column - 1]));
    }
}

}  // namespace vorlane::startup
