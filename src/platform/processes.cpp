/*
 * A command line is split from left to right, and the caller's finder decides where an unquoted
 * program name ends. A quoted start is settled by its closing quote; any other line is tried at
 * growing lengths until the finder accepts one. Without a finder, the closing quote or the first
 * blank decides.
 */
#include "platform/processes.h"

#include <utility>

namespace vorlane::platform {

namespace {

bool IsBlank(char c) noexcept {
    return c == ' ' || c == '\t';
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) noexcept {
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at;
}

// The quotes already fix where the program ends, so a miss keeps the name as written.
std::string Found(const ProgramFinder& find, const std::string& candidate) {
    if (find) {
        if (std::optional<std::string> path = find(candidate))
            return std::move(*path);
    }
    return candidate;
}

}  // namespace

CommandLineParts SplitCommandLine(std::string_view commandLine, const ProgramFinder& find) {
    const std::size_t start = SkipBlanks(commandLine, 0);
    const std::string_view line = commandLine.substr(start);
    CommandLineParts parts;
    if (line.empty())
        return parts;

    if (line.front() == '"') {
        // Without a closing quote the whole rest is the program and the parameters stay empty.
        const std::size_t close = line.find('"', 1);
        const std::string program(
            line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        parts.file = Found(find, program);
        if (close != std::string_view::npos)
            parts.parameters = std::string(line.substr(SkipBlanks(line, close + 1)));
        return parts;
    }

    // Each blank that follows a word ends a candidate; the whole line is the last one.
    std::size_t firstEnd = std::string_view::npos;
    for (std::size_t at = 0; at <= line.size(); ++at) {
        const bool end = at == line.size() || IsBlank(line[at]);
        // Only the first blank of a run ends a candidate: with two blanks between a and b, lengths
        // 1 and 4 are tried, not 2.
        if (!end || at == 0 || IsBlank(line[at - 1]))
            continue;
        if (firstEnd == std::string_view::npos)
            firstEnd = at;
        const std::string candidate(line.substr(0, at));
        if (find) {
            if (std::optional<std::string> path = find(candidate)) {
                parts.file = std::move(*path);
                parts.parameters = std::string(line.substr(SkipBlanks(line, at)));
                return parts;
            }
        }
    }
    // Nothing found: the first word, which the start then reports as missing.
    parts.file = std::string(line.substr(0, firstEnd));
    // firstEnd is set by now, since the line is not empty and starts with a non-blank.
    parts.parameters = std::string(line.substr(SkipBlanks(line, firstEnd)));
    return parts;
}

}  // namespace vorlane::platform
