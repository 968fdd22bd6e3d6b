// The about box `frmAbout` apart from its window: its texts (the design texts, six of which the
// startup manager's caption pass replaces with language texts), its two commands, and the
// search for the Windows System Information program through the registry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "language/language.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace vorlane::about {

// The texts of the box, in the order of its controls.
enum class AboutText : std::size_t {
    Caption,        // the window title
    Title,          // lblTitle
    Version,        // lblVersion
    Description,    // SkinLabel1
    Contact,        // SkinLabel2
    Disclaimer,     // lblDisclaimer
    OkButton,       // cmdOk
    SysInfoButton,  // cmdSysInfo
};
inline constexpr std::size_t kAboutTextCount = 8;

namespace design {

inline constexpr std::string_view kCaption = "About ";
inline constexpr std::string_view kTitle = "Vorlane";
inline constexpr std::string_view kVersion = "Version 1.0.0.0";
inline constexpr std::string_view kDescription =
    "Use Vorlane to uninstall program and Uninstall start up program and clean temporay file "
    "and clean traces";
inline constexpr std::string_view kContact =
    "Contact Info.\r\nhttp://www.quorvath.example\r\nsupport@quorvath.example";
inline constexpr std::string_view kDisclaimer =
    "Warning: this program is protected by copyright law. Copying or distributing it, in whole "
    "or in part, without the permission of its maker is not allowed.";
inline constexpr std::string_view kOkButton = "&Ok";
inline constexpr std::string_view kSysInfoButton = "&System Info...";

// The title of the box's message.
inline constexpr std::string_view kMessageTitle = "Vorlane";
// The system-information message when neither the caption pass, the current pack nor the
// English pack gives one.
inline constexpr std::string_view kSystemInfoMissing =
    "System Information is not available on this computer.";

// Where Windows records System Information: first the command line itself, then the folder
// that holds the program.
inline constexpr std::string_view kSysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr std::string_view kSysInfoValue = "PATH";
inline constexpr std::string_view kSysInfoLocationKey =
    "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr std::string_view kSysInfoLocationValue = "MSINFO";
inline constexpr std::string_view kSysInfoProgram = "\\MSINFO32.EXE";

// What a value read by GetKeyValue may hold at most, in bytes.
inline constexpr std::uint32_t kValueBuffer = 1024;

}  // namespace design

using AboutTexts = std::array<std::string, kAboutTextCount>;

// The design texts, in the order of AboutText.
AboutTexts DesignAboutTexts();

// Reads the value `subKeyRef` of the key `keyName` below `keyRoot` into `keyVal`. The key is
// opened for read, write and create-link (0x2003F: a key that refuses that counts as missing)
// and the value read into 1024 bytes; one closing NUL is not part of the text. A string value
// (REG_SZ) becomes the text; a REG_DWORD becomes its number in decimal; a value of any other
// type, REG_EXPAND_SZ included, leaves `keyVal` as it was, with the result true. A missing key
// or value, a value longer than 1024 bytes or one without any bytes gives the empty text and
// false. The key is closed in every case.
bool GetKeyValue(platform::Registry& registry, platform::RegHandle keyRoot,
                 std::string_view keyName, std::string_view subKeyRef, std::string& keyVal);

// Starts System Information in a normal window: the "PATH" value of the MSINFO key run as it
// stands as a command line; else, without that value, the MSINFO32.EXE in the folder that the
// Shared Tools Location key names, if it is there. True when a program was started; false when
// neither is found or the start fails (then the caller shows the message).
bool StartSysInfo(platform::Registry& registry, platform::Shell& shell, platform::Files& files);

// The message shown when System Information cannot be started: the text that the caption pass
// put into MessageTexts; before it has run (or when the pack had no such text) key 410 of the
// current pack, which is LanguageFile, else the stored pack name, else "English.ini"; then key
// 410 of English.ini; then kSystemInfoMissing. Never empty.
std::string SystemInfoMessage(language::Language& language, platform::Ini& ini);

class AboutBoxView {
public:
    virtual ~AboutBoxView() = default;
    // The window title or a control's text changed.
    virtual void ShowText(AboutText which, const std::string& text) = 0;
    // A message with an OK button, no icon and the program's title, owned by the box.
    virtual void ShowMessage(const std::string& text) = 0;
    // Unloads the box.
    virtual void Close() = 0;
};

struct AboutBoxPorts {
    platform::Registry& registry;
    platform::Shell& shell;
    platform::Files& files;
    platform::Ini& ini;
};

class AboutBoxController {
public:
    // `language` is the program-wide language state, whose MessageTexts the caption pass fills.
    AboutBoxController(AboutBoxView& view, AboutBoxPorts ports, language::Language& language);

    const std::string& Text(AboutText which) const noexcept {
        return texts_[static_cast<std::size_t>(which)];
    }
    const AboutTexts& texts() const noexcept { return texts_; }

    // Writing into the box, open or hidden: the caption pass's keys 301 to 307.
    void SetText(AboutText which, std::string_view text);
    // Keys 301, 302, 303, 305, 306 and 307 of the current pack into the title, lblTitle,
    // lblVersion, lblDisclaimer, cmdOk and cmdSysInfo, in this order (empty when missing).
    void ApplyLanguageCaptions();
    // The same six texts as the box loads, when a pack is in effect, so that it speaks the
    // user's language from its first showing on and after each Ok, not only once the startup
    // manager's pass has written into it. A text the pack lacks keeps the design text here.
    void ShowPackTexts();

    // "&Ok", Enter, Esc.
    void OnOk() { view_.Close(); }
    // "&System Info...".
    void OnSysInfo();

private:
    AboutBoxView& view_;
    AboutBoxPorts ports_;
    language::Language& language_;
    AboutTexts texts_;
};

// The language's caption announcement for the box: the pass's six texts of the current pack
// into `box` (ApplyLanguageCaptions). Without a box (it could not be loaded) the pack is read
// all the same, as the pass reads it whether or not the box takes the texts.
void ApplyPackCaptions(language::Language& language, AboutBoxController* box);

}  // namespace vorlane::about
