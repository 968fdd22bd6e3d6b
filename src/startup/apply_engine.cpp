#include "startup/apply_engine.h"

#include <array>
#include <new>
#include <optional>

#include "journal/journaled_registry.h"
#include "startup/startup_approved.h"
#include "startup/startup_routines.h"
#include "startup/startup_scan.h"

namespace vorlane::startup {

using platform::kOk;
using platform::Status;

namespace {

char FoldAscii(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool IsDeviceName(std::string_view name) noexcept {
    // Windows takes the part before the first dot, less trailing spaces, for the device.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    for (std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
        if (EqualIgnoringAsciiCase(name, device)) {
            return true;
        }
    }
    if (name.size() == 4 && (EqualIgnoringAsciiCase(name.substr(0, 3), "COM") ||
                             EqualIgnoringAsciiCase(name.substr(0, 3), "LPT"))) {
        return name[3] >= '1' && name[3] <= '9';
    }
    return false;
}

struct RegistryPlace {
    platform::RegHandle root;
    std::string_view keyName;
    platform::RegView view = platform::RegView::kOnly;  // kOnly: the process's own
};

std::optional<RegistryPlace> RegistryPlaceOf(Source source) noexcept {
    using platform::RegView;
    constexpr platform::RegHandle kMachine = platform::kHkeyLocalMachine;
    switch (source) {
        case Source::kUserRun:
            return RegistryPlace{platform::kHkeyCurrentUser, "Run"};
        case Source::kMachineRun:
            return RegistryPlace{kMachine, "Run"};
        case Source::kMachineRunOnce:
            return RegistryPlace{kMachine, "RunOnce"};
        case Source::kMachineRunOnceEx:
            return RegistryPlace{kMachine, "RunOnceEx"};
        case Source::kMachineRunServices:
            return RegistryPlace{kMachine, "RunServices"};
        case Source::kMachineRun32:
            return RegistryPlace{kMachine, "Run", RegView::k32};
        case Source::kMachineRunOnce32:
            return RegistryPlace{kMachine, "RunOnce", RegView::k32};
        case Source::kMachineRunOnceEx32:
            return RegistryPlace{kMachine, "RunOnceEx", RegView::k32};
        case Source::kMachineRunServices32:
            return RegistryPlace{kMachine, "RunServices", RegView::k32};
        case Source::kMachineRun64:
            return RegistryPlace{kMachine, "Run", RegView::k64};
        case Source::kMachineRunOnce64:
            return RegistryPlace{kMachine, "RunOnce", RegView::k64};
        case Source::kMachineRunOnceEx64:
            return RegistryPlace{kMachine, "RunOnceEx", RegView::k64};
        case Source::kMachineRunServices64:
            return RegistryPlace{kMachine, "RunServices", RegView::k64};
        default:
            return std::nullopt;
    }
}

void PlaceReg1(Reg1& reg1, const RegistryPlace& place, std::string_view valueName) {
    reg1.SetRoot(place.root);
    reg1.SetKeyPath(std::string(kRunKeyParent) + std::string(place.keyName));
    reg1.SetValueName(valueName);
    reg1.SetView(platform::ViewAccess(place.view));
}

bool IsStartupFolder(Source source) noexcept {
    return source == Source::kStartupCurrentUser || source == Source::kStartupAllUsers;
}

bool IsWinIni(Source source) noexcept {
    return source == Source::kWinIniLoad || source == Source::kWinIniRun;
}

SourceResult Refused(Problem problem, Status status = kOk) noexcept {
    return SourceResult{problem, status};
}

SourceResult FromStatus(Status status) noexcept {
    return status == kOk ? SourceResult{} : SourceResult{Problem::kPlatform, status};
}

// What an apply does for one row.
enum class Action {
    kNone,
    kTakeOut,     // out of its source (Enabled before, Disabled or Removed now)
    kPutBack,     // back into its source (Enabled now)
    kRecordOnly,  // only the snapshot learns the new status: the entry is in no source
};

struct Step {
    Action action = Action::kNone;
    bool hasEntry = false;
    std::string last;  // the entry's last applied status
    SourceResult refusal;
    // What a disabled entry was as its record was written; only that is taken out.
    std::optional<CapturedEntry> captured;
};

// The row's entry as its record is to hold it: with what really leaves the source.
StartupItem AsTakenOut(StartupItem item, const std::optional<CapturedEntry>& captured) {
    if (captured && captured->location) {
        item.Location = *captured->location;
    }
    return item;
}

}  // namespace

// A machine label is "<word>(Machine <key>)", where the word is the language's text for the
// registry (key 419): "Registry" in English, "Registrierung" in German. The word is the pack's
// while the "(Machine <key>)" part never is, so the key is told by that part alone; otherwise no
// machine entry could be disabled under a pack that translates the word, nor put back once the
// user chose another pack.
namespace {
std::string_view MachineKeyPart(std::string_view loadFrom) noexcept {
    const std::size_t open = loadFrom.find('(');
    if (open == std::string_view::npos || open == 0)
        return {};
    return loadFrom.substr(open);
}
}  // namespace

Source FindSource(std::string_view loadFrom, const SourceLabels& labels) noexcept {
    if (loadFrom == labels.userRun)
        return Source::kUserRun;
    const std::string_view machine = MachineKeyPart(loadFrom);
    if (machine == "(Machine Run)")
        return Source::kMachineRun;
    if (machine == "(Machine RunOnce)")
        return Source::kMachineRunOnce;
    if (machine == "(Machine RunOnceEx)")
        return Source::kMachineRunOnceEx;
    if (machine == "(Machine RunServices)")
        return Source::kMachineRunServices;
    if (machine == "(Machine Run 32-bit)")
        return Source::kMachineRun32;
    if (machine == "(Machine RunOnce 32-bit)")
        return Source::kMachineRunOnce32;
    if (machine == "(Machine RunOnceEx 32-bit)")
        return Source::kMachineRunOnceEx32;
    if (machine == "(Machine RunServices 32-bit)")
        return Source::kMachineRunServices32;
    if (machine == "(Machine Run 64-bit)")
        return Source::kMachineRun64;
    if (machine == "(Machine RunOnce 64-bit)")
        return Source::kMachineRunOnce64;
    if (machine == "(Machine RunOnceEx 64-bit)")
        return Source::kMachineRunOnceEx64;
    if (machine == "(Machine RunServices 64-bit)")
        return Source::kMachineRunServices64;
    if (loadFrom == labels.startupCurrentUser)
        return Source::kStartupCurrentUser;
    if (loadFrom == labels.startupAllUsers)
        return Source::kStartupAllUsers;
    if (loadFrom == labels.winIniLoad)
        return Source::kWinIniLoad;
    if (loadFrom == labels.winIniRun)
        return Source::kWinIniRun;
    return Source::kNone;
}

std::string PlaceOf(std::string_view loadFrom, const SourceLabels& labels,
                    platform::RegView ownView) {
    const Source source = FindSource(loadFrom, labels);
    switch (source) {
        case Source::kNone:
            return {};
        case Source::kUserRun:
            return "HKCU\\Run";
        case Source::kStartupCurrentUser:
            return "Startup user";
        case Source::kStartupAllUsers:
            return "Startup all";
        case Source::kWinIniLoad:
            return "win.ini load";
        case Source::kWinIniRun:
            return "win.ini run";
        default:
            break;
    }
    const auto place = RegistryPlaceOf(source);
    if (!place) {
        return {};
    }
    const platform::RegView view = place->view == platform::RegView::kOnly ? ownView : place->view;
    std::string text = "HKLM\\" + std::string(place->keyName);
    if (view != platform::RegView::kOnly) {
        text += view == platform::RegView::k32 ? " 32-bit" : " 64-bit";
    }
    return text;
}

std::string RecordLoadFrom(std::string_view loadFrom, platform::RegView ownView) {
    const std::string_view machine = MachineKeyPart(loadFrom);
    if (ownView == platform::RegView::kOnly || machine.size() < 2 ||
        machine.find("bit)") != std::string_view::npos) {
        return std::string(loadFrom);
    }
    for (const std::string_view key : {"(Machine Run)", "(Machine RunOnce)",
                                       "(Machine RunOnceEx)", "(Machine RunServices)"}) {
        if (machine == key) {
            std::string label(loadFrom.substr(0, loadFrom.size() - 1));
            label += ownView == platform::RegView::k32 ? " 32-bit)" : " 64-bit)";
            return label;
        }
    }
    return std::string(loadFrom);
}

std::string StoredRecordLoadFrom(std::string_view loadFrom, platform::RegView ownView) {
    return RecordLoadFrom(loadFrom, ownView == platform::RegView::kOnly ? ownView
                                                                        : platform::RegView::k32);
}

bool IsSafeTaskName(std::string_view name) noexcept {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return !IsDeviceName(name);
}

bool IsRecordedStatus(std::string_view status, const StatusTexts& texts) noexcept {
    return status == texts.disabled;
}

Status WriteShortcut(platform::Shell& shell, std::string_view path, std::string_view target) {
    return shell.WriteShortcut(path, target);
}

std::string ApplyEngine::StartupFolder(Source source) {
    return GetShellFolder(ports_.shell, source == Source::kStartupCurrentUser
                                            ? platform::Shell::kCsidlStartup
                                            : platform::Shell::kCsidlCommonStartup);
}

SourceResult ApplyEngine::Check(const StartupRow& row, bool takingOut) {
    const StartupItem& item = row.item;
    const Source source = FindSource(item.LoadFrom, labels_);
    if (source == Source::kNone) {
        return Refused(Problem::kUnknownSource);
    }
    if (!IsStartupFolder(source)) {
        return {};
    }
    if (!IsSafeTaskName(item.TaskName)) {
        return Refused(Problem::kUnsafeName);
    }
    const std::string folder = StartupFolder(source);
    if (folder.empty()) {
        return Refused(Problem::kNoFolder);
    }
    // A plain file "Tool" beside the shortcut "Tool.lnk" is listed under the same name: the row
    // found as the plain file must never delete the shortcut.
    if (takingOut && !row.file.empty() && TaskNameForFile(row.file) == row.file) {
        return Refused(Problem::kNotAShortcut);
    }
    if (takingOut && !ports_.files.FileExists(folder + "\\" + item.TaskName + ".lnk")) {
        // The file the row stands for may be no shortcut (readme.txt, Tool.LNK): deleting
        // "<name>.lnk" would leave it where it is while the entry was recorded as disabled.
        std::vector<std::string> names;
        if (ports_.files.ListFiles(folder, names) == kOk) {
            for (const std::string& name : names) {
                if (EqualIgnoringAsciiCase(TaskNameForFile(name), item.TaskName)) {
                    return Refused(Problem::kNotAShortcut);
                }
            }
        }
    }
    return {};
}

SourceResult ApplyEngine::Capture(const StartupItem& item, CapturedEntry& captured) {
    startup::LoadSourceLabels(ports_.language, labels_);
    const Source source = FindSource(item.LoadFrom, labels_);
    CapturedEntry read;
    read.entry.place = PlaceOf(item.LoadFrom, labels_, ports_.registry.OwnView());
    read.entry.name = item.TaskName;
    if (const auto place = RegistryPlaceOf(source)) {
        Reg1 reg1(ports_.registry);
        PlaceReg1(reg1, *place, item.TaskName);
        const Status status = reg1.ReadRaw(read.entry.type, read.entry.bytes);
        if (status == platform::kErrorFileNotFound) {
            captured = CapturedEntry{};  // already gone: nothing to take out, nothing to keep
            return {};
        }
        if (status != kOk) {
            return Refused(Problem::kNotKept, status);
        }
        read.kept = true;
        read.location = ValueText(read.entry.type, read.entry.bytes);
    } else if (IsStartupFolder(source)) {
        const std::string folder = StartupFolder(source);
        if (folder.empty()) {
            return Refused(Problem::kNoFolder);
        }
        const std::string path = folder + "\\" + item.TaskName + ".lnk";
        read.entry.link = true;
        const Status status = ports_.files.ReadFile(path, read.entry.bytes);
        if (status == platform::kErrorFileNotFound || status == platform::kErrorPathNotFound) {
            captured = CapturedEntry{};
            return {};
        }
        if (status != kOk) {
            return Refused(Problem::kNotKept, status);
        }
        read.kept = true;
        // As the scan reads it: a link whose target the shell cannot give has none.
        std::string target;
        read.location = ports_.shell.ReadShortcutTarget(path, target) == kOk ? target : "";
    } else if (IsWinIni(source)) {
        const std::string file = WinIniPath(ports_.files);
        if (file.empty()) {
            return Refused(Problem::kNoFolder);
        }
        std::string line = ReadIniText(ports_.ini, kWinIniSection,
                                       source == Source::kWinIniLoad ? kWinIniLoadKey
                                                                     : kWinIniRunKey,
                                       file);
        if (!line.empty()) {
            read.location = std::move(line);
        }
    }
    captured = std::move(read);
    return {};
}

const KeptEntry* ApplyEngine::FindKept(const StartupItem& item) const {
    const std::string place = PlaceOf(item.LoadFrom, labels_, ports_.registry.OwnView());
    for (const std::vector<KeptEntry>* list : {&captured_, &kept_}) {
        for (const KeptEntry& e : *list) {
            if (e.place == place && e.name == item.TaskName) {
                return &e;
            }
        }
    }
    return nullptr;
}

SourceResult ApplyEngine::DisableItem(const StartupItem& item) {
    startup::LoadSourceLabels(ports_.language, labels_);
    const Source source = FindSource(item.LoadFrom, labels_);
    if (const auto place = RegistryPlaceOf(source)) {
        Reg1 reg1(ports_.registry);
        PlaceReg1(reg1, *place, item.TaskName);
        return FromStatus(reg1.DeleteValue());
    }
    if (IsStartupFolder(source)) {
        if (!IsSafeTaskName(item.TaskName)) {
            return Refused(Problem::kUnsafeName);
        }
        const std::string folder = StartupFolder(source);
        if (folder.empty()) {
            return Refused(Problem::kNoFolder);
        }
        // Not forced: a read-only shortcut stays, and says so.
        const Status status = ports_.files.RemoveFile(folder + "\\" + item.TaskName + ".lnk");
        const bool gone =
            status == platform::kErrorFileNotFound || status == platform::kErrorPathNotFound;
        return FromStatus(gone ? kOk : status);
    }
    if (IsWinIni(source)) {
        const std::string file = WinIniPath(ports_.files);
        if (file.empty()) {
            return Refused(Problem::kNoFolder);
        }
        return FromStatus(
            ClearIniText(ports_.ini, kWinIniSection,
                         source == Source::kWinIniLoad ? kWinIniLoadKey : kWinIniRunKey, file));
    }
    return Refused(Problem::kUnknownSource);
}

SourceResult ApplyEngine::RestoreItem(const StartupItem& item) {
    startup::LoadSourceLabels(ports_.language, labels_);
    const Source source = FindSource(item.LoadFrom, labels_);
    StartupApproval approval(ports_.registry);
    if (const auto place = RegistryPlaceOf(source)) {
        Reg1 reg1(ports_.registry);
        PlaceReg1(reg1, *place, item.TaskName);
        const KeptEntry* kept = FindKept(item);
        Status written = kOk;
        if (kept && !kept->link) {
            written = reg1.WriteRaw(kept->type, kept->bytes);
        } else {
            reg1.SetValueData(item.Location);
            written = reg1.WriteValue();
        }
        if (written != kOk) {
            return FromStatus(written);
        }
        // Back in its key, but Windows would still not start it while its own mark says so.
        const auto mark = ApprovalKeyForRun(place->root, place->keyName, place->view,
                                            ports_.registry.OwnView());
        return FromStatus(mark ? approval.Clear(*mark, item.TaskName) : kOk);
    }
    if (IsStartupFolder(source)) {
        if (!IsSafeTaskName(item.TaskName)) {
            return Refused(Problem::kUnsafeName);
        }
        const std::string folder = StartupFolder(source);
        if (folder.empty()) {
            return Refused(Problem::kNoFolder);
        }
        const std::string file = item.TaskName + ".lnk";
        const KeptEntry* kept = FindKept(item);
        const Status written =
            kept && kept->link
                ? ports_.files.WriteFileAtomic(folder + "\\" + file, kept->bytes)
                : WriteShortcut(ports_.shell, folder + "\\" + file, item.Location);
        if (written != kOk) {
            return FromStatus(written);
        }
        return FromStatus(
            approval.Clear(ApprovalKeyForFolder(source == Source::kStartupAllUsers), file));
    }
    if (IsWinIni(source)) {
        const std::string file = WinIniPath(ports_.files);
        if (file.empty()) {
            return Refused(Problem::kNoFolder);
        }
        return FromStatus(WriteIniText(
            ports_.ini, kWinIniSection,
            source == Source::kWinIniLoad ? kWinIniLoadKey : kWinIniRunKey, file, item.Location));
    }
    return Refused(Problem::kUnknownSource);
}

void ApplyEngine::AppendUnlistedRecords(const StatusTexts& texts,
                                        std::vector<StartupItem>& records) const {
    std::vector<bool> standsFor(snapshot_.Count(), false);
    for (const StartupRow& row : list_.Rows()) {
        if (row.entry < standsFor.size()) {
            standsFor[row.entry] = true;
        }
    }
    // A disabled entry that no row stands for any more (the rows were replaced) still lives
    // only in the record file: dropping its record would lose it.
    for (std::size_t e = 0; e < standsFor.size(); ++e) {
        if (!standsFor[e] && IsRecordedStatus(snapshot_.Item(e).Status, texts)) {
            records.push_back(snapshot_.Item(e));
        }
    }
}

std::vector<StartupItem> ApplyEngine::RecordsToKeep(const StatusTexts& texts) const {
    std::vector<StartupItem> records;
    for (const StartupRow& row : list_.Rows()) {
        if (IsRecordedStatus(row.item.Status, texts)) {
            records.push_back(row.item);
        }
    }
    AppendUnlistedRecords(texts, records);
    return records;
}

std::vector<StartupItem> ApplyEngine::KnownRecords(const StatusTexts& texts) const {
    // What was recorded as the apply began counts too: an entry put back since is known, and
    // its record is to go.
    std::vector<StartupItem> known = knownBefore_;
    for (std::size_t e = 0; e < snapshot_.Count(); ++e) {
        if (IsRecordedStatus(snapshot_.Item(e).Status, texts)) {
            known.push_back(snapshot_.Item(e));
        }
    }
    return known;
}

Status ApplyEngine::WriteRecords(const std::vector<StartupItem>& records) {
    const StatusTexts texts = LoadStatusTexts(ports_.language);
    std::vector<StartupItem> labelled = records;
    for (StartupItem& item : labelled) {
        item.LoadFrom = RecordLoadFrom(item.LoadFrom, ports_.registry.OwnView());
    }
    RecordStore store(ports_);
    return store.Write(labelled, KnownRecords(texts), captured_);
}

Status ApplyEngine::SaveDisabledItems() {
    if (unreadRecords_ != kOk) {
        return unreadRecords_;
    }
    try {
        const StatusTexts texts = LoadStatusTexts(ports_.language);
        std::vector<StartupItem> records = RecordsToKeep(texts);
        profileItems_ = records;
        profileItems_.emplace_back();
        return WriteRecords(records);
    } catch (const std::bad_alloc&) {
        return 8;  // ERROR_NOT_ENOUGH_MEMORY
    }
}

SourceResult ApplyEngine::TakeOut(const StartupItem& item,
                                  const std::optional<CapturedEntry>& captured) {
    if (captured && captured->kept) {
        // The record holds what was read as the apply began; the lock it waited for may have
        // given another program time to change the entry. Something else now stays.
        CapturedEntry now;
        const SourceResult read = Capture(item, now);
        if (!read.ok()) {
            return read;
        }
        if (now.kept && now != *captured) {
            return Refused(Problem::kChanged);
        }
    }
    return DisableItem(item);
}

ApplyReport ApplyEngine::ApplyNow() {
    ApplyReport report;
    report.recordPath = RecordFilePath(ports_.files);
    if (unreadRecords_ != kOk) {
        report.applied = false;
        report.recordStatus = unreadRecords_;
        return report;
    }
    // Every registry change of the apply is journaled as one run, backed up before it is made.
    const journal::RunScope journaled(ports_.registry, "startup");
    const StatusTexts texts = LoadStatusTexts(ports_.language);
    startup::LoadSourceLabels(ports_.language, labels_);
    kept_ = RecordStore(ports_).ReadKept();
    captured_.clear();
    knownBefore_.clear();
    knownBefore_ = KnownRecords(texts);

    // 1. What each row needs, against its own entry's last applied status; refusals known
    //    before anything is touched.
    std::vector<Step> steps(list_.Count());
    for (std::size_t r = 0; r < list_.Count(); ++r) {
        const StartupItem& item = list_.Row(r).item;
        Step& step = steps[r];
        const std::size_t entry = list_.Row(r).entry;
        step.hasEntry = entry < snapshot_.Count();
        if (step.hasEntry) {
            step.last = snapshot_.Item(entry).Status;
            if (step.last == item.Status) {
                continue;
            }
            const bool outNow = item.Status == texts.disabled || item.Status == texts.removed;
            if (outNow) {
                // Only an entry applied as Enabled (or that Windows disabled) is in its source;
                // any other lives in the record file alone (or nowhere), and leaving the list is
                // all it needs.
                step.action = texts.InSource(step.last) ? Action::kTakeOut : Action::kRecordOnly;
            } else if (item.Status == texts.enabled) {
                step.action = Action::kPutBack;
            } else {
                step.action = Action::kRecordOnly;
            }
        } else if (item.Status == texts.enabled) {
            step.action = Action::kPutBack;
        }
        if (step.action == Action::kTakeOut || step.action == Action::kPutBack) {
            step.refusal = Check(list_.Row(r), step.action == Action::kTakeOut);
            const bool recorded = step.action == Action::kTakeOut && item.Status == texts.disabled;
            // The source may have changed since the scan: the record is of what is there now.
            CapturedEntry captured;
            if (step.refusal.ok() && recorded) {
                step.refusal = Capture(item, captured);
            }
            const StartupItem record = AsTakenOut(item, captured);
            if (step.refusal.ok() && recorded && !FitsRecordForm(record)) {
                step.refusal = Refused(Problem::kNoRecordForm);
            }
            if (step.refusal.ok() && recorded && !FitsCodePage(ports_.codec, record)) {
                step.refusal = Refused(Problem::kNotInCodePage);
            }
            if (step.refusal.ok() && recorded) {
                if (captured.kept) {
                    captured_.push_back(captured.entry);
                }
                step.captured = std::move(captured);
            }
        }
    }
    // The status a row keeps when its source cannot be changed: the one its entry really has.
    const auto keptStatus = [&](const Step& step) {
        return step.hasEntry ? step.last : texts.disabled;
    };

    // 2. Record first: every entry about to be disabled, and every entry about to be put back
    //    (until it is back), so that a stop at any later point loses none of them.
    {
        std::vector<StartupItem> records;
        for (std::size_t r = 0; r < list_.Count(); ++r) {
            const Step& step = steps[r];
            StartupItem item = step.refusal.ok() ? AsTakenOut(list_.Row(r).item, step.captured)
                                                 : list_.Row(r).item;
            if (!step.refusal.ok() || step.action == Action::kPutBack) {
                item.Status = keptStatus(step);
            }
            if (IsRecordedStatus(item.Status, texts)) {
                records.push_back(std::move(item));
            }
        }
        AppendUnlistedRecords(texts, records);
        if (!records.empty()) {
            const Status status = WriteRecords(records);
            if (status != kOk) {
                report.applied = false;
                report.recordStatus = status;
                return report;
            }
        }
        // Written by this apply: what of it is not recorded at the end was put back or failed
        // for good, and goes.
        knownBefore_.insert(knownBefore_.end(), records.begin(), records.end());
    }

    // 3. The sources, row by row in list order; the snapshot learns each applied status.
    for (std::size_t r = 0; r < list_.Count(); ++r) {
        StartupRow& row = list_.Row(r);
        const Step& step = steps[r];
        if (step.action == Action::kNone) {
            continue;
        }
        SourceResult result = step.refusal;
        if (result.ok()) {
            if (step.action == Action::kTakeOut) {
                result = TakeOut(row.item, step.captured);
            } else if (step.action == Action::kPutBack) {
                result = RestoreItem(row.item);
            }
        }
        if (!result.ok()) {
            report.failures.push_back(
                EntryFailure{row.item, step.action == Action::kTakeOut, result});
            row.item.Status = keptStatus(step);
            continue;
        }
        if (step.action == Action::kTakeOut) {
            row.item = AsTakenOut(std::move(row.item), step.captured);
        }
        if (step.hasEntry) {
            snapshot_.Item(row.entry).Status = row.item.Status;
            snapshot_.Item(row.entry).Location = row.item.Location;
        } else {
            row.entry = snapshot_.Grow(row.item, row.file);
        }
    }

    // 4. Removed rows leave the list; their snapshot elements stay.
    for (std::size_t r = list_.Count(); r-- > 0;) {
        if (list_.Row(r).item.Status == texts.removed) {
            list_.Remove(r);
            report.removedRows.insert(report.removedRows.begin(), r);
        }
    }

    // 5. The record file as the list now stands.
    report.recordStatus = SaveDisabledItems();
    return report;
}

}  // namespace vorlane::startup
