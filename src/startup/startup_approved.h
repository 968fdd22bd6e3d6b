// Windows' own switch for startup entries: since Windows 8 its Task Manager does not take a
// disabled entry out of its Run key or Startup folder but leaves a mark below
// ...\Explorer\StartupApproved\<Run|Run32|StartupFolder>, in HKCU or HKLM, named as the Run value
// or the Startup folder's file. The mark is a binary value of twelve bytes: the first byte's
// lowest bit set (3, 7) means Windows does not start the entry, clear (2, 6) that it does; the
// time it was switched off follows. An entry without a mark is started.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace vorlane::startup {

inline constexpr std::string_view kStartupApprovedParent =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\";

// One StartupApproved key: its root and its name below kStartupApprovedParent.
struct ApprovalKey {
    platform::RegHandle root = platform::kHkeyCurrentUser;
    std::string_view name;

    bool operator==(const ApprovalKey&) const = default;
};

// The key that holds the marks of a Run key's entries. Only the Run keys have marks: the user's
// in HKCU's "Run", the machine's in HKLM's "Run", or "Run32" for those of the 32-bit view on
// 64-bit Windows. `view` is the view the Run key was read in (kOnly: the process's own), `own`
// the process's own view.
std::optional<ApprovalKey> ApprovalKeyForRun(platform::RegHandle root, std::string_view runKey,
                                             platform::RegView view, platform::RegView own);
// The key that holds the marks of a Startup folder's files: "StartupFolder" below HKCU for the
// current user's folder, below HKLM for the all-users one.
ApprovalKey ApprovalKeyForFolder(bool allUsers);

// True when a mark's data says that Windows does not start the entry.
bool MarksDisabled(std::string_view data) noexcept;
// The mark's data switched back on: the lowest bit of the first byte cleared and the time stamp
// zeroed, the length kept, as Windows writes it when the user enables the entry.
std::string EnabledMark(std::string_view data);

// Reads and clears marks through the registry port. The machine's marks are kept in the 64-bit
// view on 64-bit Windows, whatever the bitness of the process.
class StartupApproval {
public:
    explicit StartupApproval(platform::Registry& registry) noexcept : registry_(registry) {}

    // True when the entry named `valueName` carries a mark that disables it.
    bool IsDisabled(const ApprovalKey& key, std::string_view valueName);
    // Switches a disabling mark back on; kOk when there is none to switch (no key, no value, a
    // mark that enables already).
    platform::Status Clear(const ApprovalKey& key, std::string_view valueName);

private:
    std::uint32_t ViewBits(const ApprovalKey& key) const noexcept;
    std::optional<std::string> ReadMark(const ApprovalKey& key, std::string_view valueName);

    platform::Registry& registry_;
};

}  // namespace vorlane::startup
