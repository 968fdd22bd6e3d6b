// The texts of the uninstall list window and its two dialogs in the current language pack. Each
// has a key of its own in the 600 range; a pack without the key (one made before these windows
// spoke the pack) gives the English design text, so older packs keep working.
#pragma once

#include <array>
#include <string>

#include "language/language.h"
#include "uninstall/catalogue.h"
#include "uninstall/confirm_uninstall.h"
#include "uninstall/program_details.h"
#include "uninstall/uninstall_list.h"

namespace vorlane::uninstall {

namespace keys {
using language::TextKey;

// The list window.
inline constexpr TextKey kListTooltip{"600", uninstall::kListTooltip};
inline constexpr TextKey kUninstallButton{"601", kUninstallCaption};
inline constexpr TextKey kDetailsButton{"602", kDetailsCaption};
inline constexpr TextKey kFoundLabel{"603", kFoundCaption};
inline constexpr TextKey kInstalledPrograms{"604", kInstalledProgramsWords};
// Column headers in column order, 610 to 617.
inline constexpr std::array<TextKey, UninstallEntry::kColumnCount> kColumnHeaders = {{
    {"610", kColumnCaptions[0]},
    {"611", kColumnCaptions[1]},
    {"612", kColumnCaptions[2]},
    {"613", kColumnCaptions[3]},
    {"614", kColumnCaptions[4]},
    {"615", kColumnCaptions[5]},
    {"616", kColumnCaptions[6]},
    {"617", kColumnCaptions[7]},
}};

// The confirmation dialog.
inline constexpr TextKey kConfirmQuestionText{"620", kConfirmQuestion};
inline constexpr TextKey kConfirmUninstallButton{"621", kConfirmUninstallCaption};
inline constexpr TextKey kCancelButton{"622", kCancelCaption};

// The details dialog: its row captions 630 to 637, its buttons and its two messages.
inline constexpr std::array<TextKey, kDetailRows> kDetailLabels = {{
    {"630", kDetailCaptions[0]},
    {"631", kDetailCaptions[1]},
    {"632", kDetailCaptions[2]},
    {"633", kDetailCaptions[3]},
    {"634", kDetailCaptions[4]},
    {"635", kDetailCaptions[5]},
    {"636", kDetailCaptions[6]},
    {"637", kDetailCaptions[7]},
}};
inline constexpr TextKey kDetailsOkButton{"638", kOkCaption};
inline constexpr TextKey kOpenHelpLinkButton{"640", kOpenHelpLinkCaption};
inline constexpr TextKey kOpenUrlInfoButton{"641", kOpenUrlInfoCaption};
inline constexpr TextKey kDetailsMessageTitleText{"642", kDetailsMessageTitle};
inline constexpr TextKey kHelpLinkNotFoundText{"643", kHelpLinkNotFound};
inline constexpr TextKey kUrlInfoAboutNotFoundText{"644", kUrlInfoAboutNotFound};

}  // namespace keys

struct ListTexts {
    std::string tooltip;
    std::string uninstall;
    std::string details;
    std::string found;
    std::string installedPrograms;  // after the count beside "Found :"
    std::array<std::string, UninstallEntry::kColumnCount> columns;
};

struct ConfirmTexts {
    std::string question;
    std::string uninstall;
    std::string cancel;
};

struct DetailsTexts {
    std::array<std::string, kDetailRows> labels;
    std::string ok;
    std::string openHelpLink;
    std::string openUrlInfo;
    std::string messageTitle;
    std::string helpLinkNotFound;
    std::string urlInfoAboutNotFound;
};

// Each reads the current pack as the window opens; a missing key gives the design text.
ListTexts ListTextsFrom(language::Language& language);
ConfirmTexts ConfirmTextsFrom(language::Language& language);
DetailsTexts DetailsTextsFrom(language::Language& language);

}  // namespace vorlane::uninstall
