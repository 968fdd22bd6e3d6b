// The single-instance marker: a named mutex that the first running copy of the program owns.
// A copy asks afresh each time whether another copy runs; when the copy that owned the mutex
// has quit, the next one to ask takes it over and is from then on the first. Mutex ownership
// belongs to a thread: create the marker and ask on the same (the GUI) thread.
#pragma once

#include "platform/win32/handles.h"

namespace vorlane::win32 {

class InstanceMarker {
public:
    // Creates (or opens) the mutex `name` (UTF-8) and tries to own it without waiting.
    explicit InstanceMarker(const char* name) noexcept;
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;
    // Gives up ownership, so the next copy that asks becomes the first.
    ~InstanceMarker();

    // True while another copy holds the mutex. False when this copy owns it, including when it
    // has just taken it over from a copy that quit (or crashed), and when the mutex could not be
    // made at all (nothing to compare with: this copy goes on as if alone).
    bool AnotherRunning() noexcept;

private:
    bool TryOwn() noexcept;

    UniqueHandle mutex_;
    bool owned_ = false;
};

}  // namespace vorlane::win32
