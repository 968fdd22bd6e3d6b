#!/usr/bin/env bash
# Installs what is needed, builds Vorlane and starts it under Wine on your prefix (WINEPREFIX,
# else Wine's default). Without a display it starts a virtual one, waits for the main menu,
# saves a screenshot, says where, and stops.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}

"$top/scripts/setup.sh"
BUILD_ROOT=$root "$top/scripts/build.sh" win64
dist=$root/win64/dist

export WINEDEBUG=${WINEDEBUG:--all}
prefix=${WINEPREFIX:-$HOME/.wine}
if [ ! -f "$prefix/system.reg" ]; then
    echo "Preparing the Wine prefix $prefix"
    # Nothing of Vorlane needs Mono or Gecko; their installers would stop and ask.
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
    wineserver -w
fi

# The one change Vorlane makes to your prefix: Chinese, Japanese and Korean names are drawn with
# WenQuanYi Micro Hei behind Wine's Tahoma (Wine's Tahoma has no such characters and would draw
# boxes). Only when the prefix links nothing behind Tahoma yet; `wine reg delete` of the value
# undoes it.
font_link_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
if ! wine reg query "$font_link_key" /v Tahoma >/dev/null 2>&1; then
    echo "Linking WenQuanYi Micro Hei behind Tahoma in $prefix (for Chinese, Japanese, Korean names)"
    wine reg add "$font_link_key" /v Tahoma /t REG_MULTI_SZ \
        /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
fi

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    cd "$dist"
    exec wine ./vorlane.exe
fi

. "$top/scripts/xvfb-env.sh"
xvfb_start 96
cd "$dist"
wine ./vorlane.exe >/dev/null 2>&1 &
app=$!
cleanup() {
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT

shot=$root/screenshots/start.png
mkdir -p "$(dirname "$shot")"
for _ in $(seq 1 600); do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Vorlane"'; then
        sleep 1.5  # let the opening animation settle
        import -window root "$shot"
        echo "Vorlane started on a virtual display; the main menu is in $shot"
        exit 0
    fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
echo "the main menu did not appear" >&2
exit 1
