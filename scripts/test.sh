#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test layer: native,
# native under sanitizers, the Win32 adapters under Wine, end to end under Wine on a virtual
# display. The last line is the total over all layers. Layers to run can be named:
#   scripts/test.sh [native] [sanitize] [win32] [e2e]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
layers=("$@")
[ ${#layers[@]} -gt 0 ] || layers=(native sanitize win32 e2e)

passed=0
failed=0
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
    exit $?
}

"$top/scripts/setup.sh" || { failed=$((failed + 1)); finish; }

configs=()
for layer in "${layers[@]}"; do
    case $layer in
        native) configs+=(native) ;;
        sanitize) configs+=(sanitize) ;;
        win32 | e2e) configs+=(win64 win32) ;;
    esac
done
mapfile -t configs < <(printf '%s\n' "${configs[@]}" | awk '!seen[$0]++')
if ! BUILD_ROOT=$root "$top/scripts/build.sh" "${configs[@]}"; then
    failed=$((failed + 1))
    finish
fi

# Runs ctest and adds its counts to the totals.
run_ctest() {
    local title=$1; shift
    local log
    log=$(mktemp)
    echo "== $title"
    ctest --output-on-failure --timeout 120 "$@" >"$log" 2>&1
    local summary total bad
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        cat "$log"
        echo "($title: no test summary)"
        failed=$((failed + 1))
    else
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
        if [ "$bad" -gt 0 ]; then
            grep -vE '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$log"
        else
            echo "$summary"
        fi
    fi
    rm -f "$log"
}

wine_up=0
bring_up_wine() {
    [ $wine_up -eq 1 ] && return 0
    . "$top/scripts/wine-env.sh"
    . "$top/scripts/xvfb-env.sh"
    wine_fresh_prefix "$root"
    xvfb_start 96
    wine_start_server "$root/win64/tests/vorlane_nop.exe"
    # Where the tests find the small programs they start, and put their screenshots.
    export VORLANE_PROGRAMS=$root/win64/tests
    export VORLANE_SHOTS=$root/win64/screenshots
    wine_up=1
    trap 'wine_stop; xvfb_stop' EXIT
}

for layer in "${layers[@]}"; do
    case $layer in
        native) run_ctest "native" --test-dir "$root/native" -j 2 ;;
        sanitize) run_ctest "native, sanitizers" --test-dir "$root/sanitize" -j 2 ;;
        win32)
            bring_up_wine
            run_ctest "Win32 adapters under Wine" --test-dir "$root/win64" -L win32 -j 2 ;;
        e2e)
            bring_up_wine
            run_ctest "end to end under Wine" --test-dir "$root/win64" -L e2e
            for bmp in "$root"/win64/screenshots/*.bmp; do
                [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
            done
            echo "screenshots: $root/win64/screenshots/" ;;
        *) echo "unknown layer: $layer"; failed=$((failed + 1)) ;;
    esac
done

finish
