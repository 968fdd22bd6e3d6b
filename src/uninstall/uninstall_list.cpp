#include "uninstall/uninstall_list.h"

#include <algorithm>
#include <utility>

#include "platform/reg_key.h"

namespace vorlane::uninstall {

namespace {

char LowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

const std::string& SortText(const UninstallRow& row, int column) {
    return column <= 0 ? row.text : row.subItems[static_cast<std::size_t>(column - 1)];
}

// Counts a dialog open for as long as its handler runs, however it leaves.
class DialogScope {
public:
    explicit DialogScope(int& count) noexcept : count_(++count) {}
    ~DialogScope() { --count_; }
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;

private:
    int& count_;
};

}  // namespace

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return 0;
}

UninstallListController::UninstallListController(UninstallListView& view, const ListPorts& ports,
                                                 std::string programFolder, TextCompare compare)
    : view_(view),
      ports_(ports),
      programFolder_(std::move(programFolder)),
      compare_(compare ? std::move(compare) : TextCompare(CompareIgnoringAsciiCase)),
      catalogue_(ports.registry, rows_) {}

void UninstallListController::OnLoad() {
    view_.RepaintList();
    ShowUninstallList();
    OnTimer();
}

std::string UninstallListController::ClockText() {
    const platform::LocalTime now = ports_.clock.Now();
    return ports_.clock.ShortDate(now) + " " + ports_.clock.LongTime(now);
}

std::vector<std::string> UninstallListController::ClockTextSamples() {
    const platform::LocalTime now = ports_.clock.Now();
    std::vector<std::string> samples;
    for (std::uint16_t month = 1; month <= 12; ++month) {
        for (std::uint16_t hour = 0; hour < 24; ++hour) {
            platform::LocalTime t = now;
            t.month = month;
            t.day = 28;
            t.hour = hour;
            t.minute = 58;
            t.second = 58;
            samples.push_back(ports_.clock.ShortDate(t) + " " + ports_.clock.LongTime(t));
        }
    }
    return samples;
}

void UninstallListController::OnTimer() {
    view_.SetClockText(ClockText());
}

void UninstallListController::ShowUninstallList() {
    catalogue_.ShowUninstallList();
    ShowSorted();
    view_.SetStatusText(catalogue_.StatusText());
}

void UninstallListController::ShowSorted() {
    shown_.clear();
    shown_.reserve(rows_.rows.size());
    for (const UninstallRow& row : rows_.rows)
        shown_.push_back(&row);
    if (sortColumn_ >= 0) {
        const int column = sortColumn_;
        const bool ascending = ascending_;
        // Stable, so that equal texts keep the registry's order either way round.
        std::stable_sort(shown_.begin(), shown_.end(),
                         [&](const UninstallRow* a, const UninstallRow* b) {
                             const int c = compare_(SortText(*a, column), SortText(*b, column));
                             return ascending ? c < 0 : c > 0;
                         });
    }
    int selected = -1;
    if (selectedKey_) {
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            if (shown_[i]->Ref() == *selectedKey_) {
                selected = static_cast<int>(i);
                break;
            }
        }
    }
    // As the list control of old did, a filled list always has a row selected: the commands
    // then act on the first row until the user picks another.
    if (selected < 0 && !shown_.empty())
        selected = 0;
    if (selected < 0) {
        selectedKey_.reset();
    } else {
        selectedKey_ = shown_[static_cast<std::size_t>(selected)]->Ref();
    }
    view_.ShowRows(shown_, selected);
    view_.SetSortMark(sortColumn_, ascending_);
}

void UninstallListController::OnSelect(int shownIndex) {
    if (shownIndex < 0 || static_cast<std::size_t>(shownIndex) >= shown_.size()) {
        selectedKey_.reset();
        return;
    }
    selectedKey_ = shown_[static_cast<std::size_t>(shownIndex)]->Ref();
}

std::optional<ProgramRef> UninstallListController::SelectedKey() const {
    return selectedKey_;
}

void UninstallListController::OnColumnClick(int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= UninstallEntry::kColumnCount)
        return;
    if (column == sortColumn_) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    ShowSorted();
}

void UninstallListController::OnDetailsCommand() {
    if (const auto key = SelectedKey()) {
        const DialogScope open(dialogs_);
        view_.ShowDetails(*key);
    }
}

void UninstallListController::OnSkinElement(const std::string& element) {
    if (element == "about") {
        view_.ShowAboutBox();
    } else if (element == "help") {
        ports_.shell.Execute(view_.Window(), "open", programFolder_ + std::string(kHelpFileName),
                             "", "c:\\", platform::kShowNormal);
    }
}

bool UninstallListController::OnClose() {
    catalogue_.ClearUninstallKeyPath();
    view_.ShowMainMenu();
    if (!waiting_ && dialogs_ == 0)
        return true;
    closePending_ = true;
    if (dialogs_ > 0)
        view_.CloseDialogs();
    return false;
}

void UninstallListController::Reopen() {
    if (!closePending_)
        return;
    // Shown again before the wait let it unload: it comes back as a fresh load would.
    closePending_ = false;
    OnLoad();
}

void UninstallListController::Show_FormUninstall() {
    const auto key = SelectedKey();
    // One uninstaller at a time: the list is usable again once "Cancel" closed the dialog,
    // but a second run inside the first one's wait would hold that wait until it ends.
    if (!key || waiting_)
        return;
    const std::string displayName = catalogue_.ProgramValue(*key, "DisplayName");
    const DialogScope open(dialogs_);
    view_.ShowConfirmation(displayName, *key);
}

void UninstallListController::OnConfirmationClosed() {
    if (!closePending_)
        ShowUninstallList();
}

bool UninstallListController::KeyGone(const ProgramRef& program) {
    // The key in the program's own location: a program of the same name in another view or
    // below the other root is another program.
    platform::RegKey uninstallKey;
    if (OpenInLocation(ports_.registry, program.location, kUninstallKeyPath, uninstallKey) ==
        platform::kErrorFileNotFound) {
        return true;
    }
    if (!uninstallKey)
        return false;
    platform::RegKey key;
    // Only "not found" counts: a key that cannot be read for another reason is still there.
    return platform::RegKey::OpenEx(ports_.registry, uninstallKey.Get(), program.name,
                                    platform::kKeyQueryValue,
                                    key) == platform::kErrorFileNotFound;
}

RunReport UninstallListController::Get_Uninstall(const ProgramRef& program) {
    if (waiting_)
        return {};
    const std::string commandLine = catalogue_.ProgramValue(program, "UninstallString");
    waiting_ = true;
    const RunReport report = RunUninstaller(
        ports_.processes, commandLine, [this] { return view_.PumpMessages(); },
        [this, &program] { return KeyGone(program); });
    waiting_ = false;
    const bool ran = report.outcome != RunOutcome::NotStarted && report.outcome != RunOutcome::Quit;
    if (ran && !closePending_)
        ShowUninstallList();
    return report;
}

}  // namespace vorlane::uninstall
