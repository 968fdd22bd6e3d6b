// The skin on real windows: window elements replace a window's caption and border with the
// skin's title band (with its skin buttons) and paint its background; control elements make
// push buttons, frames, check boxes, status bars and our own skinned labels look skinned.
//
// A window file skins itself at its load in one call:
//
//     if (!skin::SkinWindowAtLoad(hwnd, skin_, skin::SkinnedWindow::Details, files, folder)) {
//         EndDialog(hwnd, 0);  // "Can't load skin file" was shown; nothing else of the load runs
//         return;
//     }
//
// and a window that answers skin buttons sets its skin object's element handler before that:
//
//     skin_.SetElementHandler([this](const std::string& name) { OnSkinElement(name); });
//
// SkinForm skins the controls through the skin object of the uninstall list window, which a
// provider hands out (SetSkinFormProvider). Until the list window plugs its own in, a default
// provider loads one process-wide skin object from the program folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "skin/skin.h"

namespace vorlane::skin {

// ---- skinned labels ------------------------------------------------------------------------

// A label of our own ("VorlaneSkinLabel") with its own window handle: a text on a background
// that looks transparent (the parent's WM_CTLCOLORSTATIC brush), the parent's text colour and
// the font set with WM_SETFONT (the default GUI font before any) until the skin's "Label"
// element is applied; then the skin's colours and font, which later WM_SETFONTs do not replace.
// The label always draws with the font WM_GETFONT returns. A label at least two lines high wraps
// words; a lower one keeps its text on one line. "&" is shown as it is. A skinned label without
// text shows a small marker in the element's accent colour.
inline constexpr DWORD kLabelLeft = 0x0;
inline constexpr DWORD kLabelCenter = 0x1;
inline constexpr DWORD kLabelRight = 0x2;
inline constexpr DWORD kLabelVCenter = 0x4;  // a single line, centred from top to bottom

// Registers the label class for this module; true when it is (or already was) registered.
bool RegisterSkinLabelClass() noexcept;
// Creates a visible skinned label; nullptr on failure.
HWND CreateSkinLabel(HWND parent, int id, std::string_view text, const RECT& place,
                     DWORD align = kLabelLeft) noexcept;

// ---- applying elements ---------------------------------------------------------------------

// Applies the element of that name to a window handle. A top-level window takes the window
// chrome: its caption and border become the skin's title band and border (the client area
// keeps its size and the window its centre), its background the element's. A control takes
// the look of its kind (see ClassifyControl) and the element's font, which it keeps whatever
// WM_SETFONT later sets; a control of no skinned kind, an element the skin does not have, or a
// skin that did not load leave the window as it is.
//
// On WM_DPICHANGED the chrome takes the new DPI (band, border, skin buttons, its fonts) and so
// do the window's skinned controls (their fonts); the message then goes on to the window's own
// procedure, which moves the window to the suggested rectangle and its controls to their places.
void ApplyElement(const Skin& skin, std::string_view element, HWND window) noexcept;

// The name of the element last applied to this window handle; empty when none was.
std::string AppliedElement(HWND window);

// The texts of the skin buttons come through this lookup (TranslateSkinButtons) when a window
// element is applied and again each time the window is shown, so a window that stays loaded while
// hidden follows a language chosen meanwhile. Until one is set, the skin file's texts show.
void SetSkinTextLookup(TextLookup lookup) noexcept;

// ---- SkinForm ------------------------------------------------------------------------------

// Hands out the skin object that SkinForm applies through: the uninstall list window's own,
// creating that window hidden (its load scanning the catalogue) when it does not exist yet.
// It is called again while that load runs (the list window skins itself too), and must then
// return the list window's skin object as it stands. nullptr skins nothing.
//
// The list window plugs its provider in once, at program start:
//
//     skin::SetSkinFormProvider([]() -> const skin::Skin* {
//         return &UninstallListWindow::EnsureLoaded().skin();  // created hidden on first use
//     });
using SkinFormProvider = std::function<const Skin*()>;

// An empty provider puts the default back.
void SetSkinFormProvider(SkinFormProvider provider) noexcept;
// The skin object SkinForm would apply through now (asking the provider).
const Skin* SkinFormSkin() noexcept;
// The default: one process-wide skin object, loaded from the program folder on first use.
const Skin* DefaultSkinFormSkin() noexcept;

// For every control of the window, in control order (creation order, a container's controls
// after the container): the control element of its kind, applied through SkinFormSkin().
void SkinForm(HWND window) noexcept;

// ---- a window's load -----------------------------------------------------------------------

// The skinning steps of a window's load: for the details dialog and the about box, stop with
// "Can't load skin file" (OK only, no icon, title "Vorlane") when the program folder has no
// skin file, returning false: the caller then closes the window and runs nothing more of its
// load. Otherwise load the skin file into `skin`, apply the window's element through it,
// SkinForm the window, and return true.
bool SkinWindowAtLoad(HWND window, Skin& skin, SkinnedWindow which, platform::Files& files,
                      std::string_view programFolder) noexcept;

void ShowCantLoadSkinMessage(HWND owner) noexcept;

// ---- the hover effect of dialog buttons ----------------------------------------------------

// From now on the mouse over one of these buttons makes its caption bold and the others'
// normal (HoverBold). The link ends with the buttons.
void AttachHoverBold(const std::vector<HWND>& buttons) noexcept;
// Bold or normal caption for a push button, skinned or not.
void SetButtonBold(HWND button, bool bold) noexcept;
bool IsButtonBold(HWND button) noexcept;

// ---- for tests and drivers -----------------------------------------------------------------

// The chrome of a window that wears a window element, in window coordinates; an empty layout
// (no buttons, zero band) for any other window.
ChromeLayout CurrentChrome(HWND window);

}  // namespace vorlane::skin
