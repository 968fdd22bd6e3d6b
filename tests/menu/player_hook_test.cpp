/*
 * Checks two parts of the player hook: the filter, which maps a message and its wParam to the
 * message to pass on or to kWmNull, and the search for the player among a window's children. The
 * search reaches windows only through ChildWindowChain, so FakeChain can serve it from tables and
 * record which class names it asks for.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "menu/player_hook.h"

namespace vorlane::menu {
namespace {

// The meaning of wParam depends on the message, so the filter has to look at both. For a mouse
// press it carries the keys held, and the right press is swallowed whatever it holds; for kWmChar
// it is a character code, so 0x5D is a typed bracket and must pass.
TEST(PlayerHook, OnlyTheRightPressAndTheContextKeyAreSwallowed) {
    constexpr unsigned kWmLButtonDown = 0x0201;
    constexpr unsigned kWmRButtonDblClk = 0x0206;
    constexpr unsigned kWmSysKeyDown = 0x0104;
    constexpr unsigned kWmChar = 0x0102;
    constexpr unsigned kWmMouseMove = 0x0200;
    constexpr std::uintptr_t kVkReturn = 0x0D;
    constexpr std::uintptr_t kVkF10 = 0x79;
    const struct {
        const char* name;
        unsigned message;
        std::uintptr_t wParam;
        unsigned expected;
    } kCases[] = {
        {"right press", kWmRButtonDown, 0, kWmNull},
        {"right press with keys held", kWmRButtonDown, 0x0008 | 0x0004, kWmNull},
        {"context key press", kWmKeyDown, kVkApps, kWmNull},
        {"right release", kWmRButtonUp, 0, kWmRButtonUp},
        {"right double click", kWmRButtonDblClk, 0, kWmRButtonDblClk},
        {"context key release", kWmKeyUp, kVkApps, kWmKeyUp},
        {"context key as system key", kWmSysKeyDown, kVkApps, kWmSysKeyDown},
        {"context menu message", kWmContextMenu, 0, kWmContextMenu},
        {"other key press", kWmKeyDown, kVkReturn, kWmKeyDown},
        {"shift+F10 press", kWmKeyDown, kVkF10, kWmKeyDown},
        {"character 0x5D (])", kWmChar, kVkApps, kWmChar},
        {"left press", kWmLButtonDown, 0, kWmLButtonDown},
        {"mouse move with wParam 0x5D", kWmMouseMove, kVkApps, kWmMouseMove},
        {"null stays null", kWmNull, 0, kWmNull},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FilterPlayerMessage(c.message, c.wParam), c.expected);
    }
}

// A chain of children given as (handle, class name), in GetWindow order; `next` can be
// overridden to make a broken chain.
class FakeChain final : public ChildWindowChain {
public:
    std::vector<std::pair<WindowId, std::string>> children;
    // An entry here wins over the order in children, which is how a test bends the chain.
    std::map<WindowId, WindowId> next;
    // Handles in the order they were asked for, repeats included, so a test can check the path of
    // the walk.
    std::vector<WindowId> classNamesRead;
    WindowId parent = 100;

    WindowId FirstChild(WindowId window) noexcept override {
        if (window != parent || children.empty())
            return 0;
        return children.front().first;
    }
    WindowId NextSibling(WindowId window) noexcept override {
        if (auto it = next.find(window); it != next.end())
            return it->second;
        // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
        // unsigned size. The last child and an unknown handle both end in 0.
        for (std::size_t i = 0; i + 1 < children.size(); ++i) {
            if (children[i].first == window)
                return children[i + 1].first;
        }
        return 0;
    }
    // Cuts the name to leave one place of the buffer for the terminator, as a real class name read
    // into a fixed buffer would be.
    std::string ClassName(WindowId window) noexcept override {
        classNamesRead.push_back(window);
        for (const auto& [id, name] : children) {
            if (id == window)
                return name.substr(0, kClassNameBufferSize - 1);
        }
        return {};
    }
};

// The first match in chain order wins: with players at 3 and 4 the result is 3. A result of 0
// means that no child matched.
TEST(PlayerHook, FindsThePlayerByAPartOfItsClassNameInAnyCase) {
    const struct {
        const char* name;
        std::vector<std::pair<WindowId, std::string>> children;
        WindowId expected;
    } kCases[] = {
        {"only child", {{1, "VorlaneMenuPlayer"}}, 1},
        {"third child",
         {{1, "Button"}, {2, "Static"}, {3, "VorlaneMenuPlayer"}, {4, "VorlaneMenuPlayer"}},
         3},
        {"other case", {{1, "Button"}, {2, "VORLANEMENUPLAYER"}}, 2},
        {"inside a longer name", {{1, "ATL:vorlanemenuplayer.7"}}, 1},
        {"almost", {{1, "VorlaneMenuPlaye"}, {2, "Vorlane Menu Player"}}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeChain chain;
        chain.children = c.children;
        EXPECT_EQ(FindPlayerWindow(chain.parent, chain), c.expected);
    }
}

TEST(PlayerHook, SearchWithoutAMatchStopsAtTheEndOfTheChain) {
    FakeChain chain;
    chain.children = {{1, "Button"}, {2, "Static"}, {3, "Edit"}};
    EXPECT_EQ(FindPlayerWindow(chain.parent, chain), 0u);
    // Each child is read once and in order, so the search neither skips nor rereads one.
    EXPECT_EQ(chain.classNamesRead, (std::vector<WindowId>{1, 2, 3}));

    FakeChain empty;
    EXPECT_EQ(FindPlayerWindow(empty.parent, empty), 0u);
    EXPECT_TRUE(empty.classNamesRead.empty());
}

// Child 1 comes first but its name is cut after "VorlaneMe", so only child 2 can match.
TEST(PlayerHook, NameBeyondTheClassNameBufferIsNotSeen) {
    FakeChain chain;
    chain.children = {{1, std::string(240, 'x') + "VorlaneMenuPlayer"},
                      {2, std::string(232, 'x') + "VorlaneMenuPlayer"}};
    // 240 + 17 characters do not fit in 249; 232 + 17 = 249 just do.
    EXPECT_EQ(FindPlayerWindow(chain.parent, chain), 2u);
}

// The walk goes 1, 2, 1, 2 with no match, so a search that waited only for a zero handle would
// hang this test rather than fail it.
TEST(PlayerHook, ChainThatLoopsBackEndsTheSearch) {
    FakeChain chain;
    chain.children = {{1, "Button"}, {2, "Static"}};
    chain.next[2] = 1;  // a handle reused while the chain was walked
    EXPECT_EQ(FindPlayerWindow(chain.parent, chain), 0u);
}

}  // namespace
}  // namespace vorlane::menu
