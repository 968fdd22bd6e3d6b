// Our own importer of registry files: it puts a journal's backup back without the Registry
// Editor (which may be missing, or disabled by policy), and reads what `reg export` writes.
// Keys go by their full path: HKEY_CURRENT_USER (HKCU) and HKEY_LOCAL_MACHINE (HKLM) only. On
// 64-bit Windows every path is taken in the 64-bit view, where "SOFTWARE\WOW6432Node\..." is
// the 32-bit view's key, as the Registry Editor takes it.
#pragma once

#include <string>
#include <vector>

#include "journal/reg_file.h"
#include "platform/registry.h"

namespace vorlane::journal {

struct ImportResult {
    // One row per line acted on (or, in a preview, to be acted on), in file order:
    // "delete key PATH", "set PATH\NAME (REG_SZ) = ...", "delete value PATH\NAME".
    std::vector<std::string> rows;
    // Rows of what could not be written, each with why; the import goes on past them.
    std::vector<std::string> failures;
    // Why nothing was written at all (a file that did not parse, a root we do not write).
    std::string refused;
};

// Applies `file` to `registry` in file order; a preview writes nothing and gives the same rows.
ImportResult ImportRegFile(platform::Registry& registry, const RegFileParse& file, bool preview);

}  // namespace vorlane::journal
