// Status codes that cross the ports: the Win32 error codes, so that a fake and the real platform
// report failures with the same numbers.
#pragma once

#include <cstdint>

namespace vorlane::platform {

using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kErrorFileNotFound = 2;
inline constexpr Status kErrorPathNotFound = 3;
inline constexpr Status kErrorAccessDenied = 5;
inline constexpr Status kErrorInvalidHandle = 6;
inline constexpr Status kErrorInvalidParameter = 87;
inline constexpr Status kErrorInsufficientBuffer = 122;
inline constexpr Status kErrorDirNotEmpty = 145;
inline constexpr Status kErrorBadPathname = 161;
inline constexpr Status kErrorAlreadyExists = 183;
inline constexpr Status kErrorMoreData = 234;
inline constexpr Status kErrorNoMoreItems = 259;
// An operation on a handle whose key has been deleted since it was opened.
inline constexpr Status kErrorKeyDeleted = 1018;

}  // namespace vorlane::platform
