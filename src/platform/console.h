// Where the command line's output goes: the console the program was started from, or the file
// or pipe its standard output was redirected to. Texts are UTF-8.
#pragma once

#include <string_view>

namespace vorlane::platform {

class Console {
public:
    virtual ~Console() = default;
    // Standard output. False when the write failed (a closed pipe, a full disk); a program that
    // has nowhere to write (started from Explorer) drops the text and gives true.
    virtual bool Write(std::string_view utf8) = 0;
    // Standard error, for messages; dropped when there is none.
    virtual void WriteError(std::string_view utf8) = 0;
    // True once the user asked the command to stop (Ctrl+C or Ctrl+Break on the console).
    virtual bool StopRequested() { return false; }
};

}  // namespace vorlane::platform
