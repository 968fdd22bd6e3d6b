// A machine for the command line's tests: fakes of every port, Windows-1252 as the code page,
// and a console that keeps what was written to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_runner.h"
#include "fakes/fake_browser.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_files.h"
#include "fakes/fake_ini.h"
#include "fakes/fake_processes.h"
#include "fakes/fake_registry.h"
#include "fakes/fake_session.h"
#include "fakes/fake_settings.h"
#include "fakes/fake_shell.h"
#include "fakes/fake_text_codec.h"
#include "language/language.h"
#include "platform/console.h"
#include "ui/services.h"

namespace vorlane::cli::test_world {

class RecordingConsole : public platform::Console {
public:
    std::string out;
    std::string err;
    bool failWrites = false;
    // Asks to stop once it has been asked this many times (never when negative).
    int stopAfter = -1;
    bool Write(std::string_view utf8) override {
        if (failWrites) {
            return false;
        }
        out += utf8;
        return true;
    }
    void WriteError(std::string_view utf8) override { err += utf8; }
    bool StopRequested() override { return stopAfter >= 0 && stopAfter-- == 0; }
};

struct World {
    World() { language.SetLanguageFile("English.ini"); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int Run(std::vector<std::string> args) {
        console.out.clear();
        console.err.clear();
        return RunCommandLine(args, CliPorts{services, console});
    }

    fakes::FakeFiles files;
    fakes::FakeIni ini{files};
    fakes::FakeShell shell{files};
    fakes::FakeRegistry registry;
    fakes::FakeProcesses processes;
    fakes::FakeSettings settings;
    fakes::FakeClock clock;
    fakes::FakeSession session;
    fakes::FakeBrowser browser;
    language::Language language{files, ini, clock, settings};
    fakes::FakeTextCodec codec;
    ui::Services services{registry, files,   ini,     shell, processes, settings,
                          clock,    session, browser, codec, language};
    RecordingConsole console;
};

}  // namespace vorlane::cli::test_world
