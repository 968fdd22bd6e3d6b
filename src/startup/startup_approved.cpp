/*
 * Reads the marks by which Windows switches startup entries off, and switches them back on. A
 * caller gets an ApprovalKey from ApprovalKeyForRun or ApprovalKeyForFolder and passes it with the
 * value name to StartupApproval. IsDisabled and Clear both go through ReadMark, so a mark that
 * cannot be read counts as none.
 */
#include "startup/startup_approved.h"

#include <cstdint>

#include "platform/reg_key.h"

namespace vorlane::startup {

using platform::kOk;
using platform::RegKey;
using platform::RegView;
using platform::Status;

namespace {

// A mark is twelve bytes; a longer value is no mark Windows wrote, and is not read.
constexpr std::uint32_t kMarkBuffer = 64;
constexpr std::size_t kFlagBytes = 4;

std::string KeyPath(const ApprovalKey& key) {
    return std::string(kStartupApprovedParent) + std::string(key.name);
}

}  // namespace

std::optional<ApprovalKey> ApprovalKeyForRun(platform::RegHandle root, std::string_view runKey,
                                             RegView view, RegView own) {
    if (runKey != "Run") {
        return std::nullopt;
    }
    if (root == platform::kHkeyCurrentUser) {
        return ApprovalKey{root, "Run"};
    }
    // kOnly is resolved to the process's own view first: kOnly with `own` k32 gives "Run32". If
    // `own` is kOnly too, the name is "Run".
    const RegView reached = view == RegView::kOnly ? own : view;
    return ApprovalKey{root, reached == RegView::k32 ? "Run32" : "Run"};
}

ApprovalKey ApprovalKeyForFolder(bool allUsers) {
    return ApprovalKey{allUsers ? platform::kHkeyLocalMachine : platform::kHkeyCurrentUser,
                       "StartupFolder"};
}

// 3 & 1 is 1, so disabled; 6 & 1 is 0, so enabled. Empty data counts as enabled.
bool MarksDisabled(std::string_view data) noexcept {
    return !data.empty() && (static_cast<unsigned char>(data[0]) & 1u) != 0;
}

std::string EnabledMark(std::string_view data) {
    std::string mark(data);
    if (!mark.empty()) {
        // Only the lowest bit changes: 3 becomes 2 and 7 becomes 6.
        mark[0] = static_cast<char>(static_cast<unsigned char>(mark[0]) & ~1u);
    }
    // Bytes 1 to 3 stay as they are; in a twelve-byte mark, bytes 4 to 11 become zero.
    for (std::size_t i = kFlagBytes; i < mark.size(); ++i) {
        mark[i] = '\0';
    }
    return mark;
}

// Both opens, for reading and for writing, add these bits, so Clear writes to the same key that
// ReadMark read.
std::uint32_t StartupApproval::ViewBits(const ApprovalKey& key) const noexcept {
    if (key.root != platform::kHkeyLocalMachine || registry_.OwnView() == RegView::kOnly) {
        return 0;
    }
    return platform::kKeyWow64_64Key;
}

std::optional<std::string> StartupApproval::ReadMark(const ApprovalKey& key,
                                                     std::string_view valueName) {
    RegKey open;
    if (RegKey::OpenEx(registry_, key.root, KeyPath(key), platform::kKeyQueryValue | ViewBits(key),
                       open) != kOk) {
        return std::nullopt;
    }
    std::string data(kMarkBuffer, '\0');
    std::uint32_t type = 0;
    std::uint32_t length = kMarkBuffer;
    if (registry_.QueryValue(open.Get(), valueName, &type,
                             reinterpret_cast<std::uint8_t*>(data.data()), &length) != kOk ||
        type != platform::kRegBinary) {
        return std::nullopt;
    }
    data.resize(length);
    return data;
}

bool StartupApproval::IsDisabled(const ApprovalKey& key, std::string_view valueName) {
    const std::optional<std::string> mark = ReadMark(key, valueName);
    return mark && MarksDisabled(*mark);
}

Status StartupApproval::Clear(const ApprovalKey& key, std::string_view valueName) {
    const std::optional<std::string> mark = ReadMark(key, valueName);
    if (!mark || !MarksDisabled(*mark)) {
        return kOk;
    }
    // Opened for writing only once a disabling mark was found, so an entry without one needs no
    // write access to the key.
    RegKey open;
    if (const Status status = RegKey::OpenEx(registry_, key.root, KeyPath(key),
                                             platform::kKeySetValue | ViewBits(key), open)) {
        return status;
    }
    const std::string enabled = EnabledMark(*mark);
    return registry_.SetValue(open.Get(), valueName, platform::kRegBinary,
                              reinterpret_cast<const std::uint8_t*>(enabled.data()),
                              static_cast<std::uint32_t>(enabled.size()));
}

}  // namespace vorlane::startup
