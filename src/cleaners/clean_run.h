// What a cleaner task writes to and answers to while it runs: the log, the count and size of
// what it removed, and the Cancel request, asked between two files or two entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "cleaners/clean_log.h"

namespace vorlane::cleaners {

// kPreview walks exactly what kClean would, under the same rules, and writes the same rows,
// but removes nothing.
enum class RunMode { kClean, kPreview };

class CleanRun {
public:
    // `keepAlive` runs between two steps: the window handles its messages there (a Cancel
    // click among them) and shows the rows added since the last time. It may be empty.
    explicit CleanRun(CleanLog& log, std::function<void()> keepAlive = {},
                      RunMode mode = RunMode::kClean)
        : log_(log), keepAlive_(std::move(keepAlive)), mode_(mode) {}

    bool Preview() const noexcept { return mode_ == RunMode::kPreview; }

    // A "-->" row for something removed, counted with its size in bytes.
    void Removed(std::string_view what, std::uint64_t bytes);
    // One "-->" row for `items` things removed at once (the rows of a database), with their size.
    void Removed(std::string_view what, std::uint64_t items, std::uint64_t bytes);
    void Row(std::string row) { log_.Append(std::move(row)); }
    // A folder that a task could not clean whole (refused, missing, files left behind): the row
    // says which and why, and the run counts it, so that the command line can end with its
    // code for an incomplete run instead of claiming success.
    void Shortfall(std::string row) {
        log_.Append(std::move(row));
        ++shortfalls_;
    }
    std::size_t Shortfalls() const noexcept { return shortfalls_; }

    // True once Cancel was asked for; every task stops at its next step.
    bool Cancelled() {
        if (keepAlive_ && !cancelled_) {
            keepAlive_();
        }
        return cancelled_;
    }
    void Cancel() noexcept { cancelled_ = true; }

    std::uint64_t RemovedCount() const noexcept { return count_; }
    std::uint64_t RemovedBytes() const noexcept { return bytes_; }
    CleanLog& Log() noexcept { return log_; }

private:
    CleanLog& log_;
    std::function<void()> keepAlive_;
    RunMode mode_;
    bool cancelled_ = false;
    std::uint64_t count_ = 0;
    std::uint64_t bytes_ = 0;
    std::size_t shortfalls_ = 0;
};

inline void CleanRun::Removed(std::string_view what, std::uint64_t bytes) {
    std::string row = "-->";
    row += what;
    log_.Append(std::move(row));
    ++count_;
    bytes_ += bytes;
}

inline void CleanRun::Removed(std::string_view what, std::uint64_t items, std::uint64_t bytes) {
    std::string row = "-->";
    row += what;
    log_.Append(std::move(row));
    count_ += items;
    bytes_ += bytes;
}

}  // namespace vorlane::cleaners
