// Registry files as Windows' Registry Editor writes and reads them: "Windows Registry Editor
// Version 5.00" text in UTF-16LE with a byte-order mark and CRLF line ends, and the older
// "REGEDIT4" text in the ANSI code page (read only). A backup of what a run is about to change is
// written in this form, so that Windows' own `reg import` puts it back, and the journal's restore
// reads it, and what `reg export` writes, with ParseRegFile.
//
// Inside, names and string data are UTF-8, as the registry port carries them: string types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-8 with their NULs where they were stored, other
// types the stored bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_codec.h"

namespace vorlane::journal {

// One line of a key's block: a value set to `data` of `type`, or (remove) the value deleted.
// The key's default value has the empty name and isDefault set ("@" in the file).
struct RegFileValue {
    std::string name;
    bool isDefault = false;
    bool remove = false;
    std::uint32_t type = 0;
    std::string data;

    bool operator==(const RegFileValue&) const = default;
};

// One key block: "[path]" with its values, or "[-path]" (remove) deleting the key and everything
// below it. `path` is the full path as the file names it, its root spelt out
// ("HKEY_CURRENT_USER\Software\..."); the machine's 32-bit view is named as Windows names it,
// through "SOFTWARE\WOW6432Node".
struct RegFileKey {
    std::string path;
    bool remove = false;
    std::vector<RegFileValue> values;

    bool operator==(const RegFileKey&) const = default;
};

// The file's bytes for `keys`, in order: UTF-16LE with its byte-order mark, the version 5.00
// header, CRLF line ends, a blank line after each block. REG_SZ goes as a quoted string when it
// is one string with one closing NUL and no line break; anything else (a NUL inside, no NUL, a
// line break) goes as hex(1), so that it comes back byte for byte. REG_DWORD as dword:, binary as
// hex:, every other type as hex(N) of its stored bytes (strings as UTF-16LE). Long hex lines are
// continued with "\" as the Registry Editor does. Empty when a name or string is not UTF-8.
std::string WriteRegFile(const std::vector<RegFileKey>& keys);

struct RegFileParse {
    std::vector<RegFileKey> keys;
    // Empty when the whole file was read; else what stopped it, with its line number. Nothing
    // of a file that does not parse whole is meant to be applied.
    std::string error;
};

// Reads a version 5.00 file (UTF-16LE with its mark) or a REGEDIT4 file, whose text, quoted
// strings and hex(2)/hex(7) data are in the ANSI code page (`codec` reads them; without one such
// a file is refused). Comments (";"), blank lines and "\" line continuations are taken as the
// Registry Editor takes them; "\\", "\"" and "\n" are the escapes of a quoted string.
RegFileParse ParseRegFile(std::string_view bytes, platform::TextCodec* codec = nullptr);

}  // namespace vorlane::journal
