#!/usr/bin/env bash
# Benchmarks under Wine, in a throwaway prefix: the catalogue scan of 1,000 and 5,000 seeded
# programs beside `reg query /s` of the same key and a bare loop of the same registry calls;
# then the processor time spent while waiting for a 10-second uninstaller.
# Builds the win64 configuration when needed. BUILD_ROOT chooses the build folder.
#   bench/run.sh [count...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}

if [ -f "$root/win64/build.ninja" ]; then
    ninja -C "$root/win64" -j "${JOBS:-2}" bench_catalogue_bench bench_uninstall_wait_bench vorlane_sleeper vorlane_nop >/dev/null
else
    BUILD_ROOT=$root "$top/scripts/build.sh" win64
fi

. "$top/scripts/wine-env.sh"
wine_fresh_prefix "$root"
trap wine_stop EXIT
wine_start_server "$root/win64/tests/vorlane_nop.exe"

echo "Catalogue scan under Wine (medians; $(wine --version))"
wine "$root/win64/bench/bench_catalogue_bench.exe" "$@" </dev/null

echo
VORLANE_PROGRAMS=$root/win64/tests wine "$root/win64/bench/bench_uninstall_wait_bench.exe" </dev/null
