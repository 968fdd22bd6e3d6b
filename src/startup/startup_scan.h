// The full scan: every program Windows starts at log-on, from nine sources in a fixed order,
// followed by the entries disabled earlier (SaveProf.pro), then the snapshot. Each source step
// appends rows to the list and shows no message; a step that fails ends there and the next one
// runs.
#pragma once

#include <string>
#include <string_view>

#include "startup/startup_item.h"

namespace vorlane::startup {

// Below either root; the Run-type key's name follows.
inline constexpr std::string_view kRunKeyParent = "Software\\Microsoft\\Windows\\CurrentVersion\\";
inline constexpr std::string_view kWinIniSection = "Windows";
inline constexpr std::string_view kWinIniLoadKey = "Load";
inline constexpr std::string_view kWinIniRunKey = "Run";
// The TaskName of the two win.ini rows: fixed, never translated.
inline constexpr std::string_view kWinIniLoadTaskName = "Win.ini Load";
inline constexpr std::string_view kWinIniRunTaskName = "Win.ini Run";

// "<Windows folder>\win.ini"; empty when the Windows folder is unknown.
std::string WinIniPath(platform::Files& files);
// The label of a machine Run-type key: the text of key 419 followed by "(Machine <keyName>)".
std::string MachineLabel(language::Language& language, std::string_view keyName);
// The key name a machine key of the other view of 64-bit Windows is labelled with: "Run 32-bit",
// "RunOnce 64-bit" and so on.
std::string OtherViewKeyName(std::string_view keyName, platform::RegView view);
// The TaskName a Startup-folder file is listed under: when ".lnk" occurs in the name
// (compared case-sensitively) after its first character, the last four characters go.
std::string TaskNameForFile(std::string_view fileName);

class StartupScan {
public:
    StartupScan(const StartupPorts& ports, StartupList& list) noexcept
        : ports_(ports), list_(list) {}

    // Steps 1 to 10: source labels, the nine sources (each machine key followed by its twin of
    // the other view on 64-bit Windows), the disabled entries, the snapshot. Gives what
    // LoadDisabledItems gave.
    platform::Status FullScan(Snapshot& snapshot);

    void LoadSourceLabels();
    // Every value of <root>\Software\Microsoft\Windows\CurrentVersion\<keyName>, in the
    // process's own view or the one named. An entry that Windows' own mark keeps from starting
    // is listed with the Disabled (by Windows) status.
    void SetRegRunIntoList(platform::RegHandle root, std::string_view keyName,
                           platform::RegView view = platform::RegView::kOnly);
    // win.ini's load= and then run= value of section "Windows", each when not empty.
    void SetWinIniIntoList();
    // The current user's Startup folder, then the all-users one.
    void SetStartupFolderIntoList();
    // The records of the user's and the machine's SaveProf.pro, with the status stored in them.
    // Gives kOk when they were read or there are none, else
    // why a file could not be read (the records of the other are listed still).
    platform::Status LoadDisabledItems();

    const SourceLabels& labels() const noexcept { return labels_; }

private:
    void AddFolder(int csidl, const std::string& label, const language::TextKey& user,
                   const language::TextKey& when);

    StartupPorts ports_;
    StartupList& list_;
    SourceLabels labels_;
};

}  // namespace vorlane::startup
