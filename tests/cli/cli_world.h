// A machine for the command line's tests: fakes of every port, a code page that is Latin-1
// (what Windows-1252 is for the letters the fixtures use) and a console that keeps what was
// written to it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/services.h"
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
#include "language/language.h"
#include "platform/console.h"
#include "platform/text_codec.h"

namespace vorlane::cli::test_world {

class Latin1Codec : public platform::TextCodec {
public:
    std::string AnsiToUtf8(std::string_view ansi) override {
        std::string out;
        for (const char c : ansi) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                out += c;
            } else {
                out += static_cast<char>(0xC0 | (b >> 6));
                out += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        return out;
    }
    std::optional<std::string> Utf8ToAnsi(std::string_view utf8) override {
        std::string out;
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                out += static_cast<char>(b);
            } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size()) {
                const auto next = static_cast<unsigned char>(utf8[++i]);
                out += static_cast<char>(((b & 0x03) << 6) | (next & 0x3F));
            } else {
                return std::nullopt;
            }
        }
        return out;
    }
};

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
        return RunCommandLine(args, CliPorts{services, codec, console});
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
    app::Services services{registry, files,  ini,     shell,   processes,
                           settings, clock, session, browser, language};
    Latin1Codec codec;
    RecordingConsole console;
};

}  // namespace vorlane::cli::test_world
