// A machine for the startup manager's tests: fakes of every port it uses, sharing one file
// system, with the two Startup folders and the Windows folder in place and the English texts
// (no pack: every lookup gives its default).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_shell.h"
#include "language/language.h"
#include "startup/startup_item.h"

namespace vorlane::startup {
// Rows in a failure message as their six fields.
inline void PrintTo(const StartupItem& item, std::ostream* os) {
    *os << '{' << item.TaskName << " | " << item.Status << " | " << item.LoadFrom << " | "
        << item.User << " | " << item.When << " | " << item.Location << '}';
}
}  // namespace vorlane::startup

namespace vorlane::startup::test_world {

inline constexpr char kUserStartup[] =
    "C:\\Users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
inline constexpr char kCommonStartup[] =
    "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
inline constexpr char kWinIni[] = "C:\\WINDOWS\\win.ini";
inline constexpr char kRecordFile[] = "C:\\WINDOWS\\SaveProf.pro";
inline constexpr char kRunPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char kRunOncePath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr char kLangFolder[] = "C:\\Program Files\\Vorlane\\Lang\\";

// The English labels and texts, as the rows carry them.
inline constexpr char kUserRun[] = "Registry(User Run)";
inline constexpr char kMachineRun[] = "Registry(Machine Run)";
inline constexpr char kStartupUser[] = "StartUp (Current User)";
inline constexpr char kStartupAll[] = "StartUp (All Users)";
inline constexpr char kWinIniLoad[] = "Win.ini Load";
inline constexpr char kWinIniRun[] = "Win.ini Run";

struct World {
    World() {
        shell.SetSpecialFolder(platform::Shell::kCsidlStartup, kUserStartup);
        shell.SetSpecialFolder(platform::Shell::kCsidlCommonStartup, kCommonStartup);
        language.SetLanguageFile("English.ini");
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    StartupPorts ports() { return StartupPorts{registry, files, ini, shell, language}; }

    // A language pack in the Lang folder, made the current one.
    void UsePack(const std::string& name, const std::string& text) {
        files.AddFile(kLangFolder + name, text);
        language.SetLanguageFile(name);
    }
    void SeedRun(platform::RegHandle root, std::string_view name, std::string_view data,
                 std::string_view path = kRunPath) {
        registry.SeedString(root, path, name, data);
    }
    std::optional<std::string> RunValue(platform::RegHandle root, std::string_view name,
                                        std::string_view path = kRunPath) const {
        auto bytes = registry.ValueBytes(root, path, name);
        if (bytes && !bytes->empty() && bytes->back() == '\0') {
            bytes->pop_back();
        }
        return bytes;
    }
    void SeedShortcut(std::string_view folder, std::string_view file, std::string_view target) {
        shell.AddShortcut(std::string(folder) + "\\" + std::string(file), target);
    }
    // The target of a shortcut file, or nothing when there is no shortcut there.
    std::optional<std::string> Shortcut(std::string_view folder, std::string_view file) {
        std::string target;
        if (shell.ReadShortcutTarget(std::string(folder) + "\\" + std::string(file), target) !=
            platform::kOk) {
            return std::nullopt;
        }
        return target;
    }
    void SeedWinIni(std::string_view key, std::string_view value) {
        ini.WriteString(kWinIni, "windows", key, value);
    }
    std::string WinIniValue(std::string_view key) {
        std::string value;
        ini.ReadString(kWinIni, "Windows", key, "<missing>", 4096, value);
        return value;
    }

    fakes::FakeFiles files;
    fakes::FakeIni ini{files};
    fakes::FakeShell shell{files};
    fakes::FakeRegistry registry;
    fakes::FakeClock clock;
    fakes::FakeSettings settings;
    language::Language language{files, ini, clock, settings};
};

inline StartupItem Item(std::string task, std::string status, std::string loadFrom,
                        std::string user, std::string when, std::string location) {
    return StartupItem{std::move(task), std::move(status), std::move(loadFrom),
                       std::move(user), std::move(when),   std::move(location)};
}

// A record of the English kind, as SaveProf.pro holds it.
inline StartupItem Disabled(std::string task, std::string loadFrom, std::string location) {
    const bool user = loadFrom == kUserRun || loadFrom == kStartupUser;
    return Item(std::move(task), "Disabled", std::move(loadFrom),
                user ? "Current User" : "All Users",
                user ? "Current User logs On" : "Any User Logs On", std::move(location));
}

inline std::vector<std::string> TaskNames(const StartupList& list) {
    std::vector<std::string> names;
    for (const StartupRow& row : list.Rows()) {
        names.push_back(row.item.TaskName);
    }
    return names;
}

}  // namespace vorlane::startup::test_world
