#!/usr/bin/env bash
# Benchmarks under Wine, in a throwaway prefix: the catalogue scan of 1,000 and 5,000 seeded
# programs beside `reg query /s` of the same key and a bare loop of the same registry calls;
# the processor time spent while waiting for a 10-second uninstaller; the main menu's cost at
# rest beside a static window; and the time to the menu's first complete paint beside a
# minimal window program; the folder purge of 20,000 files beside `rd /s /q`, a bare
# DeleteFileA walk and the least safe walk.
# Each benchmark's last line reads "<name>: <figure> (goal <goal>) ok|MISSED" and it exits
# non-zero when it missed its goal. Every benchmark runs even when one before it missed; the
# summary at the end lists each one, and the script exits non-zero when any missed (or failed
# to run).
# Builds the win64 configuration when needed. BUILD_ROOT chooses the build folder.
#   bench/run.sh [count...]      (the counts go to the catalogue scan)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}

if [ -f "$root/win64/build.ninja" ]; then
    ninja -C "$root/win64" -j "${JOBS:-2}" vorlane bench_catalogue_bench \
        bench_uninstall_wait_bench bench_startup_time_bench bench_reference_window bench_purge_bench \
        bench_cleaner_window_bench \
        vorlane_sleeper vorlane_nop >/dev/null ||
        { echo "build failed" >&2; exit 1; }
else
    BUILD_ROOT=$root "$top/scripts/build.sh" win64 || exit 1
fi

. "$top/scripts/wine-env.sh"
wine_fresh_prefix "$root"
trap wine_stop EXIT
wine_start_server "$root/win64/tests/vorlane_nop.exe"

bench=$root/win64/bench
results=()
missed=0

# Runs one benchmark (a command), shows its output, and records its last line and outcome.
run_bench() {
    local name=$1; shift
    local log status last
    log=$(mktemp)
    echo
    echo "== $name"
    "$@" </dev/null 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    last=$(grep -v '^[[:space:]]*$' "$log" | tail -n 1)
    rm -f "$log"
    if [ "$status" -eq 0 ]; then
        results+=("ok      $name: $last")
    elif [[ $last == *MISSED ]]; then
        results+=("MISSED  $name: $last")
        missed=$((missed + 1))
    else
        results+=("FAILED  $name (exit $status): $last")
        missed=$((missed + 1))
    fi
}

# The benchmarks that run vorlane.exe need a display: a virtual one, started on first use.
display_up=0
with_display() {
    if [ $display_up -eq 0 ]; then
        . "$top/scripts/xvfb-env.sh"
        xvfb_start 96 || return 1
        trap 'xvfb_stop; wine_stop' EXIT
        display_up=1
    fi
}

echo "Benchmarks under Wine ($(wine --version))"

run_bench "catalogue scan" wine "$bench/bench_catalogue_bench.exe" "$@"

run_bench "uninstaller wait" env VORLANE_PROGRAMS="$root/win64/tests" \
    wine "$bench/bench_uninstall_wait_bench.exe"

# ---- folder purge: 20,000 files in 40 folders beside rd /s /q, a bare DeleteFileA walk and ----
# ---- the least walk that leaves the targets of Unix symbolic links alone; processor time ----
run_bench "folder purge" wine "$bench/bench_purge_bench.exe"

# ---- cleaner window: the Windows Cleaner's Clean of 20,000 files beside the purge alone ----
with_display
run_bench "cleaner window" wine "$bench/bench_cleaner_window_bench.exe"

# ---- menu idle: the main menu's processor use while it waits for a click -------------------
with_display
run_bench "menu idle" "$top/bench/menu_idle.sh" "$root/win64"

# ---- startup time: from starting vorlane.exe to its main menu on screen --------------------
with_display
run_bench "startup time" env VORLANE_DIST="$root/win64/dist" \
    wine "$bench/bench_startup_time_bench.exe"

echo
echo "Summary"
printf '  %s\n' "${results[@]}"
if [ "$missed" -gt 0 ]; then
    echo "$missed of ${#results[@]} benchmarks missed their goal or did not run"
    exit 1
fi
echo "all ${#results[@]} benchmarks met their goal"
