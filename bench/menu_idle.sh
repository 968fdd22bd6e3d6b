#!/usr/bin/env bash
# What the main menu costs while nobody touches it, beside a static window of the same size
# (bench_reference_window.exe) measured the same way in the same run: the processor time of the
# program, the Wine server and the X server over MENU_IDLE_SECONDS (20) seconds, after each has
# settled for MENU_IDLE_SETTLE (10) seconds with the pointer parked in the screen's corner (a
# pointer over the menu plays its light, by design). Times come from /proc/<pid>/stat (user +
# system), in clock ticks.
#
# The Wine server works for Wine's own services even with no window at all (about 0.4 % of a
# core here), and that idle drifts over a run: it is measured before, between and after the two
# windows (idle, static window, idle, menu, idle), and each window's figure is what it adds to
# the mean of the two idle spans around it. Wine's idle varies by about one tick in ten seconds;
# that is the grain of the comparison.
#   bench/menu_idle.sh <win64 build folder>
# Needs WINEPREFIX with a running server (run.sh makes one). Uses DISPLAY when it is an Xvfb
# display, else starts a virtual display of its own.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: menu_idle.sh <win64 build folder>}" && pwd)
dist=${VORLANE_DIST:-$build/dist}
reference=$build/bench/bench_reference_window.exe
settle=${MENU_IDLE_SETTLE:-10}
span=${MENU_IDLE_SECONDS:-20}
hz=$(getconf CLK_TCK)
goal=0.3

: "${WINEPREFIX:?WINEPREFIX is not set}"
[ -f "$dist/vorlane.exe" ] || { echo "no vorlane.exe in $dist"; exit 2; }
[ -f "$reference" ] || { echo "no $reference"; exit 2; }

# The X server: the pid Xvfb writes into its display's lock file.
display_pid() {
    local n=${DISPLAY#:}
    n=${n%%.*}
    [ -n "$n" ] && [ -f "/tmp/.X$n-lock" ] && tr -d ' \n' <"/tmp/.X$n-lock"
}
xpid=$(display_pid 2>/dev/null || true)
if [ -z "${DISPLAY:-}" ] || [ -z "$xpid" ] || [ "$(cat "/proc/$xpid/comm" 2>/dev/null)" != Xvfb ]; then
    . "$top/scripts/xvfb-env.sh"
    xvfb_start 96
    trap xvfb_stop EXIT
    xpid=$VORLANE_XVFB_PID
fi

# The Wine server of this prefix: it works in a folder named after the prefix's device and inode.
server_folder=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
spid=
for comm in /proc/[0-9]*/comm; do
    pid=${comm#/proc/}
    pid=${pid%/comm}
    case $(cat "$comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
    if [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$server_folder" ]; then
        spid=$pid
        break
    fi
done
[ -n "$spid" ] || { echo "no Wine server runs for $WINEPREFIX"; exit 2; }

program_pid() {
    local exe=$1 pid
    for pid in $(ps -eo pid=); do
        # Wine writes the Windows command line over the process's own, padded with spaces.
        case $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") in "$exe "*) ;; *) continue ;; esac
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" ||
            continue
        echo "$pid"
        return
    done
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
percent() { awk -v t="$1" -v hz="$hz" -v s="$span" 'BEGIN { printf "%.2f", 100 * t / (hz * s) }'; }

# Lets one program (none for the baseline) settle, measures it, ends it; sets `total` (ticks)
# and prints one line.
measure() {
    local label=$1
    shift
    local launcher= pid=
    if ! wine "$reference" --park-pointer </dev/null >/dev/null 2>&1; then
        echo "$label: the pointer could not be moved off the windows"
        exit 2
    fi
    if [ $# -gt 0 ]; then
        wine "$@" </dev/null >/dev/null 2>&1 &
        launcher=$!
    fi
    sleep "$settle"
    if [ $# -gt 0 ]; then
        # Wine may run the program in a child of the process it was started as: the program is
        # the process of this prefix whose command line is the exe.
        pid=$(program_pid "$1")
        if [ -z "$pid" ]; then
            echo "$label: the program ended before it was measured"
            exit 2
        fi
    fi
    local p0=0 s0 x0 p1=0 s1 x1
    [ -z "$pid" ] || p0=$(ticks "$pid")
    s0=$(ticks "$spid"); x0=$(ticks "$xpid")
    sleep "$span"
    [ -z "$pid" ] || p1=$(ticks "$pid")
    s1=$(ticks "$spid"); x1=$(ticks "$xpid")
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$launcher" 2>/dev/null || true
        while [ -e "/proc/$pid" ]; do sleep 0.1; done
    fi
    total=$(((p1 - p0) + (s1 - s0) + (x1 - x0)))
    printf '  %-30s program %s %%, wineserver %s %%, Xvfb %s %%: %s %%\n' "$label:" \
        "$(percent $((p1 - p0)))" "$(percent $((s1 - s0)))" "$(percent $((x1 - x0)))" \
        "$(percent $total)"
}

dpi=96
echo "Idle main menu under Wine: processor time over ${span} s (program + wineserver + Xvfb)"
size=$(awk -v d="$dpi" 'BEGIN { printf "%d %d", 320 * d / 96 + 0.5, 200 * d / 96 + 0.5 }')
measure "no window (Wine's own idle)"
idle_before=$total
measure "static window" "$reference" $size
static_total=$total
measure "no window (Wine's own idle)"
idle_between=$total
cd "$dist"
measure "main menu" "$dist/vorlane.exe"
menu_total=$total
measure "no window (Wine's own idle)"
idle_after=$total
static=$((static_total - (idle_before + idle_between) / 2))
menu=$((menu_total - (idle_between + idle_after) / 2))
[ "$static" -ge 0 ] || static=0
[ "$menu" -ge 0 ] || menu=0
grain=$((span / 10))
echo "  above Wine's own idle: static window $(percent "$static") %, main menu $(percent "$menu") %"
echo "  (one clock tick over ${span} s is $(percent 1) %; Wine's idle varies by about one tick in"
echo "   10 s, so the menu may exceed the static window by $grain ticks)"
# The goal: no more than the static window plus the grain, and never above $goal % of a core.
limit=$(awk -v s="$static" -v g="$grain" -v hz="$hz" -v span="$span" -v goal="$goal" \
    'BEGIN { l = 100 * (s + g) / (hz * span); printf "%.2f", l < goal ? l : goal }')
ok=$(awk -v m="$menu" -v hz="$hz" -v span="$span" -v limit="$limit" \
    'BEGIN { print (100 * m / (hz * span) <= limit + 1e-9) ? "ok" : "MISSED" }')
echo "menu idle: $(percent "$menu")% of a core (goal <= ${limit}%) $ok"
[ "$ok" = ok ]
