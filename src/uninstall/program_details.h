// The details dialog `frmInformasi` apart from its window: the eight texts it shows, read again
// from the registry when it opens, and its two link commands.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/shell.h"
#include "uninstall/catalogue.h"

namespace vorlane::uninstall {

inline constexpr std::size_t kDetailRows = 8;
inline constexpr std::array<std::string_view, kDetailRows> kDetailCaptions = {
    "Registry Name :",   "Display Name :", "Uninstall String :", "Publisher :",
    "Display Version :", "Help Link :",    "URL Info About :",   "Contact :",
};
inline constexpr std::size_t kDetailHelpLink = 5;
inline constexpr std::size_t kDetailUrlInfoAbout = 6;

inline constexpr std::string_view kDetailsMessageTitle = "Detail Informasi";
inline constexpr std::string_view kHelpLinkNotFound = "Information for Help Link Not found";
inline constexpr std::string_view kUrlInfoAboutNotFound =
    "Information for Url Info About not found";
inline constexpr std::string_view kOkCaption = "OK";
inline constexpr std::string_view kOpenHelpLinkCaption = "Open Help Link";
inline constexpr std::string_view kOpenUrlInfoCaption = "Open URL Info";

// The text without the blanks before and after it; tabs and other characters stay.
std::string TrimBlanks(std::string_view text);

// The caption of the row below the eight that tells where the program is registered.
inline constexpr std::string_view kLocationCaption = "Location :";

// The dialog's eight texts in row order: the registry name, then the seven values read again
// from the program's key in its own location, the last five without surrounding blanks, "?" for
// each that has no characters.
std::array<std::string, kDetailRows> GetInformasi(Catalogue& catalogue, const ProgramRef& program);

class ProgramDetailsView {
public:
    virtual ~ProgramDetailsView() = default;
    virtual platform::WindowRef Window() noexcept = 0;
    virtual void SetTexts(const std::array<std::string, kDetailRows>& texts) = 0;
    // Where the program is registered, such as "HKLM (32-bit)" or "HKCU".
    virtual void SetLocation(std::string_view label) = 0;
    // An information message with this title, owned by the dialog.
    virtual void ShowInformation(std::string_view text, std::string_view title) = 0;
    virtual void Close() = 0;
};

class ProgramDetailsController {
public:
    ProgramDetailsController(ProgramDetailsView& view, Catalogue& catalogue, platform::Shell& shell,
                             ProgramRef program);

    // After the skin steps of the load (the missing-file check is the window's).
    void OnLoad();
    void OnOk() { view_.Close(); }
    // Open the Help Link or the URL Info About with the shell's default verb, or tell the user
    // that the program gave none.
    void OpenHelpLink() { OpenLink(kDetailHelpLink, messages_.helpLinkNotFound); }
    void OpenUrlInfoAbout() { OpenLink(kDetailUrlInfoAbout, messages_.urlInfoAboutNotFound); }

    // The messages' texts in the user's language; the design texts until this is called.
    struct Messages {
        std::string title{kDetailsMessageTitle};
        std::string helpLinkNotFound{kHelpLinkNotFound};
        std::string urlInfoAboutNotFound{kUrlInfoAboutNotFound};
    };
    void SetMessages(Messages messages) { messages_ = std::move(messages); }

    const std::array<std::string, kDetailRows>& texts() const noexcept { return texts_; }

private:
    void OpenLink(std::size_t row, std::string_view notFound);

    ProgramDetailsView& view_;
    Catalogue& catalogue_;
    platform::Shell& shell_;
    ProgramRef program_;
    std::array<std::string, kDetailRows> texts_;
    Messages messages_;
};

}  // namespace vorlane::uninstall
