/*
 * Fills the text structs of the list window and its two dialogs, one pack lookup per field,
 * pairing each field with its key from the header. The three functions share no state.
 */
#include "uninstall/uninstall_texts.h"

namespace vorlane::uninstall {

ListTexts ListTextsFrom(language::Language& language) {
    ListTexts texts;
    texts.tooltip = language.SetCaptionfromINI(keys::kListTooltip);
    texts.uninstall = language.SetCaptionfromINI(keys::kUninstallButton);
    texts.details = language.SetCaptionfromINI(keys::kDetailsButton);
    texts.found = language.SetCaptionfromINI(keys::kFoundLabel);
    texts.installedPrograms = language.SetCaptionfromINI(keys::kInstalledPrograms);
    // kColumnCount sizes both arrays, so one index serves both: column 2 takes key 612.
    for (std::size_t i = 0; i < texts.columns.size(); ++i)
        texts.columns[i] = language.SetCaptionfromINI(keys::kColumnHeaders[i]);
    return texts;
}

ConfirmTexts ConfirmTextsFrom(language::Language& language) {
    // The order here must be question, uninstall, cancel, as ConfirmTexts declares them. All are
    // strings, so a swap would still compile and put a caption on the wrong control.
    return ConfirmTexts{language.SetCaptionfromINI(keys::kConfirmQuestionText),
                        language.SetCaptionfromINI(keys::kConfirmUninstallButton),
                        language.SetCaptionfromINI(keys::kCancelButton)};
}

DetailsTexts DetailsTextsFrom(language::Language& language) {
    DetailsTexts texts;
    // kDetailRows sizes both arrays; row 5 takes key 635.
    for (std::size_t i = 0; i < texts.labels.size(); ++i)
        texts.labels[i] = language.SetCaptionfromINI(keys::kDetailLabels[i]);
    texts.ok = language.SetCaptionfromINI(keys::kDetailsOkButton);
    texts.openHelpLink = language.SetCaptionfromINI(keys::kOpenHelpLinkButton);
    texts.openUrlInfo = language.SetCaptionfromINI(keys::kOpenUrlInfoButton);
    texts.messageTitle = language.SetCaptionfromINI(keys::kDetailsMessageTitleText);
    texts.helpLinkNotFound = language.SetCaptionfromINI(keys::kHelpLinkNotFoundText);
    texts.urlInfoAboutNotFound = language.SetCaptionfromINI(keys::kUrlInfoAboutNotFoundText);
    return texts;
}

}  // namespace vorlane::uninstall
