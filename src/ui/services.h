// What the windows are given to work with: the platform's ports, made once at start, and the one
// program-wide language. Every window reaches the platform only through these, so a test can
// hand a window fakes, and a text set by the language's caption pass reaches every window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "language/language.h"
#include "platform/browser.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/session.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/text_codec.h"

namespace vorlane::ui {

struct Services {
    platform::Registry& registry;
    platform::Files& files;
    platform::Ini& ini;
    platform::Shell& shell;
    platform::Processes& processes;
    platform::Settings& settings;
    platform::Clock& clock;
    platform::Session& session;
    platform::Browser& browser;
    platform::TextCodec& codec;
    language::Language& language;
    // Where SQLite opens a browser database that `files` names: the path itself when empty, as
    // in the program; tests point it at real files.
    std::function<std::string(std::string_view)> databasePath = {};
};

}  // namespace vorlane::ui
