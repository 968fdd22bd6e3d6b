/*
 * Turns the checked boxes of a cleaner window, or a caller's task list, into one run of cleaning
 * tasks, and reports log, progress and busy state to the view. A Clean or Analyze click goes
 * through Run, which builds the CleanRun, to RunChosenTasks, which writes the headings and closing
 * rows, and on to RunCleanerTask, which picks the code for one task. While tasks work,
 * CleanRun::Cancelled calls KeepAlive, which pumps window messages, so handlers such as OnCancel
 * can be entered in the middle of a run. The banner writes to the same log, so a run stops it
 * before the first task.
 */
#include "cleaners/cleaner_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "cleaners/browser_tasks.h"
#include "cleaners/browsers/browser_catalog.h"
#include "cleaners/browsers/browser_items.h"
#include "cleaners/list_clearers.h"
#include "cleaners/purge_report.h"
#include "journal/journaled_registry.h"

namespace vorlane::cleaners {

// The position in these arrays matters: RunCleanerTasks hands it to `chosen`, and AllCleanerTasks
// starts with the same four entries. The arrays are static, so the returned reference stays valid.
const std::array<CleanerTaskInfo, 4>& CleanerTasks(CleanerKind kind) {
    static const std::array<CleanerTaskInfo, 4> kBrowser = {{
        {CleanerTask::kHistory, "Browser History", "->Deleting History"},
        {CleanerTask::kInternetTemp, "Internet Temporary  Files", "->Deleting IE Cache"},
        {CleanerTask::kTyped, "Typed Urls In IE", "->Deleting Typed urls"},
        {CleanerTask::kCookies, "Cookies", "->Deleting Cookies"},
    }};
    static const std::array<CleanerTaskInfo, 4> kWindows = {{
        {CleanerTask::kTemp, "Temp File", "->Deleting Temp Files"},
        {CleanerTask::kRecent, "Recent Documents", "->Deleting Recent Documents"},
        {CleanerTask::kRun, "Typed Commands In Run", "->Deleting Typed Commands In Run"},
        {CleanerTask::kSearched, "Searched Files", "->Deleting Searched Files"},
    }};
    return kind == CleanerKind::kBrowser ? kBrowser : kWindows;
}

// Browser boxes 0 to 3 are the tasks of CleanerTasks, and 4 to 8 the browsers' items added here;
// the Windows list has no additions. This order is also the order in which RunChosenTasks works,
// and the constructor sizes checked_ from it.
const std::vector<CleanerTaskInfo>& AllCleanerTasks(CleanerKind kind) {
    static const std::vector<CleanerTaskInfo> kBrowser = [] {
        std::vector<CleanerTaskInfo> all(CleanerTasks(CleanerKind::kBrowser).begin(),
                                         CleanerTasks(CleanerKind::kBrowser).end());
        all.insert(all.end(), {
            {CleanerTask::kBrowsersCache, "Browsers' Cache", "->Deleting Browsers' Cache"},
            {CleanerTask::kBrowsersCookies, "Browsers' Cookies", "->Deleting Browsers' Cookies"},
            {CleanerTask::kBrowsersHistory, "Browsers' History", "->Deleting Browsers' History"},
            {CleanerTask::kBrowsersSession, "Browsers' Last Session",
             "->Deleting Browsers' Last Session"},
            {CleanerTask::kBrowsersCompact, "Compact Browsers' History",
             "->Compacting Browsers' History"},
        });
        return all;
    }();
    static const std::vector<CleanerTaskInfo> kWindows(CleanerTasks(CleanerKind::kWindows).begin(),
                                                       CleanerTasks(CleanerKind::kWindows).end());
    return kind == CleanerKind::kBrowser ? kBrowser : kWindows;
}

// The unit is chosen from the exact count, before rounding: 1023 gives "1023 bytes", 1536 gives
// "1.5 KB".
std::string SizeText(std::uint64_t bytes) {
    char size[32];
    if (bytes < 1024) {
        std::snprintf(size, sizeof size, "%llu bytes", static_cast<unsigned long long>(bytes));
    } else if (bytes < 1024ull * 1024) {
        std::snprintf(size, sizeof size, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    } else if (bytes < 1024ull * 1024 * 1024) {
        std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024));
    } else {
        // The last unit has no upper limit; the largest 64-bit count prints as "17179869184.0 GB",
        // which still fits the buffer.
        std::snprintf(size, sizeof size, "%.1f GB",
                      static_cast<double>(bytes) / (1024.0 * 1024 * 1024));
    }
    return size;
}

// For example, 3 and 2048 give "->Removed 3 items, 2.0 KB"; a count of 0 takes the plural.
std::string RemovedSummaryRow(std::uint64_t count, std::uint64_t bytes) {
    return "->Removed " + std::to_string(count) + (count == 1 ? " item, " : " items, ") +
           SizeText(bytes);
}

const std::array<std::string_view, 4>& BannerRows() {
    static const std::array<std::string_view, 4> kRows = {
        "                  Pellium",
        "                Version 1.20",
        "          Cleans the traces Windows keeps",
        "          of the files and pages you used",
    };
    return kRows;
}

// purge_ is built from the members of ports_, because the parameter has been moved from by then.
// Members are initialized in declaration order, so ports_ must stay declared before purge_ in the
// class.
CleanerController::CleanerController(CleanerKind kind, CleanerPorts ports,
                                     platform::TextCodec& codec, CleanerView& view,
                                     std::function<std::uint64_t()> ticksMs)
    : kind_(kind),
      ports_(std::move(ports)),
      codec_(codec),
      view_(view),
      ticks_(std::move(ticksMs)),
      purge_(ports_.files, ports_.guard),
      checked_(AllCleanerTasks(kind).size(), false) {
    // A steady clock never runs backwards, so the unsigned subtraction in KeepAlive cannot wrap.
    if (!ticks_) {
        ticks_ = [] {
            return static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count());
        };
    }
}

// One row per profile, so a browser with three profiles gives three rows. Any answer of IsRunning
// other than kNo is marked as running.
std::vector<FoundProfileRow> FoundProfileRows(platform::Registry& registry,
                                              platform::Files& files) {
    std::vector<FoundProfileRow> rows;
    for (const browsers::FoundBrowser& browser : browsers::FindBrowsers(registry, files)) {
        for (const browsers::BrowserProfile& profile : browser.profiles) {
            rows.push_back({browsers::ProfileLabel(browser, profile),
                            browsers::IsRunning(files, browser, profile) != browsers::Running::kNo});
        }
    }
    return rows;
}

// Called on load and again at the start of each run, because a browser may have been opened or
// closed in between.
void CleanerController::ShowFound() {
    if (kind_ != CleanerKind::kBrowser) {
        return;
    }
    view_.ShowFound(FoundProfileRows(ports_.registry, ports_.files));
}

void CleanerController::OnLoad() {
    WalkUrlCache(ports_.browser, log_);
    view_.ShowLog(log_);
    ShowFound();
}

// An index outside the boxes is ignored. There is no Busy test: once Run has gathered its tasks, a
// change made here counts for the next run only.
void CleanerController::OnCheck(int box, bool checked) {
    if (box < 0 || box >= BoxCount()) {
        return;
    }
    checked_[static_cast<std::size_t>(box)] = checked;
}

// Both the stored flag and the view's box are set, because Run reads checked_ and never asks the
// view.
void CleanerController::OnSelectAll() {
    if (Busy()) {
        return;
    }
    for (int box = 0; box < BoxCount(); ++box) {
        checked_[static_cast<std::size_t>(box)] = true;
        view_.ShowChecked(box, true);
    }
}

// Tasks may ask Cancelled for every file, so a call that comes within kKeepAliveMs of the last
// turn returns at once, without redrawing.
void CleanerController::KeepAlive(std::string_view heading) {
    const std::uint64_t now = ticks_();
    if (now - lastTurn_ < kKeepAliveMs) {
        return;
    }
    view_.ShowLog(log_);
    view_.ShowProgress(heading, run_ != nullptr ? run_->RemovedCount() : 0);
    // A Cancel click or close request handled here sets the run's flag, which CleanRun::Cancelled
    // returns right after this callback.
    view_.PumpMessages();
    // The clock is read again so that time spent on messages does not count towards the next
    // interval.
    lastTurn_ = ticks_();
}

// `kind` matters only for kSearched, where it selects one of two list clearers; the other tasks
// are settled by `task` alone.
void RunCleanerTask(CleanerKind kind, CleanerTask task, const CleanerPorts& ports,
                    FolderPurge& purge, CleanRun& run) {
    switch (task) {
        case CleanerTask::kHistory:
            ClearHistoryTask(ports.browser, ports.registry, purge, run);
            break;
        case CleanerTask::kInternetTemp:
            ClearInternetTempTask(ports.registry, purge, run);
            break;
        case CleanerTask::kTyped:
            // The result is dereferenced directly, so the name must be one that FindListClearer
            // knows; the same holds for the names below.
            ClearList(ports.registry, *FindListClearer("Typed"), run);
            break;
        case CleanerTask::kCookies:
            ClearCookiesTask(ports.registry, purge, run);
            break;
        case CleanerTask::kTemp:
            // The purge runs while the arguments are evaluated, so ReportPurge receives its
            // finished result.
            ReportPurge(run, ports.files.TempPath(), purge.ClearTemp(run));
            break;
        case CleanerTask::kRecent:
            ClearRecent(ports.registry, purge, run);
            break;
        case CleanerTask::kRun:
            ClearList(ports.registry, *FindListClearer("Run"), run);
            break;
        case CleanerTask::kSearched:
            ClearList(ports.registry,
                      *FindListClearer(kind == CleanerKind::kWindows ? "SearchedWindows"
                                                                     : "SearchedBrowser"),
                      run);
            break;
        case CleanerTask::kBrowsersCache:
        case CleanerTask::kBrowsersCookies:
        case CleanerTask::kBrowsersHistory:
        case CleanerTask::kBrowsersSession:
        case CleanerTask::kBrowsersCompact:
            // ItemOfTask gives nothing for the older tasks, so the dereference holds only for the
            // five cases above. A new task routed here needs an item there too.
            browsers::RunBrowserItem(*browsers::ItemOfTask(task),
                                     browsers::BrowserPorts{ports.registry, ports.files,
                                                            ports.databasePath},
                                     purge, run);
            break;
    }
}

// Offers only the four tasks of CleanerTasks, so the browsers' items cannot be chosen this way. If
// `chosen` is true for 0 and 3 with the browser kind, history and cookies are cleaned.
void RunCleanerTasks(CleanerKind kind, const std::function<bool(std::size_t)>& chosen,
                     const CleanerPorts& ports, FolderPurge& purge, CleanRun& run,
                     const std::function<void(std::string_view)>& starting) {
    const auto& boxes = CleanerTasks(kind);
    std::vector<CleanerTask> tasks;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (chosen(i)) {
            tasks.push_back(boxes[i].task);
        }
    }
    RunChosenTasks(kind, tasks, ports, purge, run, starting);
}

// The table sets the order, not `tasks`: {kCookies, kHistory} still cleans history first. A task
// listed twice runs once, and one that belongs to the other kind is passed over. An empty list
// still writes the two closing rows.
void RunChosenTasks(CleanerKind kind, const std::vector<CleanerTask>& tasks,
                    const CleanerPorts& ports, FolderPurge& purge, CleanRun& run,
                    const std::function<void(std::string_view)>& starting) {
    // A clean's registry changes are journaled as one run; a preview changes nothing.
    std::optional<journal::RunScope> journaled;
    if (!run.Preview()) {
        journaled.emplace(ports.registry,
                          kind == CleanerKind::kBrowser ? "browser-cleaner" : "windows-cleaner");
    }
    for (const CleanerTaskInfo& info : AllCleanerTasks(kind)) {
        if (std::find(tasks.begin(), tasks.end(), info.task) == tasks.end()) {
            continue;
        }
        // Asked before the heading is written, so a task that never starts leaves no heading in
        // the log.
        if (run.Cancelled()) {
            break;
        }
        if (starting) {
            starting(info.heading);
        }
        run.Row(std::string(info.heading));
        RunCleanerTask(kind, info.task, ports, purge, run);
    }
    // In a preview there is no scope to ask. Otherwise a refusal is counted as a shortfall, so the
    // run does not pass for a complete one.
    if (journaled && journaled->Refused()) {
        run.Shortfall("->Not cleaned: registry entries whose backup could not be written in " +
                      journaled->Folder() + " (they were left as they were)");
    }
    run.Row(RemovedSummaryRow(run.RemovedCount(), run.RemovedBytes()));
    // Cancelled gives the window one more chance to handle messages, so a Cancel click that
    // arrives after the last task can still end the log with the cancelled row.
    run.Row(std::string(run.Cancelled() ? kCancelledRow : kCompletedRow));
}

void CleanerController::OnClean() {
    Run(RunMode::kClean);
}

void CleanerController::OnAnalyze() {
    Run(RunMode::kPreview);
}

void CleanerController::Run(RunMode mode) {
    if (Busy()) {
        return;  // a click that arrived during the run's own message turn
    }
    view_.ShowBusy(true);
    ShowFound();
    view_.PumpMessages();
    log_.Clear();
    // Declared before the run because the keep-alive callback refers to it; it stays empty until
    // the first task starts.
    std::string_view heading;
    CleanRun run(log_, [this, &heading] { KeepAlive(heading); }, mode);
    // The run lives on this stack frame, so run_ is valid only until it is reset below.
    run_ = &run;
    lastTurn_ = ticks_();
    if (bannerOn_) {  // a running banner stops: the log is the Clean's now
        bannerOn_ = false;
        view_.SetBannerTimer(false);
    }
    try {
        std::vector<CleanerTask> tasks;
        const auto& all = AllCleanerTasks(kind_);
        // checked_ was sized from this same list, so one index serves both.
        for (std::size_t box = 0; box < all.size(); ++box) {
            if (checked_[box]) {
                tasks.push_back(all[box].task);
            }
        }
        // `heading` only points at the text, which lasts because the task table is static.
        RunChosenTasks(kind_, tasks, ports_, purge_, run,
                       [&heading](std::string_view starting) { heading = starting; });
    } catch (const std::bad_alloc&) {
        // Out of memory while writing the log: what was removed was logged as far as it went.
    }
    run_ = nullptr;
    view_.ShowLog(log_);
    view_.ShowBusy(false);
    // A close asked for during the run was refused by OnCloseRequest and is carried out here, when
    // the tasks no longer use the controller.
    if (closePending_) {
        closePending_ = false;
        view_.Close();
    }
}

// Only sets a flag; the task stops when it next asks Cancelled. Without a run the click does
// nothing.
void CleanerController::OnCancel() {
    if (run_ != nullptr) {
        run_->Cancel();
    }
}

// True lets the window close now. During a run the answer is false, and Run closes the view once
// the cancelled tasks have returned.
bool CleanerController::OnCloseRequest() {
    if (!Busy()) {
        return true;
    }
    closePending_ = true;
    run_->Cancel();
    return false;
}

void CleanerController::OnSaveLog() {
    if (Busy()) {
        return;
    }
    const std::optional<std::string> path = view_.AskSavePath();
    if (!path || path->empty()) {
        return;
    }
    std::string text;
    try {
        // The bytes are built in full before WriteFile is called, so running out of memory here
        // leaves the chosen file untouched.
        text = log_.SavedBytes(codec_);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (ports_.files.WriteFile(*path, text) == platform::kOk) {
        view_.ShowLogSaved();
    }
}

// Starting again while a banner is running begins it anew, with an empty log and the first row.
void CleanerController::OnStartBanner() {
    if (Busy()) {
        return;
    }
    log_.Clear();
    bannerStep_ = 0;
    bannerOn_ = true;
    view_.ShowLog(log_);
    view_.SetBannerTimer(true);
}

void CleanerController::OnBannerTick() {
    if (!bannerOn_) {
        return;  // a tick that was queued before the timer stopped
    }
    log_.AppendUnselected(std::string(BannerRows()[static_cast<std::size_t>(bannerStep_)]));
    // Steps 0 to 2 advance; step 3 has just added the last of the four rows, so the timer stops.
    // This limit must match the length of BannerRows.
    if (bannerStep_ < 3) {
        ++bannerStep_;
    } else {
        bannerOn_ = false;
        view_.SetBannerTimer(false);
    }
    view_.ShowLog(log_);
}

}  // namespace vorlane::cleaners
