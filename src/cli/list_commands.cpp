#include "cli/list_commands.h"

#include <cstddef>
#include <functional>

#include "startup/startup_scan.h"

namespace vorlane::cli {

namespace {

class CollectedPrograms : public uninstall::UninstallList {
public:
    std::vector<uninstall::UninstallRow> rows;
    void Clear() override { rows.clear(); }
    void Add(const uninstall::UninstallRow& row) override { rows.push_back(row); }
    std::size_t Count() const override { return rows.size(); }
};

}  // namespace

std::string ProgramLocation(const uninstall::UninstallRow& row) {
    return platform::LocationLabel(row.location);
}

std::vector<uninstall::UninstallRow> ProgramRows(platform::Registry& registry) {
    CollectedPrograms list;
    uninstall::Catalogue catalogue(registry, list);
    catalogue.ShowUninstallList();
    return std::move(list.rows);
}

StartupRows ListStartup(const startup::StartupPorts& ports) {
    startup::StartupList list;
    startup::StartupScan scan(ports, list);
    StartupRows result;
    // Each step of the manager's full scan in its order, so that every row is known by the
    // step that appended it; a native test holds this to the same rows as FullScan.
    const auto step = [&](std::string source, const std::function<void()>& run) {
        const std::size_t before = list.Count();
        run();
        for (std::size_t i = before; i < list.Count(); ++i) {
            result.rows.push_back(SourcedStartupItem{list.Row(i).item, source});
        }
    };
    const std::string runParent = "\\" + std::string(startup::kRunKeyParent);
    scan.LoadSourceLabels();
    step("HKCU" + runParent + "Run",
         [&] { scan.SetRegRunIntoList(platform::kHkeyCurrentUser, "Run"); });
    // On 64-bit Windows both views are named, each machine key of the other view following
    // its counterpart, as in the manager's scan.
    const platform::RegView own = ports.registry.OwnView();
    const platform::RegView other = platform::OtherView(own);
    const auto viewSuffix = [](platform::RegView view) {
        switch (view) {
            case platform::RegView::k32:
                return std::string(" (32-bit)");
            case platform::RegView::k64:
                return std::string(" (64-bit)");
            default:
                return std::string();
        }
    };
    for (const char* key : {"Run", "RunOnce", "RunOnceEx", "RunServices"}) {
        step("HKLM" + runParent + key + viewSuffix(own),
             [&] { scan.SetRegRunIntoList(platform::kHkeyLocalMachine, key); });
        if (other != platform::RegView::kOnly) {
            step("HKLM" + runParent + key + viewSuffix(other),
                 [&] { scan.SetRegRunIntoList(platform::kHkeyLocalMachine, key, other); });
        }
    }
    // win.ini's two values come from one step; the TaskName tells which one a row is.
    step("win.ini", [&] { scan.SetWinIniIntoList(); });
    for (SourcedStartupItem& row : result.rows) {
        if (row.source == "win.ini") {
            row.source = row.item.TaskName == startup::kWinIniLoadTaskName ? "win.ini load"
                                                                           : "win.ini run";
        }
    }
    step("Startup folder", [&] { scan.SetStartupFolderIntoList(); });
    // The folder step lists the current user's folder, then the all-users one; the label
    // tells them apart.
    for (SourcedStartupItem& row : result.rows) {
        if (row.source == "Startup folder") {
            row.source = row.item.LoadFrom == scan.labels().startupCurrentUser
                             ? "Startup folder (current user)"
                             : "Startup folder (all users)";
        }
    }
    step("Disabled entries (" + std::string(startup::kRecordFileName) + ")",
         [&] { result.disabledEntries = scan.LoadDisabledItems(); });
    return result;
}

}  // namespace vorlane::cli
