// What a cleaner window decides: its check boxes (the Browser Cleaner's four legacy ones and
// one per browsers' item), the browsers it lists, the Clean command (the checked tasks in
// their fixed order, a heading row each, a closing count and "->Completed<-"), Cancel, Select
// All, the saved log and the banner. The window is a CleanerView: it creates the controls,
// forwards each click here and shows what it is told.
//
// Clean runs on the window's own thread. Between two files (or two registry entries) the run
// gives the view a turn, at most every `kKeepAliveMs`: the view then shows the rows added since
// its last turn (one update, not a repaint per row) and handles its pending messages once, so a
// Cancel click reaches OnCancel and the window stays responsive.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cleaners/clean_log.h"
#include "cleaners/clean_run.h"
#include "cleaners/folder_purge.h"
#include "platform/browser.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/text_codec.h"

namespace vorlane::cleaners {

enum class CleanerKind {
    kBrowser,  // "temptrace": history, Internet temporary files, typed URLs, cookies
    kWindows,  // "tempwin": temporary files, recent documents, Run commands, searched files
};

enum class CleanerTask {
    kHistory,
    kInternetTemp,
    kTyped,
    kCookies,
    kTemp,
    kRecent,
    kRun,
    kSearched,
    // The browsers' own stores (src/cleaners/browsers): every profile of every browser found.
    kBrowsersCache,
    kBrowsersCookies,
    kBrowsersHistory,
    kBrowsersSession,
    kBrowsersCompact
};

struct CleanerTaskInfo {
    CleanerTask task;
    std::string_view caption;  // the check box
    std::string_view heading;  // the row written before the task runs
};

// The window's four tasks in the order Clean runs them (check boxes 1 to 4).
const std::array<CleanerTaskInfo, 4>& CleanerTasks(CleanerKind kind);
// Every task of a cleaner in the order a run takes them: the window's four, then, for the
// browser cleaner, the browsers' own items (cache, cookies, history, last session, compact).
const std::vector<CleanerTaskInfo>& AllCleanerTasks(CleanerKind kind);

inline constexpr std::string_view kCompletedRow = "->Completed<-";
inline constexpr std::string_view kCancelledRow = "->Cancelled<-";

// "512 bytes", "1.5 KB", "2.0 MB", "1.1 GB".
std::string SizeText(std::uint64_t bytes);
// "->Removed 3 items, 1.5 KB": the closing count and total size.
std::string RemovedSummaryRow(std::uint64_t count, std::uint64_t bytes);

// The banner's four rows, in order.
const std::array<std::string_view, 4>& BannerRows();

struct CleanerPorts {
    platform::Registry& registry;
    platform::Files& files;
    platform::Browser& browser;
    PurgeGuard guard;
    // Where SQLite opens a browser database that the files port names: the path itself when
    // empty (the program); tests point it at real files.
    std::function<std::string(std::string_view)> databasePath = {};
};

// One task, through the same engine call whoever runs it (a window's Clean or Analyze, the
// command line).
void RunCleanerTask(CleanerKind kind, CleanerTask task, const CleanerPorts& ports,
                    FolderPurge& purge, CleanRun& run);

// The chosen tasks in the window's order (`chosen` is asked by the task's place in
// CleanerTasks(kind)): a heading row before each, then the count and size row and "->Completed<-"
// or "->Cancelled<-". `starting`, when given, learns each heading as its task starts.
void RunCleanerTasks(CleanerKind kind, const std::function<bool(std::size_t)>& chosen,
                     const CleanerPorts& ports, FolderPurge& purge, CleanRun& run,
                     const std::function<void(std::string_view)>& starting = {});
// The same for any tasks of AllCleanerTasks(kind), run in that order whatever the order of
// `tasks`.
void RunChosenTasks(CleanerKind kind, const std::vector<CleanerTask>& tasks,
                    const CleanerPorts& ports, FolderPurge& purge, CleanRun& run,
                    const std::function<void(std::string_view)>& starting = {});

// One row of the Browser Cleaner's list of what was found: a profile of a browser, and whether
// it runs (a lock file that cannot be asked counts as running, as the clean treats it).
struct FoundProfileRow {
    std::string label;  // browsers::ProfileLabel
    bool running = false;
};

// Every profile of every browser found, in the catalogue's order.
std::vector<FoundProfileRow> FoundProfileRows(platform::Registry& registry,
                                              platform::Files& files);

class CleanerView {
public:
    virtual ~CleanerView() = default;
    // `box` is the task's place in AllCleanerTasks(kind).
    virtual void ShowChecked(int box, bool checked) = 0;
    // The Browser Cleaner's list of what was found, as it is now (none found: empty).
    virtual void ShowFound(const std::vector<FoundProfileRow>& rows) = 0;
    // While busy: the hourglass, Clean and Select All disabled, Cancel enabled; and back.
    virtual void ShowBusy(bool busy) = 0;
    // The log changed: add the rows the list does not show yet (start over when the log's
    // Generation changed since the last call), then select log.Selected() if any.
    virtual void ShowLog(const CleanLog& log) = 0;
    // The task running and how many items are gone so far in this Clean.
    virtual void ShowProgress(std::string_view heading, std::uint64_t removed) = 0;
    // Handles the window's pending messages once (a Cancel click among them).
    virtual void PumpMessages() = 0;
    // The save dialog (filter "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"): a path, or
    // nothing when cancelled.
    virtual std::optional<std::string> AskSavePath() = 0;
    // "Log Saved." with the information icon.
    virtual void ShowLogSaved() = 0;
    // Starts or stops the 100 ms banner timer.
    virtual void SetBannerTimer(bool on) = 0;
    // Closes the window (asked for while a Clean ran: it closes once the Clean has stopped).
    virtual void Close() = 0;
};

class CleanerController {
public:
    static constexpr std::uint64_t kKeepAliveMs = 50;

    // `ticksMs` is a monotonic millisecond count; tests pass their own. `codec` writes the saved
    // log in the ANSI code page.
    CleanerController(CleanerKind kind, CleanerPorts ports, platform::TextCodec& codec,
                      CleanerView& view, std::function<std::uint64_t()> ticksMs = {});

    // The window loaded: the URL cache walk, which clears the log; the Browser Cleaner lists the
    // browsers found (again before each Clean and Analyze, as one may have started or ended).
    void OnLoad();
    void OnCheck(int box, bool checked);
    void OnSelectAll();
    void OnClean();
    // The same walk as OnClean, with the same rows, removing nothing.
    void OnAnalyze();
    void OnCancel();
    void OnSaveLog();
    void OnStartBanner();
    void OnBannerTick();
    // True when the window may close now; while a Clean runs, it is cancelled and the window is
    // closed (through the view) when it has stopped.
    bool OnCloseRequest();

    CleanerKind Kind() const noexcept { return kind_; }
    // One box per task of AllCleanerTasks(kind), in that order.
    int BoxCount() const noexcept { return static_cast<int>(checked_.size()); }
    bool Checked(int box) const noexcept {
        return box >= 0 && box < BoxCount() && checked_[static_cast<std::size_t>(box)];
    }
    bool Busy() const noexcept { return run_ != nullptr; }
    const CleanLog& Log() const noexcept { return log_; }
    int BannerStep() const noexcept { return bannerStep_; }

private:
    void Run(RunMode mode);
    void KeepAlive(std::string_view heading);
    void ShowFound();

    CleanerKind kind_;
    CleanerPorts ports_;
    platform::TextCodec& codec_;
    CleanerView& view_;
    std::function<std::uint64_t()> ticks_;
    FolderPurge purge_;
    CleanLog log_;
    std::vector<bool> checked_;
    CleanRun* run_ = nullptr;
    bool closePending_ = false;
    std::uint64_t lastTurn_ = 0;
    int bannerStep_ = 0;
    bool bannerOn_ = false;
};

}  // namespace vorlane::cleaners
