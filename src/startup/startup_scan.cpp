/*
 * Fills the startup list from the registry's Run-type keys, win.ini and the Startup folders, then
 * adds the stored records of disabled entries. FullScan sets the order: source labels come first
 * because the rows copy their texts, and the snapshot comes last so that it covers every row. The
 * source steps share the ports, the list and the labels, and append without clearing the list. A
 * source that cannot be opened adds no rows and does not stop the scan; only the status of reading
 * the records reaches the caller.
 */
#include "startup/startup_scan.h"

#include <vector>

#include "startup/record_files.h"
#include "startup/startup_approved.h"
#include "startup/startup_routines.h"

namespace vorlane::startup {

namespace keys = language::keys;
using platform::kOk;

std::string WinIniPath(platform::Files& files) {
    const std::string folder = WindowsFolder(files);
    return folder.empty() ? std::string() : folder + "\\win.ini";
}

// No space is put between the translated word and the bracket; for "Run" the label is that word
// followed by "(Machine Run)".
std::string MachineLabel(language::Language& language, std::string_view keyName) {
    std::string label = language.SetCaptionfromINI(keys::kMachineLabelWord);
    label += "(Machine ";
    label += keyName;
    label += ')';
    return label;
}

std::string OtherViewKeyName(std::string_view keyName, platform::RegView view) {
    std::string name(keyName);
    // Every view but k32 is named 64-bit here, so callers must rule out kOnly first.
    name += view == platform::RegView::k32 ? " 32-bit" : " 64-bit";
    return name;
}

std::string TaskNameForFile(std::string_view fileName) {
    // The search starts at the second character, so "Notes.lnk" becomes "Notes" while a file named
    // just ".lnk" keeps its name.
    if (fileName.size() > 1 && fileName.find(".lnk", 1) != std::string_view::npos) {
        fileName.remove_suffix(4);
    }
    return std::string(fileName);
}

platform::Status StartupScan::FullScan(Snapshot& snapshot) {
    LoadSourceLabels();
    SetRegRunIntoList(platform::kHkeyCurrentUser, "Run");
    // On 64-bit Windows each machine key of the other view follows its counterpart.
    const platform::RegView other = platform::OtherView(ports_.registry.OwnView());
    for (const std::string_view keyName : {"Run", "RunOnce", "RunOnceEx", "RunServices"}) {
        SetRegRunIntoList(platform::kHkeyLocalMachine, keyName);
        // kOnly means there is no second view to read. Otherwise the rows of a key's two views
        // stand next to each other, such as Run before its twin and both before RunOnce.
        if (other != platform::RegView::kOnly) {
            SetRegRunIntoList(platform::kHkeyLocalMachine, keyName, other);
        }
    }
    SetWinIniIntoList();
    SetStartupFolderIntoList();
    const platform::Status records = LoadDisabledItems();
    // The snapshot is taken even when the records could not all be read; their status is kept
    // until after it.
    snapshot.Take(list_);
    return records;
}

void StartupScan::LoadSourceLabels() {
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    startup::LoadSourceLabels(ports_.language, labels_);
}

void StartupScan::SetRegRunIntoList(platform::RegHandle root, std::string_view keyName,
                                    platform::RegView view) {
    language::Language& language = ports_.language;
    const std::string path = std::string(kRunKeyParent) + std::string(keyName);
    const std::uint32_t viewBits = platform::ViewAccess(view);
    const platform::RegKey key = OpenRegKey(ports_.registry, root, path, viewBits);
    if (!key) {
        return;
    }
    // Any root other than the current user's is labelled as a machine source.
    const bool user = root == platform::kHkeyCurrentUser;
    const StatusTexts texts = LoadStatusTexts(language);
    const std::string loadFrom =
        user ? labels_.userRun
             : MachineLabel(language, view == platform::RegView::kOnly
                                          ? std::string(keyName)
                                          : OtherViewKeyName(keyName, view));
    // This may come back empty, hence the test before it is used below; entries without an
    // approval key are listed as enabled.
    const auto approvalKey = ApprovalKeyForRun(root, keyName, view, ports_.registry.OwnView());
    StartupApproval approval(ports_.registry);
    const std::string userText =
        language.SetCaptionfromINI(user ? keys::kUserCurrent : keys::kUserAll);
    const std::string when =
        language.SetCaptionfromINI(user ? keys::kWhenCurrentUserRegistry : keys::kWhenAnyUser);
    Reg1 reg1(ports_.registry);
    // The count is taken once. If values vanish during the loop, a later index fails and the scan
    // of this key ends, keeping the rows already added.
    const std::uint32_t count = RegValueCount(ports_.registry, key.Get());
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (RegValueNameAt(ports_.registry, key.Get(), i, name) != kOk) {
            return;
        }
        reg1.SetRoot(root);
        reg1.SetKeyPath(path);
        reg1.SetValueName(name);
        // The view must match the one the key was opened with, or a name found in one view would
        // be looked up in the other and its command come back empty or different.
        reg1.SetView(viewBits);
        const bool offByWindows = approvalKey && approval.IsDisabled(*approvalKey, name);
        // A value that is not a string still gets its row, with an empty command, because
        // ReadValue gives empty text for it.
        list_.Append(StartupItem{name, offByWindows ? texts.disabledByWindows : texts.enabled,
                                 loadFrom, userText, when, reg1.ReadValue()});
    }
}

void StartupScan::SetWinIniIntoList() {
    language::Language& language = ports_.language;
    const std::string file = WinIniPath(ports_.files);
    if (file.empty()) {
        return;
    }
    // ReadIniText counts a single character as empty, so a value of one character gives no row
    // either.
    const std::string load = ReadIniText(ports_.ini, kWinIniSection, kWinIniLoadKey, file);
    const std::string run = ReadIniText(ports_.ini, kWinIniSection, kWinIniRunKey, file);
    const std::string enabled = language.SetCaptionfromINI(keys::kEnabledStatus);
    const std::string when = language.SetCaptionfromINI(keys::kWhenAnyUser);
    if (!load.empty()) {
        list_.Append(StartupItem{std::string(kWinIniLoadTaskName), enabled, labels_.winIniLoad,
                                 language.SetCaptionfromINI(keys::kUserAll), when, load});
    }
    if (!run.empty()) {
        list_.Append(StartupItem{std::string(kWinIniRunTaskName), enabled, labels_.winIniRun,
                                 language.SetCaptionfromINI(keys::kUserAllWinIniRun), when, run});
    }
}

void StartupScan::SetStartupFolderIntoList() {
    // The folder and the three texts of each call belong together: AddFolder puts them on its rows
    // unchecked.
    AddFolder(platform::Shell::kCsidlStartup, labels_.startupCurrentUser, keys::kUserCurrent,
              keys::kWhenCurrentUserStartupFolder);
    AddFolder(platform::Shell::kCsidlCommonStartup, labels_.startupAllUsers, keys::kUserAll,
              keys::kWhenAnyUser);
}

void StartupScan::AddFolder(int csidl, const std::string& label, const language::TextKey& user,
                            const language::TextKey& when) {
    // No folder, no rows: an empty path would list the root of the current drive.
    const std::string folder = GetShellFolder(ports_.shell, csidl);
    if (folder.empty()) {
        return;
    }
    std::vector<std::string> names;
    if (ports_.files.ListFiles(folder, names) != kOk) {
        return;
    }
    language::Language& language = ports_.language;
    const StatusTexts texts = LoadStatusTexts(language);
    const std::string userText = language.SetCaptionfromINI(user);
    const std::string whenText = language.SetCaptionfromINI(when);
    // The flag is true for the all-users folder, which has its own approval key.
    const ApprovalKey approvalKey =
        ApprovalKeyForFolder(csidl == platform::Shell::kCsidlCommonStartup);
    StartupApproval approval(ports_.registry);
    for (const std::string& file : names) {
        std::string name = TaskNameForFile(file);
        // A name that kept its extension names no shortcut: its .lnk twin is not there.
        std::string target;
        if (name != file) {
            // The result is not looked at: the entry is listed even when the shortcut cannot be
            // read. For "Notes.lnk" the path is rebuilt from "Notes", while "readme.txt" skips
            // this and keeps an empty target.
            ports_.shell.ReadShortcutTarget(folder + "\\" + name + ".lnk", target);
        }
        // Windows keeps its marks for folder entries under the full file name, so the lookup uses
        // the name with its extension, not the shortened one.
        const bool offByWindows = approval.IsDisabled(approvalKey, file);
        // The full file name goes along as a separate argument, since the task name may have lost
        // its extension.
        list_.Append(StartupItem{std::move(name),
                                 offByWindows ? texts.disabledByWindows : texts.enabled, label,
                                 userText, whenText, std::move(target)},
                     kNoEntry, file);
    }
}

platform::Status StartupScan::LoadDisabledItems() {
    std::vector<StartupItem> items;
    const platform::Status status = RecordStore(ports_).Read(items);
    // Runs whatever the status is, so records that were read before or after a failure still reach
    // the list.
    for (StartupItem& item : items) {
        list_.Append(std::move(item));
    }
    return status;
}

}  // namespace vorlane::startup
