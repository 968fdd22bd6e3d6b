// The uninstall list window `FrmMain` apart from any window: what its load, its clock, its
// selection, its column headers, its buttons, its skin buttons and its close do, and the run of
// an uninstaller (Show_FormUninstall, Get_Uninstall). The confirmation dialog's own handlers are
// in confirm_uninstall.h. The Win32 views (uninstall_list_window.h) only show what these decide
// and pass on what the user does.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "uninstall/catalogue.h"
#include "uninstall/uninstaller_run.h"

namespace vorlane::uninstall {

inline constexpr std::string_view kListWindowTitle = "Vorlane";
inline constexpr std::string_view kListTooltip =
    "Select program on the list and then double click list view for run Uninstall program";
inline constexpr std::string_view kUninstallCaption = "Uninstall";
inline constexpr std::string_view kDetailsCaption = "Info Details";
inline constexpr std::string_view kFoundCaption = "Found :";
inline constexpr std::string_view kHelpFileName = "\\Help.chm";

// Orders two texts for sorting: negative, zero or positive. The window passes the platform's
// comparison in the user's locale; the default orders ASCII letters without regard to case.
using TextCompare = std::function<int(std::string_view, std::string_view)>;
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept;

// What the list window shows, as the controller tells it.
class UninstallListView {
public:
    virtual ~UninstallListView() = default;
    virtual platform::WindowRef Window() noexcept = 0;
    // Replaces the rows with these, in this order, and selects row `selected` (-1: none).
    virtual void ShowRows(const std::vector<const UninstallRow*>& rows, int selected) = 0;
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void SetClockText(std::string_view text) = 0;
    virtual void RepaintList() = 0;
    // The header's arrow: column -1 for none.
    virtual void SetSortMark(int column, bool ascending) = 0;
    // The confirmation dialog, modal and owned by the list window; returns once it has closed.
    virtual void ShowConfirmation(const std::string& displayName, const ProgramRef& program) = 0;
    // The details dialog, modal and owned by the list window.
    virtual void ShowDetails(const ProgramRef& program) = 0;
    // Closes the open dialogs as their close boxes would. Their loops end once the handler
    // that asked returns.
    virtual void CloseDialogs() = 0;
    // The about box, modeless and without an owner.
    virtual void ShowAboutBox() = 0;
    // Makes the main menu visible again.
    virtual void ShowMainMenu() = 0;
    // Handles the window messages that are waiting; false when the program is asked to end.
    virtual bool PumpMessages() = 0;
};

struct ListPorts {
    platform::Registry& registry;
    platform::Processes& processes;
    platform::Shell& shell;
    platform::Clock& clock;
};

class UninstallListController {
public:
    UninstallListController(UninstallListView& view, const ListPorts& ports,
                            std::string programFolder, TextCompare compare = {});

    // The load's steps after the skin: repaint the list, scan, show the date and time. Each
    // step runs whatever an earlier one did.
    void OnLoad();
    void OnTimer();
    // The user selected the row at this place in the shown order (-1: none).
    void OnSelect(int shownIndex);
    // A click on a column header sorts by it; a second click on the same one reverses.
    void OnColumnClick(int column);
    // Double-click, Enter and the "Uninstall" button.
    void OnUninstallCommand() { Show_FormUninstall(); }
    void OnDetailsCommand();
    // The skin object's element event: the name as the skin file spells it.
    void OnSkinElement(const std::string& element);
    // The window asks to close. True: unload it now. False: one of this window's handlers is
    // still running a dialog or waiting for an uninstaller, and the window object must outlive
    // it: the dialogs are closed, the window only hides, and it unloads once that handler has
    // returned (closePending()), unless it is shown again first (Reopen()).
    bool OnClose();
    void Reopen();
    bool closePending() const noexcept { return closePending_; }

    // Rebuilds the list from the registry and shows it, keeping the sort and the selection
    // where the selected program is still there (else the first row is selected).
    void ShowUninstallList();
    // Opens the confirmation for the selected row; nothing when none is selected, or while an
    // uninstaller started here is still being waited for.
    void Show_FormUninstall();
    // Runs the uninstaller of this entry and waits for it, watching the entry's own key in its
    // own location; rebuilds the list when it ran.
    RunReport Get_Uninstall(const ProgramRef& program);
    // The confirmation has closed, for any reason: the list is rebuilt, unless the window is
    // closing.
    void OnConfirmationClosed();

    std::optional<ProgramRef> SelectedKey() const;
    std::string ClockText();
    // The clock's texts at moments chosen to give its widest ones (every month, every hour, two
    // digits wherever a field can have them), so the label can be made wide enough for all.
    std::vector<std::string> ClockTextSamples();
    bool waiting() const noexcept { return waiting_; }
    int openDialogs() const noexcept { return dialogs_; }
    int sortColumn() const noexcept { return sortColumn_; }
    bool sortAscending() const noexcept { return ascending_; }
    const std::vector<const UninstallRow*>& shownRows() const noexcept { return shown_; }
    Catalogue& catalogue() noexcept { return catalogue_; }
    platform::Shell& shell() noexcept { return ports_.shell; }

private:
    class Rows final : public UninstallList {
    public:
        void Clear() override { rows.clear(); }
        void Add(const UninstallRow& row) override { rows.push_back(row); }
        std::size_t Count() const override { return rows.size(); }
        std::vector<UninstallRow> rows;
    };

    void ShowSorted();
    bool KeyGone(const ProgramRef& program);

    UninstallListView& view_;
    ListPorts ports_;
    std::string programFolder_;
    TextCompare compare_;
    Rows rows_;
    Catalogue catalogue_;
    std::vector<const UninstallRow*> shown_;
    std::optional<ProgramRef> selectedKey_;
    int sortColumn_ = -1;  // -1: the catalogue's scan order
    bool ascending_ = true;
    bool waiting_ = false;
    int dialogs_ = 0;  // modal dialogs open in this window's handlers
    bool closePending_ = false;
};

}  // namespace vorlane::uninstall
