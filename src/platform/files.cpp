/*
 * Validates single file names and supplies the default behaviour of the folder walk and file
 * system interfaces. IsPlainName advances through a name one UTF-8 sequence at a time, with
 * SequenceLength judging each. The defaults either build on another virtual method, hand the path
 * back, or report the operation as unsupported.
 */
#include "platform/files.h"

#include <new>
#include <utility>

namespace vorlane::platform {

namespace {

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is not a well-formed
// one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t SequenceLength(std::string_view text) noexcept {
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative. The
    // text must not be empty, since byte 0 is read at once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte's range depends on the lead. ED A0 80 would encode the surrogate
        // U+D800: the lead ED lowers the upper bound to 0x9F, so A0 is refused.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off at the end of the text is refused without
    // reading past it.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

bool IsPlainName(std::string_view name) noexcept {
    if (name.find_first_not_of('.') == std::string_view::npos) {
        return false;  // empty, ".", ".." and every other run of dots
    }
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // Testing only the first byte of each sequence is enough: the forbidden characters are
        // ASCII, and the later bytes of a sequence are all 0x80 or above.
        if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(name[i]) != std::string_view::npos) {
            return false;
        }
        const std::size_t length = SequenceLength(name.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

Status WalkedFolder::RemoveFiles(const std::vector<std::string>& names, bool preview,
                                 const std::function<bool()>& stop,
                                 std::vector<Status>& results) noexcept {
    try {
        std::vector<Status> done;
        done.reserve(names.size());
        for (const std::string& name : names) {
            if (stop && stop()) {
                break;
            }
            done.push_back(RemoveFile(name, preview));
        }
        // A stop after two of five names gives two results and still kOk; a file that could not be
        // removed shows only in its own status.
        results = std::move(done);
        return kOk;
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY, before anything was removed: room is made first
    }
}

Status Files::OpenWalk(std::string_view, std::unique_ptr<WalkedFolder>&) noexcept {
    return 50;  // ERROR_NOT_SUPPORTED
}

Status Files::FileInUse(std::string_view) noexcept {
    return 50;  // ERROR_NOT_SUPPORTED
}

Status Files::LongPath(std::string_view path, std::string& longPath) noexcept {
    try {
        longPath.assign(path);
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
    return kOk;
}

Status Files::FinalPath(std::string_view path, std::string& finalPath) noexcept {
    // This goes through the virtual LongPath, so a port that overrides only that one changes the
    // answer here too.
    return LongPath(path, finalPath);
}

}  // namespace vorlane::platform
