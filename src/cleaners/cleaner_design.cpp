/*
 * Supplies a cleaner window's fixed layout and its captions, both picked by the cleaner kind.
 * DesignOf hands out one of two constant tables in twips, while TextsFrom looks every caption up
 * in the language pack and returns a fresh set of strings. A set already returned doesn't follow a
 * later change of pack, so call it again then.
 */
#include "cleaners/cleaner_design.h"

namespace vorlane::cleaners {

namespace {

// The designed window was 7125 twips wide; the browsers' column sits beside it, the found
// list's bottom level with the buttons'.
constexpr Design kBrowserDesign{
    11640,
    5280,
    {360, 120, 3375, 375},
    {1455, 2535, 2055, 1455},
    {360, 2160, 6495, 1590},
    {600, 3960, 1335, 495},
    {2280, 3960, 1335, 495},
    {3960, 3960, 1335, 495},
    {5520, 3960, 1335, 495},
    {360, 4740, 4935, 255},
    {5520, 4620, 1335, 495},
    false,
    {},
    {},
    true,
    {7200, 120, 4080, 375},
    {7440, 600, 3840, 255},
    {7200, 2520, 4275, 255},
    {7200, 2820, 4275, 1635},
};

// The values are positional and must follow Design's field order. The first two markers sit level
// with check boxes three and four: 600 + 2 * 360 = 1320 and 600 + 3 * 360 = 1680. The height is
// Cancel's bottom plus kRowGap: 5220 + 495 + 165 = 5880.
constexpr Design kWindowsDesign{
    7125,
    5880,
    {480, 120, 3495, 375},
    {1335, 2295, 2535, 1935},
    {240, 2160, 6615, 1785},
    {360, 4125, 1215, 495},
    {1800, 4125, 1215, 495},
    {3240, 4125, 1215, 495},
    {5640, 4125, 1215, 495},
    {240, 5340, 5175, 255},
    {5640, 5220, 1215, 495},
    true,
    {480, 4800, 4335, 255},
    {{360, 1320, 135, 135}, {360, 1680, 135, 135}, {240, 4800, 135, 135}},
    false,
    {},
    {},
    {},
    {},
};

}  // namespace

// The reference stays valid for the whole program, as both tables are static constants.
const Design& DesignOf(CleanerKind kind) {
    return kind == CleanerKind::kBrowser ? kBrowserDesign : kWindowsDesign;
}

CleanerTexts TextsFrom(language::Language& language, CleanerKind kind) {
    CleanerTexts texts;
    const bool browser = kind == CleanerKind::kBrowser;
    texts.heading =
        language.SetCaptionfromINI(browser ? keys::kBrowserHeading : keys::kWindowsHeading);
    // Both key arrays have the same type, so this binds to one without copying it.
    const auto& boxes = browser ? keys::kBrowserBoxes : keys::kWindowsBoxes;
    for (std::size_t i = 0; i < boxes.size(); ++i)
        texts.boxes[i] = language.SetCaptionfromINI(boxes[i]);
    if (browser) {
        texts.browsersHeading = language.SetCaptionfromINI(keys::kBrowsersHeading);
        // Entry i belongs to box 4 + i of AllCleanerTasks: "Browsers' History", entry 2, is box 6.
        for (std::size_t i = 0; i < keys::kBrowsersBoxes.size(); ++i)
            texts.browsersBoxes[i] = language.SetCaptionfromINI(keys::kBrowsersBoxes[i]);
        texts.foundLabel = language.SetCaptionfromINI(keys::kFoundLabel);
        texts.foundColumnProfile = language.SetCaptionfromINI(keys::kFoundColumnProfile);
        texts.foundColumnState = language.SetCaptionfromINI(keys::kFoundColumnState);
        texts.foundIdle = language.SetCaptionfromINI(keys::kFoundIdle);
        texts.foundRunning = language.SetCaptionfromINI(keys::kFoundRunning);
        texts.foundNone = language.SetCaptionfromINI(keys::kFoundNone);
    }
    // Fetched for both kinds, though only the Windows design sets hasFootnote.
    texts.footnote = language.SetCaptionfromINI(keys::kFootnote);
    texts.selectAll = language.SetCaptionfromINI(keys::kSelectAll);
    texts.clean = language.SetCaptionfromINI(keys::kClean);
    texts.analyze = language.SetCaptionfromINI(keys::kAnalyze);
    texts.saveLog = language.SetCaptionfromINI(keys::kSaveLog);
    texts.cancel = language.SetCaptionfromINI(keys::kCancel);
    texts.logSaved = language.SetCaptionfromINI(keys::kLogSaved);
    // Both endings are loaded because one window can Clean or Analyze; ShowProgress picks by
    // analyzing_.
    texts.removedSoFar = language.SetCaptionfromINI(keys::kRemovedSoFar);
    texts.foundSoFar = language.SetCaptionfromINI(keys::kFoundSoFar);
    return texts;
}

}  // namespace vorlane::cleaners
