#!/usr/bin/env bash
# Redraws the built-in pictures into res/share/icons with the draw-icons program of the build.
# Usage: scripts/draw-icons.sh [BUILD_FOLDER]   (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target draw-icons
rm -f "$root"/res/share/icons/light/*.png "$root"/res/share/icons/dark/*.png
"$build/scripts/draw-icons/draw-icons" "$root/res/share/icons"
