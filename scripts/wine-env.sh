# Sourced by the test scripts: a throwaway Wine prefix and a warmed server, never the user's own.
#   wine_fresh_prefix   sets WINEPREFIX to a new copy of a prepared template prefix
#   wine_start_server   starts a persistent server and warms it
#   wine_stop           stops the server and removes the prefix

# Wine's Tahoma has Latin, Greek and Cyrillic but no Chinese, Japanese or Korean: linked behind
# it, WenQuanYi Micro Hei (fonts-wqy-microhei, installed by setup.sh) draws those characters
# in every control that uses Tahoma, instead of boxes. Wine reads the link at each start.
wine_font_link_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
wine_font_link_value='wqy-microhei.ttc,WenQuanYi Micro Hei'

wine_template_prefix() {
    local template=$1
    # The marker names what the template holds; a template made before the font link is redone.
    [ -f "$template/.vorlane-ready-fontlink" ] && return 0
    rm -rf "$template"
    mkdir -p "$template"
    # No Mono or Gecko installers: nothing of ours needs them, and their prompts would block.
    WINEPREFIX=$template WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i >/dev/null 2>&1
    # Without a window manager, let Wine draw its own frames.
    WINEPREFIX=$template wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    WINEPREFIX=$template wine reg add "$wine_font_link_key" /v Tahoma /t REG_MULTI_SZ \
        /d "$wine_font_link_value" /f >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    touch "$template/.vorlane-ready-fontlink"
}

wine_fresh_prefix() {
    local root=$1
    wine_template_prefix "$root/wine-template"
    VORLANE_TEST_PREFIX_PARENT=$(mktemp -d /tmp/vorlane-wine.XXXXXX)
    export WINEPREFIX=$VORLANE_TEST_PREFIX_PARENT/prefix
    cp -a "$root/wine-template" "$WINEPREFIX"
}

wine_start_server() {
    local nop=$1
    wineserver -p >/dev/null 2>&1
    wine "$nop" </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    [ -n "${VORLANE_TEST_PREFIX_PARENT:-}" ] && rm -rf "$VORLANE_TEST_PREFIX_PARENT"
    unset WINEPREFIX VORLANE_TEST_PREFIX_PARENT
}

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LANG=${VORLANE_LANG:-C.UTF-8}
