// The manager window's language list (ComboLang with its flags) and the caption pass over the
// window and the message texts, apart from any window. The window shows what it is told through
// LanguageListView; other windows with texts of the pack (the about box) follow through the
// language's announcement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "language/language.h"
#include "platform/files.h"
#include "startup/manager_controller.h"

namespace vorlane::startup {

// Every text of the manager window that the caption pass sets. The window makes no Edit and
// Help menus, no Label1 and no cmdAddTask: it skips those targets.
enum class CaptionTarget {
    Note,
    WindowCaption,
    EditMenu,
    AutoexecItem,
    ConfigItem,
    RegistryItem,
    ProfileMenu,
    SaveProfileItem,
    LoadProfileItem,
    ApplyMenu,
    ApplyRestartItem,
    ApplyLogOffItem,
    ApplyExitItem,
    JustApplyItem,
    HelpMenu,
    HelpIndexItem,
    AboutItem,
    UpdateItem,
    StartupProgramsLabel,
    RemoveButton,
    ResetButton,
    AddTaskButton,
    LanguageLabel,
};

class LanguageListView {
public:
    virtual ~LanguageListView() = default;
    // Loads the picture at `path` and appends it to the flag images. False when it is no
    // picture that can be shown; `failure` then says why.
    virtual bool AddFlag(const std::string& path, std::string& failure) = 0;
    // Gives the combo the flag images (called once, when at least one flag was added).
    virtual void AttachFlags() = 0;
    // Appends an item showing `name` with flag number `image` (from 1).
    virtual void AddLanguage(std::string_view name, std::size_t image) = 0;
    // Selects item `index` (from 0).
    virtual void SelectLanguage(std::size_t index) = 0;
    virtual void SetCaption(CaptionTarget target, std::string_view text) = 0;
    // The header of column `column` (from 1) of the list.
    virtual void SetColumnHeader(std::size_t column, std::string_view text) = 0;
    // A message box with an OK button and the title "Vorlane".
    virtual void ShowListMessage(std::string_view text) = 0;
};

// The pack file that the lookup falls back to when the stored one is gone: "English.ini" when
// it is listed, else the first pack listed; empty when `file` is listed (without regard to
// case) or there are no packs.
std::string FallbackPack(const std::vector<std::string>& packNames, std::string_view file);

class WindowLanguagePass final : public LanguagePass {
public:
    WindowLanguagePass(LanguageListView& view, language::Language& language,
                       platform::Files& files);

    bool FillLanguageList() override;
    void ApplyWindowCaptions() override;

    // The packs listed by the last FillLanguageList, in combo order.
    const std::vector<std::string>& packNames() const noexcept { return packNames_; }

private:
    LanguageListView& view_;
    language::Language& language_;
    platform::Files& files_;
    std::vector<std::string> packNames_;
};

}  // namespace vorlane::startup
