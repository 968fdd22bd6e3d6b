#!/usr/bin/env bash
# Builds one or more configurations: native (Linux, tests), sanitize (native under ASan and
# UBSan), win64 (x86_64 Windows, runs under Wine), win32 (i686 Windows release).
# BUILD_ROOT chooses where (default: build/ in the checkout).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
[ $# -gt 0 ] || set -- native sanitize win64 win32

for config in "$@"; do
    dir=$root/$config
    case $config in
        native)   args=(-DCMAKE_BUILD_TYPE=Debug) ;;
        sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DVORLANE_SANITIZE=ON) ;;
        win64)    args=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-x86_64.cmake") ;;
        win32)    args=(-DCMAKE_BUILD_TYPE=Release -DVORLANE_TESTS=OFF -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake") ;;
        *) echo "unknown configuration: $config" >&2; exit 2 ;;
    esac
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$top" -B "$dir" -G Ninja "${args[@]}" >/dev/null
    fi
    if ! ninja -C "$dir" -j "${JOBS:-2}" | { grep -vE '^\[[0-9]+/[0-9]+\] ' || true; }; then
        echo "build of $config failed" >&2
        exit 1
    fi
done
