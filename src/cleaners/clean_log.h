// The cleaner windows' log: the rows a Clean writes, oldest first, and which one is selected.
// The window shows it; it never decides anything from the list control's own contents.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"

namespace vorlane::cleaners {

inline constexpr std::string_view kSavedLogHeader = "Pellium   Version 1.20";

class CleanLog {
public:
    void Clear() noexcept;
    // Adds a row at the end and selects it, so that the list shows the newest row.
    void Append(std::string row);
    // Adds a row without moving the selection (the banner's rows).
    void AppendUnselected(std::string row);

    const std::vector<std::string>& Rows() const noexcept { return rows_; }
    std::optional<std::size_t> Selected() const noexcept { return selected_; }
    // Counts every Clear, so that a view that shows rows in batches knows when to start over.
    std::size_t Generation() const noexcept { return generation_; }

    // The saved form: the header line, an empty line, one line per row, a closing empty line,
    // CR LF line ends (UTF-8, as the rows are).
    std::string SavedText() const;
    // The saved file's bytes: SavedText in the ANSI code page when it writes every character,
    // otherwise in UTF-8 after a byte-order mark, so that no name in a row turns into "?".
    std::string SavedBytes(platform::TextCodec& codec) const;

private:
    std::vector<std::string> rows_;
    std::optional<std::size_t> selected_;
    std::size_t generation_ = 0;
};

}  // namespace vorlane::cleaners
