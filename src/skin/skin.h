// The skin object and what the program decides about skinning, apart from any window: which
// element each window and each kind of control receives, which windows refuse to open without
// the skin file, the bold caption that follows the mouse over a dialog's buttons, and where the
// title band puts its buttons. The Win32 side (skin/skin_window.h) paints what this decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text_codec.h"
#include "platform/geometry.h"
#include "skin/skin_file.h"

namespace vorlane::skin {

// Raised by a skin object when a skin button of a window element applied through it is clicked;
// it passes the button's name as the skin file spells it.
using ElementHandler = std::function<void(const std::string& element)>;

// Where an applied window keeps reaching its skin object's element event. It lives as long as
// the skin object, so a window that outlives the object it was skinned through raises nothing.
class ElementEvents {
public:
    bool listening() const noexcept { return static_cast<bool>(handler_); }
    // Runs the handler, if any. A handler that throws is stopped here: the event comes from a
    // window procedure, which no exception may cross.
    void Raise(const std::string& element) const noexcept;

private:
    friend class Skin;
    ElementHandler handler_;
};

// One window's skin object: the file loaded once at the window's load, and its element event.
class Skin {
public:
    Skin();

    // Loads the skin file. A missing, unreadable or damaged file leaves no elements (every
    // apply then keeps the plain look) and error() says why. `codec` decodes the file's ANSI
    // code page (a file with the UTF-8 byte-order mark is UTF-8 already).
    void Load(platform::Files& files, platform::TextCodec& codec, std::string_view path);
    // The same from a read already made: `readStatus` kOk when `bytes` holds the file.
    void Load(platform::Status readStatus, std::string_view bytes, platform::TextCodec& codec);

    // The element of that name, or nullptr (no such element, or nothing loaded).
    const SkinElement* Find(std::string_view element) const noexcept {
        return definition_.Find(element);
    }
    const SkinDefinition& definition() const noexcept { return definition_; }
    const std::string& path() const noexcept { return path_; }
    const std::string& error() const noexcept { return error_; }
    const std::vector<std::string>& warnings() const noexcept { return warnings_; }

    void SetElementHandler(ElementHandler handler) { events_->handler_ = std::move(handler); }
    void RaiseElementEvent(const std::string& element) const noexcept { events_->Raise(element); }
    std::weak_ptr<const ElementEvents> events() const noexcept { return events_; }

private:
    SkinDefinition definition_;
    std::string path_;
    std::string error_;
    std::vector<std::string> warnings_;
    std::shared_ptr<ElementEvents> events_;
};

// ---- which element goes where --------------------------------------------------------------

// The windows that wear the skin (the main menu does not).
enum class SkinnedWindow {
    UninstallList,   // "Form"
    Confirmation,    // "win"
    Details,         // "win", checks for the file
    About,           // "about", checks for the file
    Cleaner,         // "Form" (both cleaner windows)
    StartupManager,  // "start"
};

std::string_view WindowElementFor(SkinnedWindow window) noexcept;
// True for the two windows that refuse to open when the skin file is missing.
bool ChecksSkinFile(SkinnedWindow window) noexcept;
// The program folder followed by "\unin.skn".
std::string SkinFilePath(std::string_view programFolder);
// The first step of a window's load: true when this window must show "Can't load skin file"
// and close, because it checks for the file and there is none.
bool StopsForMissingSkin(SkinnedWindow window, platform::Files& files,
                         std::string_view programFolder) noexcept;

inline constexpr std::string_view kCantLoadSkinMessage = "Can't load skin file";

enum class ControlKind { CommandButton, SkinnedLabel, Frame, CheckBox, StatusBar, OptionButton };

// The kinds one control fits.
class ControlKinds {
public:
    ControlKinds() = default;
    ControlKinds(std::initializer_list<ControlKind> kinds) {
        for (ControlKind k : kinds)
            Add(k);
    }
    void Add(ControlKind kind) noexcept { bits_ |= Bit(kind); }
    bool Has(ControlKind kind) const noexcept { return (bits_ & Bit(kind)) != 0; }
    bool empty() const noexcept { return bits_ == 0; }

private:
    static unsigned Bit(ControlKind kind) noexcept { return 1u << static_cast<unsigned>(kind); }
    unsigned bits_ = 0;
};

// The kind a control is skinned as: the kinds are tried in the order command button, skinned
// label, frame, check box, status bar, and the first that the control fits wins. nullopt for
// every other control (option buttons included): it stays unskinned.
std::optional<ControlKind> SkinnedKind(ControlKinds fits) noexcept;
// The control element of that kind ("Button", "Label", "Frame", "CheckBox", "Statusbar"), or
// empty when the control stays unskinned.
std::string_view ControlElementFor(ControlKinds fits) noexcept;

inline constexpr char kSkinLabelClassName[] = "VorlaneSkinLabel";
inline constexpr std::string_view kSkinLabelClass = kSkinLabelClassName;
inline constexpr std::string_view kStatusBarClass = "msctls_statusbar32";

// The kinds a child window fits, from its window class and style: BUTTON push buttons are
// command buttons, group boxes frames, two- and three-state check boxes check boxes, radio
// buttons option buttons; our label class is a skinned label; the common status bar a status
// bar. Class names are compared without regard to case, as Windows does.
ControlKinds ClassifyControl(std::string_view windowClass, std::uint32_t style) noexcept;

// ---- the hover effect of dialog buttons ------------------------------------------------------

// The mouse over one of a dialog's buttons makes its caption bold and the others normal.
// Nothing turns a caption back when the mouse leaves for the dialog's background.
class HoverBold {
public:
    explicit HoverBold(std::size_t buttons) : bold_(buttons, false) {}

    // The mouse moved over button `index`. Returns the buttons whose caption changed, in
    // order; an index out of range changes nothing.
    std::vector<std::size_t> MouseOver(std::size_t index);
    bool IsBold(std::size_t index) const noexcept { return index < bold_.size() && bold_[index]; }
    std::size_t size() const noexcept { return bold_.size(); }

private:
    std::vector<bool> bold_;
};

// ---- the skin buttons in the user's language --------------------------------------------------

// The text of `key` in the current language pack; `fallback` when the pack does not hold it.
using TextLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;

// The skin buttons that the windows answer have pack keys of their own (docs/language-packs.md).
struct SkinButtonKey {
    std::string_view button;  // the skin button's name, letter case ignored
    std::string_view key;
};
inline constexpr SkinButtonKey kSkinButtonKeys[] = {{"about", "672"}, {"help", "673"}};

// What a glyph button shows as text: "?" for help, "i" for info; empty for the drawn glyphs.
std::string_view GlyphText(Glyph glyph) noexcept;

// The skin buttons in the pack's language. A button with a key takes the pack's text, with what
// it shows now (its caption, or its glyph's text) as the default. A text equal to the glyph's
// own keeps the glyph; any other replaces it by that caption. An empty text keeps what the
// button shows (a blank button looks broken), and a text longer than a skin file allows is cut.
void TranslateSkinButtons(std::vector<SkinButton>& buttons, const TextLookup& lookup);

// ---- the title band --------------------------------------------------------------------------

using platform::kBaseDpi;
using platform::Rect;
using platform::ScaleToDpi;

// The title band's height and the border's width at `dpi`, for a window element.
int TitleHeightAt(const SkinElement& element, int dpi) noexcept;
int BorderWidthAt(const SkinElement& element, int dpi) noexcept;

enum class ChromePart { Client, Border, Caption, MenuBar, Close, Minimize, SkinButton };

struct ChromeButton {
    ChromePart part = ChromePart::SkinButton;
    std::string name;  // the skin button's name; empty for close and minimize
    Rect place;        // window coordinates
    std::string caption;
    Glyph glyph = Glyph::None;
};

// Where everything of a window element's chrome lies, in window coordinates (0, 0 is the
// window's top-left corner) for a window of that outer size.
struct ChromeLayout {
    int border = 0;
    Rect band;
    Rect client;
    Rect icon;
    Rect title;    // where the window's title text goes
    Rect menuBar;  // below the band, when the window has a menu
    std::vector<ChromeButton> buttons;
};

struct ChromeOptions {
    int dpi = kBaseDpi;
    bool closeBox = true;
    bool minimizeBox = false;
    bool icon = true;  // the window has a small icon to show left of its title
    // A window with a menu bar gets a strip this high below the band (0: no menu bar).
    int menuBarHeight = 0;
    // Skin buttons are laid out only while someone listens to the element event: a button that
    // nobody answers would look like a fault.
    bool skinButtons = true;
};

// Close and minimize sit at the band's right end, as wide as 1.4 band heights. Skin buttons
// follow their places; one that would reach outside the band, over another button or over the
// window's own buttons is left out.
ChromeLayout LayoutChrome(const SkinElement& element, int windowWidth, int windowHeight,
                          const ChromeOptions& options);

struct ChromeHit {
    ChromePart part = ChromePart::Client;
    std::size_t button = 0;  // index into ChromeLayout::buttons for a button part
};

ChromeHit HitTestChrome(const ChromeLayout& layout, int x, int y) noexcept;

}  // namespace vorlane::skin
