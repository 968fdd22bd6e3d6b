#!/usr/bin/env bash
# Takes the README's pictures anew, as a fresh machine set up by the README shows the program:
# a throwaway Wine prefix with a few sample programs installed, a virtual display at 96 dpi.
# Saves them into docs/screenshots/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${BUILD_ROOT:-$top/build}

"$top/scripts/setup.sh"
BUILD_ROOT=$root "$top/scripts/build.sh" win64
ninja -C "$root/win64" -j "${JOBS:-2}" vorlane_readme_shots >/dev/null

. "$top/scripts/wine-env.sh"
. "$top/scripts/xvfb-env.sh"
wine_fresh_prefix "$root"
xvfb_start 96
trap 'wine_stop; xvfb_stop' EXIT
wine_start_server "$root/win64/tests/vorlane_nop.exe"

shots=$(mktemp -d)
VORLANE_DIST=$root/win64/dist VORLANE_SHOTS=$shots \
    wine "$root/win64/tests/vorlane_readme_shots.exe" </dev/null
for bmp in "$shots"/*.bmp; do
    convert "$bmp" "$top/docs/screenshots/$(basename "${bmp%.bmp}").png"
done
rm -rf "$shots"
echo "pictures saved in docs/screenshots/"
