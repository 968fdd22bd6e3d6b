/*
 * Checks that IsPredefinedKey accepts the current-user and local-machine roots and refuses a zero
 * handle.
 */
#include <gtest/gtest.h>

#include "platform/registry.h"

namespace vorlane::platform {
namespace {

TEST(Registry, PredefinedRootsAreRecognised) {
    EXPECT_TRUE(IsPredefinedKey(kHkeyCurrentUser));
    EXPECT_TRUE(IsPredefinedKey(kHkeyLocalMachine));
    EXPECT_FALSE(IsPredefinedKey(0));
}

}  // namespace
}  // namespace vorlane::platform
