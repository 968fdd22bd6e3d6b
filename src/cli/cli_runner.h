// vorlane.exe with arguments: parses them, does what they ask without any window, writes the
// result to standard output or to the /out file, and gives the exit code.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "ui/services.h"

namespace vorlane::cli {

struct CliPorts {
    const ui::Services& services;
    platform::Console& console;
};

// `args` are the arguments after the program's name, UTF-8.
int RunCommandLine(const std::vector<std::string>& args, const CliPorts& ports);

}  // namespace vorlane::cli
