/*
 * Loads a skin definition through LoadSkinFile and turns it into decisions that need no window:
 * which element a window or control takes, which captions are bold or translated, and where a
 * window's chrome lies. Each load replaces definition, error and warnings together, while the
 * event object is made once and stays. A control is classified into a set of kinds, which two
 * lookups then read against one ordered table. TranslateSkinButtons edits the button list in
 * place, so it has to run before LayoutChrome copies captions and glyphs. HitTestChrome searches
 * the rectangles of that same layout.
 */
#include "skin/skin.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace vorlane::skin {

namespace {

char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The size test must come first: std::equal reads as many characters from `b` as `a` holds and
// would run past the end of a shorter `b`.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerChar(x) == LowerChar(y);
           });
}

// Button styles (the low four bits of a BUTTON's style), as Windows numbers them.
constexpr std::uint32_t kButtonTypeMask = 0x0F;
constexpr std::uint32_t kPushButton = 0x0;
constexpr std::uint32_t kDefPushButton = 0x1;
constexpr std::uint32_t kCheckBox = 0x2;
constexpr std::uint32_t kAutoCheckBox = 0x3;
constexpr std::uint32_t kRadioButton = 0x4;
constexpr std::uint32_t k3State = 0x5;
constexpr std::uint32_t kAuto3State = 0x6;
constexpr std::uint32_t kGroupBox = 0x7;
constexpr std::uint32_t kAutoRadioButton = 0x9;

// The order in which SkinForm tries the kinds; the first that fits wins.
struct ControlRow {
    ControlKind kind;
    std::string_view element;
};
// SkinnedKind and ControlElementFor walk these same rows, which keeps a kind and its element name
// in step. A set holding both Frame and CheckBox gives Frame. OptionButton has no row, so that
// kind alone falls through both lookups.
constexpr ControlRow kControlTable[] = {
    {ControlKind::CommandButton, "Button"}, {ControlKind::SkinnedLabel, "Label"},
    {ControlKind::Frame, "Frame"},          {ControlKind::CheckBox, "CheckBox"},
    {ControlKind::StatusBar, "Statusbar"},
};

}  // namespace

// ---- skin object ---------------------------------------------------------------------------

void ElementEvents::Raise(const std::string& element) const noexcept {
    if (!handler_)
        return;
    try {
        handler_(element);
    } catch (...) {
        // The handler's own failure; the window that raised the event carries on.
    }
}

// Made here so that SetElementHandler and RaiseElementEvent can use the pointer without a check.
// Windows get only a weak_ptr from events(), so they don't prolong its life.
Skin::Skin() : events_(std::make_shared<ElementEvents>()) {}

void Skin::Load(platform::Files& files, platform::TextCodec& codec, std::string_view path) {
    std::string bytes;
    const platform::Status status = files.ReadFile(path, bytes);
    Load(status, bytes, codec);
    // Set after the inner Load, which clears the path. It is recorded even when the read failed.
    path_ = std::string(path);
}

void Skin::Load(platform::Status readStatus, std::string_view bytes, platform::TextCodec& codec) {
    SkinFileResult result = LoadSkinFile(readStatus, bytes, codec);
    definition_ = std::move(result.skin);
    error_ = std::move(result.error);
    warnings_ = std::move(result.warnings);
    // A caller that passes bytes gives no path, and the one from an earlier load would no longer
    // match the definition.
    path_.clear();
}

// ---- which element goes where --------------------------------------------------------------

std::string_view WindowElementFor(SkinnedWindow window) noexcept {
    switch (window) {
        case SkinnedWindow::UninstallList:
        case SkinnedWindow::Cleaner:
            return "Form";
        case SkinnedWindow::Confirmation:
        case SkinnedWindow::Details:
            return "win";
        case SkinnedWindow::About:
            return "about";
        case SkinnedWindow::StartupManager:
            return "start";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new window lacks a case.
    return {};
}

bool ChecksSkinFile(SkinnedWindow window) noexcept {
    return window == SkinnedWindow::Details || window == SkinnedWindow::About;
}

std::string SkinFilePath(std::string_view programFolder) {
    std::string path(programFolder);
    path += '\\';
    path += kSkinFileName;
    return path;
}

bool StopsForMissingSkin(SkinnedWindow window, platform::Files& files,
                         std::string_view programFolder) noexcept {
    // Windows that don't check for the file leave here, before the path is built or the disk is
    // asked.
    if (!ChecksSkinFile(window))
        return false;
    try {
        return !files.FileExists(SkinFilePath(programFolder));
    } catch (...) {
        return true;  // no memory for the path: the file cannot be loaded either
    }
}

std::optional<ControlKind> SkinnedKind(ControlKinds fits) noexcept {
    for (const ControlRow& row : kControlTable) {
        if (fits.Has(row.kind))
            return row.kind;
    }
    return std::nullopt;
}

std::string_view ControlElementFor(ControlKinds fits) noexcept {
    for (const ControlRow& row : kControlTable) {
        if (fits.Has(row.kind))
            return row.element;
    }
    return {};
}

// Adds one kind at most; an unknown class or button type gives an empty set, which the lookups
// treat as unskinned.
ControlKinds ClassifyControl(std::string_view windowClass, std::uint32_t style) noexcept {
    ControlKinds kinds;
    if (SameName(windowClass, "Button")) {
        // The mask drops the general window style bits. A visible child check box with style
        // 0x50010003 leaves 0x3, kAutoCheckBox.
        switch (style & kButtonTypeMask) {
            case kPushButton:
            case kDefPushButton:
                kinds.Add(ControlKind::CommandButton);
                break;
            case kGroupBox:
                kinds.Add(ControlKind::Frame);
                break;
            case kCheckBox:
            case kAutoCheckBox:
            case k3State:
            case kAuto3State:
                kinds.Add(ControlKind::CheckBox);
                break;
            case kRadioButton:
            case kAutoRadioButton:
                kinds.Add(ControlKind::OptionButton);
                break;
            default:
                break;  // owner-drawn and other buttons draw themselves
        }
    } else if (SameName(windowClass, kSkinLabelClass)) {
        kinds.Add(ControlKind::SkinnedLabel);
    } else if (SameName(windowClass, kStatusBarClass)) {
        kinds.Add(ControlKind::StatusBar);
    }
    return kinds;
}

// ---- hover effect ----------------------------------------------------------------------------

std::vector<std::size_t> HoverBold::MouseOver(std::size_t index) {
    std::vector<std::size_t> changed;
    if (index >= bold_.size())
        return changed;
    // Visits every button so that the old bold one is reset in the same pass. With button 2 bold,
    // moving to 0 returns {0, 2}; a further move over 0 returns nothing, so the caller has nothing
    // to repaint.
    for (std::size_t i = 0; i < bold_.size(); ++i) {
        const bool bold = i == index;
        if (bold_[i] != bold) {
            bold_[i] = bold;
            changed.push_back(i);
        }
    }
    return changed;
}

// ---- title band ------------------------------------------------------------------------------

int TitleHeightAt(const SkinElement& element, int dpi) noexcept {
    return ScaleToDpi(element.titleHeight.value_or(28), dpi);
}

int BorderWidthAt(const SkinElement& element, int dpi) noexcept {
    switch (element.border.value_or(BorderStyle::Flat)) {
        case BorderStyle::None:
            return 0;
        case BorderStyle::Flat:
            // The lower bound keeps the line visible if scaling to a small dpi rounds it down to
            // 0.
            return std::max(1, ScaleToDpi(1, dpi));
        case BorderStyle::Raised:
        case BorderStyle::Sunken:
            return std::max(2, ScaleToDpi(2, dpi));
    }
    return 1;
}

namespace {

// Strict comparisons let neighbours touch: spans 0 to 10 and 10 to 20 don't overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < b.bottom() && b.top < a.bottom();
}

}  // namespace

std::string_view GlyphText(Glyph glyph) noexcept {
    switch (glyph) {
        case Glyph::Help:
            return "?";
        case Glyph::Info:
            return "i";
        default:
            return {};
    }
}

void TranslateSkinButtons(std::vector<SkinButton>& buttons, const TextLookup& lookup) {
    if (!lookup)
        return;
    for (SkinButton& button : buttons) {
        const auto row =
            std::find_if(std::begin(kSkinButtonKeys), std::end(kSkinButtonKeys),
                         [&](const SkinButtonKey& k) { return SameName(k.button, button.name); });
        if (row == std::end(kSkinButtonKeys))
            continue;
        const std::string_view glyphText = GlyphText(button.glyph);
        // What the user sees now, used both as the lookup's fallback and to detect an unchanged
        // text. For a "help" button with Glyph::Help it is "?": a pack that returns "?" leaves the
        // glyph, while "Hilfe" becomes the caption.
        const std::string shown =
            button.glyph == Glyph::None ? button.caption : std::string(glyphText);
        if (shown.empty())
            continue;  // a drawn glyph has no text to replace
        std::string text = lookup(row->key, shown);
        if (text.empty() || text == shown)
            continue;
        if (text.size() > kMaxCaptionLength)
            text.resize(kMaxCaptionLength);
        button.caption = std::move(text);
        // Without this the layout would pass on the old glyph along with the new caption.
        button.glyph = Glyph::None;
    }
}

// Works from the outside in: band and client first, then system buttons, icon and skin buttons,
// and last the title in what remains. At the base dpi a 400 by 300 window with border 1, band 28
// and no menu gets a client of 398 by 270 at (1, 29).
ChromeLayout LayoutChrome(const SkinElement& element, int windowWidth, int windowHeight,
                          const ChromeOptions& options) {
    const int dpi = options.dpi > 0 ? options.dpi : kBaseDpi;
    ChromeLayout layout;
    const int border = BorderWidthAt(element, dpi);
    const int bandHeight = TitleHeightAt(element, dpi);
    layout.border = border;
    layout.band = Rect{border, border, std::max(0, windowWidth - 2 * border), bandHeight};
    const int menuHeight = std::max(0, options.menuBarHeight);
    if (menuHeight > 0) {
        layout.menuBar = Rect{border, layout.band.bottom(), layout.band.width, menuHeight};
    }
    const int top = border + bandHeight + menuHeight;
    layout.client = Rect{border, top, std::max(0, windowWidth - 2 * border),
                         std::max(0, windowHeight - border - top)};

    // The window's own buttons, from the right end of the band.
    const int systemWidth = static_cast<int>(std::lround(bandHeight * 1.4));
    int systemLeft = layout.band.right();
    // Moves the left limit even when the button doesn't fit, so no later one is placed either.
    // Close is added first and therefore survives longest in a narrow band. With the band ending
    // at 399 and a width of 39, close starts at 360 and minimize at 321.
    const auto addSystem = [&](ChromePart part, Glyph glyph) {
        systemLeft -= systemWidth;
        if (systemLeft < layout.band.left)
            return;
        ChromeButton b;
        b.part = part;
        b.place = Rect{systemLeft, layout.band.top, systemWidth, bandHeight};
        b.glyph = glyph;
        layout.buttons.push_back(std::move(b));
    };
    if (options.closeBox)
        addSystem(ChromePart::Close, Glyph::Close);
    if (options.minimizeBox)
        addSystem(ChromePart::Minimize, Glyph::Minimize);
    // A button that didn't fit leaves the limit left of the band; the icon and title sums below
    // need it inside.
    systemLeft = std::max(systemLeft, layout.band.left);

    const int iconSize = ScaleToDpi(16, dpi);
    const int margin = ScaleToDpi(8, dpi);
    int titleLeft = layout.band.left + margin;
    // The icon needs a margin on both sides, 16 + 2 * 8 = 32 at the base dpi; otherwise it is
    // dropped and its rectangle stays empty.
    if (options.icon && iconSize + 2 * margin <= systemLeft - layout.band.left) {
        layout.icon =
            Rect{titleLeft, layout.band.top + (bandHeight - iconSize) / 2, iconSize, iconSize};
        titleLeft = layout.icon.right() + ScaleToDpi(6, dpi);
    }
    int titleRight = systemLeft - margin;

    if (options.skinButtons) {
        // Ends where the system buttons begin, so the inside test alone keeps skin buttons off
        // them.
        const Rect usable{layout.band.left, layout.band.top, systemLeft - layout.band.left,
                          bandHeight};
        std::vector<Rect> taken;
        if (layout.icon.width > 0)
            taken.push_back(layout.icon);
        for (const SkinButton& sb : element.buttons) {
            Rect place{0, layout.band.top + ScaleToDpi(sb.y, dpi), ScaleToDpi(sb.width, dpi),
                       ScaleToDpi(sb.height, dpi)};
            // For a right anchor, x counts leftwards from the system buttons: with systemLeft 321,
            // x 4 and width 20 the button spans 297 to 317.
            place.left = sb.anchor == Anchor::Left
                             ? layout.band.left + ScaleToDpi(sb.x, dpi)
                             : systemLeft - ScaleToDpi(sb.x, dpi) - place.width;
            const bool inside = place.left >= usable.left && place.right() <= usable.right() &&
                                place.top >= usable.top && place.bottom() <= usable.bottom();
            const bool free = std::none_of(taken.begin(), taken.end(),
                                           [&](const Rect& r) { return Overlaps(r, place); });
            // A skipped button isn't added to `taken`, so it blocks no later one. Among
            // overlapping buttons the earlier in the element's list wins.
            if (!inside || !free)
                continue;
            taken.push_back(place);
            ChromeButton b;
            b.part = ChromePart::SkinButton;
            b.name = sb.name;
            b.place = place;
            b.caption = sb.caption;
            b.glyph = sb.glyph;
            layout.buttons.push_back(std::move(b));
            // The title keeps clear of the skin buttons at either end.
            if (sb.anchor == Anchor::Left) {
                titleLeft = std::max(titleLeft, place.right() + margin);
            } else {
                titleRight = std::min(titleRight, place.left - margin);
            }
        }
    }
    // Buttons from both ends can push the limits past each other; the width then becomes 0, not
    // negative.
    layout.title =
        Rect{titleLeft, layout.band.top, std::max(0, titleRight - titleLeft), bandHeight};
    return layout;
}

// Buttons are tested before the band because they lie inside it; the other way round every click
// on one would come back as Caption. Whatever no rectangle holds is Border, including points
// outside the window.
ChromeHit HitTestChrome(const ChromeLayout& layout, int x, int y) noexcept {
    if (layout.client.Contains(x, y))
        return {ChromePart::Client, 0};
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        if (layout.buttons[i].place.Contains(x, y))
            return {layout.buttons[i].part, i};
    }
    if (layout.band.Contains(x, y))
        return {ChromePart::Caption, 0};
    if (layout.menuBar.Contains(x, y))
        return {ChromePart::MenuBar, 0};
    return {ChromePart::Border, 0};
}

}  // namespace vorlane::skin
