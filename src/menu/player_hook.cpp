#include "menu/player_hook.h"

namespace vorlane::menu {

namespace {

// Only ASCII letters are folded. Class names we look for are ASCII, so folding the rest (which
// would need the code page) cannot make or break a match of ours.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// A chain longer than the number of window handles a session can hold is corrupt (a window
// destroyed and its handle reused while we walk); stop rather than walk forever.
constexpr int kMaxChainLength = 65536;

}  // namespace

unsigned FilterPlayerMessage(unsigned message, std::uintptr_t wParam) noexcept {
    if (message == kWmRButtonDown)
        return kWmNull;
    if (message == kWmKeyDown && wParam == kVkApps)
        return kWmNull;
    return message;
}

WindowId FindPlayerWindow(WindowId menu, ChildWindowChain& chain,
                          std::string_view playerClass) noexcept {
    try {
        const std::string wanted = LowerAscii(playerClass);
        WindowId window = chain.FirstChild(menu);
        for (int steps = 0; window != 0 && steps < kMaxChainLength; ++steps) {
            std::string name = chain.ClassName(window);
            if (name.size() >= kClassNameBufferSize)
                name.resize(kClassNameBufferSize - 1);
            if (LowerAscii(name).find(wanted) != std::string::npos)
                return window;
            window = chain.NextSibling(window);
        }
    } catch (...) {
        // Out of memory while copying a class name: treat as not found.
    }
    return 0;
}

}  // namespace vorlane::menu
