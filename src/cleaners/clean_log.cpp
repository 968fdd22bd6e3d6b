/*
 * Keeps the log rows in memory with the selection and the clear counter, and builds the saved text
 * that SavedBytes then encodes for the file.
 */
#include "cleaners/clean_log.h"

#include <utility>

namespace vorlane::cleaners {

void CleanLog::Clear() noexcept {
    rows_.clear();
    selected_.reset();
    ++generation_;
}

void CleanLog::Append(std::string row) {
    rows_.push_back(std::move(row));
    // The new row is the last one, so in an empty log it gets index 0.
    selected_ = rows_.size() - 1;
}

void CleanLog::AppendUnselected(std::string row) {
    rows_.push_back(std::move(row));
}

std::string CleanLog::SavedText() const {
    std::string text(kSavedLogHeader);
    text += "\r\n\r\n";
    for (const std::string& row : rows_) {
        text += row;
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string CleanLog::SavedBytes(platform::TextCodec& codec) const {
    return platform::EncodeStoredText(codec, SavedText());
}

}  // namespace vorlane::cleaners
