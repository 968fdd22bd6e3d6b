#!/usr/bin/env bash
# Installs what building and testing Vorlane needs, from Debian's archive. Quick when everything
# is already there.
set -euo pipefail

# fonts-wine: Wine's own Tahoma and the other fonts that Windows programs ask for. Without them
# a font with wider letters stands in and the controls' texts are cut. Tahoma has Cyrillic but
# no Chinese, Japanese or Korean: fonts-wqy-microhei is a small font that has them, linked
# behind Tahoma in each prefix (see wine-env.sh and start.sh). `locales` has the sources that
# the Russian locale below is generated from. libsqlite3-dev is SQLite for the native build;
# dpkg-dev and tcl unpack Debian's SQLite source package and make its one-file form for the
# Windows builds (below).
packages=(
    cmake ninja-build g++ googletest libgtest-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 mingw-w64-tools
    wine wine64 fonts-wine fonts-wqy-microhei xvfb xauth imagemagick x11-utils fp-utils
    nlohmann-json3-dev locales libsqlite3-dev dpkg-dev tcl
)

# Debian 12's Wine looks for fonts-wine's folder at a path it cannot open ("<data>\../fonts"),
# so it would still not find them; it does find every folder fontconfig knows, in every prefix.
wine_fonts_dir=/usr/share/wine/fonts
wine_fonts_conf=/etc/fonts/conf.d/60-vorlane-wine-fonts.conf

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$wine_fonts_conf" ]; then
    echo "Making Wine's fonts known to fontconfig: $wine_fonts_conf"
    $sudo tee "$wine_fonts_conf" >/dev/null <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<!-- Written by Vorlane's scripts/setup.sh: Wine finds fonts-wine's fonts through fontconfig. -->
<fontconfig>
  <dir>$wine_fonts_dir</dir>
</fontconfig>
CONF
    $sudo fc-cache >/dev/null 2>&1 || true
fi

# Wine takes a program's ANSI code page from the Unix locale it starts under. The end-to-end
# tests start the startup manager under ru_RU.UTF-8 (code page 1251) to show that a Cyrillic
# name is recorded in SaveProf.pro; Debian generates no locale but C by itself.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
    echo "Generating the locale ru_RU.UTF-8"
    $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi

# SQLite for the Windows builds: Debian has no mingw build of it, so its own source package
# (the version the native build links, with Debian's patches) is unpacked and made into the
# one-file "amalgamation" that CMake compiles with mingw. The source lines are Debian's own
# archive entries with "deb-src" for "deb".
sqlite_dir=/usr/local/src/vorlane-sqlite
if [ ! -f "$sqlite_dir/sqlite3.c" ]; then
    echo "Making SQLite's source for the Windows builds: $sqlite_dir"
    src_list=/etc/apt/sources.list.d/vorlane-deb-src.sources
    if [ ! -f "$src_list" ] && ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list \
        /etc/apt/sources.list.d; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                $sudo tee "$src_list" >/dev/null
        else
            grep -hE '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
                $sudo tee "${src_list%.sources}.list" >/dev/null
        fi
        $sudo apt-get update -qq
    fi
    work=$(mktemp -d)
    (
        cd "$work"
        apt-get source -qq -o APT::Sandbox::User=root sqlite3 >/dev/null
        source=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
        mkdir bld
        cd bld
        "../$source/configure" --disable-tcl >/dev/null
        make sqlite3.c >/dev/null
        $sudo mkdir -p "$sqlite_dir"
        $sudo cp sqlite3.c sqlite3.h "$sqlite_dir/"
    )
    rm -rf "$work"
fi
