/*
 * Turns one program's registry values into the eight texts of a details dialog and answers its
 * link commands. OnLoad collects the texts through GetInformasi, keeps them and hands them to the
 * view. OpenLink takes its link from that kept array and does not read the registry again, so
 * OnLoad has to run first: before it every row is empty and counts as not found.
 */
#include "uninstall/program_details.h"

#include <utility>

namespace vorlane::uninstall {

namespace {

std::string OrMissing(std::string text) {
    return text.empty() ? std::string(kMissingText) : std::move(text);
}

}  // namespace

std::string TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::array<std::string, kDetailRows> GetInformasi(Catalogue& catalogue, const ProgramRef& program) {
    std::array<std::string, kDetailRows> texts;
    texts[0] = OrMissing(program.name);
    // Row 0 holds the registry name, so value i goes to row i + 1: the Help Link in row 5 comes
    // from kValueNames[4].
    for (std::size_t i = 0; i < kValueNames.size(); ++i) {
        std::string value = catalogue.ProgramValue(program, kValueNames[i]);
        // DisplayName and UninstallString keep their blanks.
        if (i >= 2)
            value = TrimBlanks(value);
        texts[i + 1] = OrMissing(std::move(value));
    }
    return texts;
}

ProgramDetailsController::ProgramDetailsController(ProgramDetailsView& view, Catalogue& catalogue,
                                                   platform::Shell& shell, ProgramRef program)
    : view_(view), catalogue_(catalogue), shell_(shell), program_(std::move(program)) {}

void ProgramDetailsController::OnLoad() {
    texts_ = GetInformasi(catalogue_, program_);
    view_.SetTexts(texts_);
    view_.SetLocation(platform::LocationLabel(program_.location));
}

void ProgramDetailsController::OpenLink(std::size_t row, std::string_view notFound) {
    const std::string& link = texts_[row];
    // The "?" is display text and must not reach the shell as a link; a registry value that is
    // itself "?" is treated the same way.
    if (link.empty() || link == kMissingText) {
        view_.ShowInformation(notFound, messages_.title);
        return;
    }
    // The result is not looked at: the shell shows its own message for what it cannot open.
    shell_.Execute(view_.Window(), "", link, "", "c:\\", platform::kShowNormal);
}

}  // namespace vorlane::uninstall
