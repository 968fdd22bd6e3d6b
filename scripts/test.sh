#!/usr/bin/env bash
# Installs what is needed, builds every configuration and runs every test layer: native,
# native under sanitizers, the Win32 adapters under Wine, end to end under Wine on a virtual
# display. The last line is the total over all layers: "N passed, N failed, N skipped". The run
# fails on any failed test, and on any skipped one: a skipped test is a test that did not run.
# Layers to run can be named:
#   scripts/test.sh [native] [sanitize] [win32] [e2e]
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}
layers=("$@")
[ ${#layers[@]} -gt 0 ] || layers=(native sanitize win32 e2e)

# Layers whose skipped tests do not fail the run. Keep it empty: we expect no test to skip. A
# layer goes here only for a stated reason, written beside it, and only for as long as it holds.
skips_allowed=()

passed=0
failed=0
skipped=0
unallowed_skips=0
retried_passed=0
retried_failed=0
finish() {
    if [ $((retried_passed + retried_failed)) -gt 0 ]; then
        echo "retried after a silent start: $((retried_passed + retried_failed))" \
            "($retried_passed passed on the second run and are among the passed," \
            "$retried_failed failed again)"
    fi
    if [ "$unallowed_skips" -gt 0 ]; then
        echo "$unallowed_skips skipped test(s) outside the allowed layers fail the run"
    fi
    echo "$passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ] && [ "$unallowed_skips" -eq 0 ] && [ "$passed" -gt 0 ]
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

# The failed tests of a ctest log (--output-on-failure) that printed no test output at all: the
# output ctest shows under a failed test's result line holds none of GoogleTest's bracketed
# lines ("[==========] Running", "[ RUN      ]", ...), which a started test program prints
# before anything of the test runs. One name a line.
silent_failures() {
    awk '
        /^The following tests FAILED:/ { listing = 1; next }
        listing && /^[[:space:]]+[0-9]+ - / {
            line = $0
            sub(/^[[:space:]]+[0-9]+ - /, "", line)
            sub(/ .*/, "", line)  # the name ends at its first blank
            failed[line] = 1; next
        }
        listing { listing = 0 }
        /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
            current = $0
            sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", current)
            sub(/ .*/, "", current)
            seen[current] = 1; next
        }
        /^[0-9]+% tests passed/ { current = "" }
        current != "" && /^\[ *(=+|-+|RUN|OK|FAILED|PASSED|SKIPPED) *\]/ { spoke[current] = 1 }
        END { for (name in failed) if (!(name in spoke)) print name }' "$1" | sort
}

# Each line of stdin as a regular expression that matches exactly that text.
regex_quote() {
    sed -E 's/[][\\.^$*+?(){}|]/\\&/g'
}

# Runs ctest for one layer and adds its counts to the totals. ctest counts a skipped test among
# the passed ones in its summary ("N% tests passed, F tests failed out of T"), and names it in
# its block "The following tests did not run:" (as Skipped or Disabled); a test that could not
# start ("Not Run": no such program) is among the failed ones. So: failed as ctest says, skipped
# from that block, passed the rest.
run_ctest() {
    local layer=$1 title=$2; shift 2
    local log
    log=$(mktemp)
    echo "== $title"
    ctest --output-on-failure --timeout 120 "$@" >"$log" 2>&1
    local summary total bad not_run layer_passed
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        cat "$log"
        echo "($title: no test summary)"
        failed=$((failed + 1))
        rm -f "$log"
        return
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    not_run=$(awk '
        /^The following tests did not run:/ { inside = 1; next }
        inside && /^[[:space:]]+[0-9]+ - / { print; next }
        inside { inside = 0 }' "$log")
    local layer_skipped=0
    [ -n "$not_run" ] && layer_skipped=$(wc -l <<<"$not_run")
    layer_passed=$((total - bad - layer_skipped))
    if [ "$layer_passed" -lt 0 ]; then
        cat "$log"
        echo "($title: the counts do not add up)"
        failed=$((failed + 1))
        rm -f "$log"
        return
    fi
    if [ "$bad" -gt 0 ]; then
        grep -vE '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$log"
    else
        echo "$summary"
    fi
    # Under Wine a test program now and then ends at once, before its first line: no test output
    # at all. Only such a failed test of the Wine layers runs once more; a test that printed
    # anything (an assertion, a crash after its start, a timeout after its first line) failed
    # and stays failed. Each retried test is named, and the retries are counted apart.
    if [ "$bad" -gt 0 ] && { [ "$layer" = win32 ] || [ "$layer" = e2e ]; }; then
        local silent
        silent=$(silent_failures "$log")
        if [ -n "$silent" ]; then
            local regex again again_summary again_bad name
            regex="^($(regex_quote <<<"$silent" | paste -sd '|'))\$"
            again=$(mktemp)
            ctest --output-on-failure --timeout 120 "$@" -R "$regex" >"$again" 2>&1
            again_summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' \
                "$again" | tail -n 1)
            echo "retried in $title after a start with no test output:"
            while IFS= read -r name; do
                if grep -qE "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $(regex_quote <<<"$name") .* Passed" \
                    "$again"; then
                    echo "  $name: passed on the second run"
                    retried_passed=$((retried_passed + 1))
                    layer_passed=$((layer_passed + 1))
                    bad=$((bad - 1))
                else
                    echo "  $name: failed again"
                    retried_failed=$((retried_failed + 1))
                fi
            done <<<"$silent"
            if [ -z "$again_summary" ]; then
                cat "$again"
            else
                again_bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$again_summary")
                [ "$again_bad" -gt 0 ] && grep -vE '^\s*[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed' "$again"
            fi
            rm -f "$again"
        fi
    fi
    passed=$((passed + layer_passed))
    failed=$((failed + bad))
    skipped=$((skipped + layer_skipped))
    if [ "$layer_skipped" -gt 0 ]; then
        echo "skipped in $title:"
        echo "$not_run"
        local allowed
        for allowed in "${skips_allowed[@]}"; do
            [ "$allowed" = "$layer" ] && { rm -f "$log"; return; }
        done
        unallowed_skips=$((unallowed_skips + layer_skipped))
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
        native) run_ctest native "native" --test-dir "$root/native" -j 2 ;;
        sanitize) run_ctest sanitize "native, sanitizers" --test-dir "$root/sanitize" -j 2 ;;
        win32)
            bring_up_wine
            run_ctest win32 "Win32 adapters under Wine" --test-dir "$root/win64" -L win32 -j 2 ;;
        e2e)
            bring_up_wine
            run_ctest e2e "end to end under Wine" --test-dir "$root/win64" -L e2e
            for bmp in "$root"/win64/screenshots/*.bmp; do
                [ -f "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
            done
            echo "screenshots: $root/win64/screenshots/" ;;
        *) echo "unknown layer: $layer"; failed=$((failed + 1)) ;;
    esac
done

finish
