// The about box `frmAbout` on screen. The main menu opens it modally, the uninstall list
// window's skin button modeless; the startup manager's caption pass writes into it, open or
// hidden. It lives from its first use until "&Ok" or the close box unloads it; the next use
// loads it anew, with the design texts.
#pragma once

#include "ui/services.h"
#include "platform/shell.h"

namespace vorlane::about {

class AboutBoxController;

inline constexpr wchar_t kAboutWindowClass[] = L"VorlaneAbout";

// Control ids, for the view and for drivers that work the box from outside.
enum AboutControlId : int {
    kIdAboutIcon = 400,
    kIdAboutTitle = 401,
    kIdAboutVersion = 402,
    kIdAboutDescription = 403,
    kIdAboutContact = 404,
    kIdAboutDisclaimer = 405,
    kIdAboutOk = 406,
    kIdAboutSysInfo = 407,
};

// "ID_FS_about": shows the box modally, owned by `owner`, and returns once it has closed. The
// owner is disabled meanwhile and receives no mouse or keyboard input, posted input included.
void ShowAboutBoxModal(const ui::Services& services, platform::WindowRef owner);

// The uninstall list window's "about" skin button: shows the box modeless and without an
// owner, or brings it to the front when it is already open.
void ShowAboutBoxModeless(const ui::Services& services);

// For the caption pass: the box to write into, created hidden and loaded when it is not loaded
// (it stays hidden until one of the two openings shows it). nullptr when it cannot be loaded:
// without the skin file the load shows "Can't load skin file" and the box does not exist.
AboutBoxController* AboutBoxForWriting(const ui::Services& services);

// From now on, each caption announcement of `services.language` (the startup manager's pass)
// loads the box hidden when it is not loaded and writes the pass's texts into it. The program
// calls it once, before any window opens.
void FollowCaptionPass(const ui::Services& services);

// The box's handle, 0 while it is not loaded.
platform::WindowRef AboutBoxWindow();

}  // namespace vorlane::about
