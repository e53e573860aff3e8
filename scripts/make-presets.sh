#!/usr/bin/env bash
# Writes the 16 shipped compression presets (res/share/presets/1.txt .. 16.txt) with the built
# program, so that every stored index matches the archive page's lists: each preset's options are
# set on the page and saved with the program's own save command by test steps; then line 4 (the
# displayed name) becomes the preset's number and line 139 asks for the password where the preset
# protects with one.
# Usage: scripts/make-presets.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=$here/res/share/presets
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/run
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"

# number, whether the password is asked (0 or 1), the steps that set the page
preset() {
  local file=$scratch/$1.txt
  # Every preset starts from the defaults: closing the program saves its state.
  rm -rf "$XDG_CONFIG_HOME" "$HOME"
  mkdir -p "$HOME"
  TESSARO_TEST_STEPS="page archive; $3; file $file; click msavecompsettings; close" \
    "$build/tessaro" >/dev/null
  sed -i "4s/.*/$1/; 139s/.*/$2/" "$file"
  cp "$file" "$out/$1.txt"
}

# cbType: 0 7Z, 4 Custom, 5 GZip, 6 KIV, 8 Self-extracting 7Z, 14 XZ, 15 ZIP, 16 Zstd, 17 *PAQ.
# cbLevel (7z family): 1 Fastest, 2 Fast, 3 Normal, 4 Maximum, 5 Ultra. ComboBox7zMethod 12: Zstd.
preset 1 0 "set cbType=17; set RadioGroupPaq=2; set ComboBoxPAQLevel=3"
preset 2 0 "set cbType=0; set cbLevel=5"
preset 3 0 "set cbType=0; set cbLevel=4"
preset 4 0 "set cbType=4; set cbRAR=1"
preset 5 0 "set cbType=14; set CheckBoxTarBefore=1"
preset 6 0 "set cbType=0; set cbLevel=2"
preset 7 0 "set cbType=5; set CheckBoxTarBefore=1"
preset 8 0 "set cbType=15; set cbLevel=3"
preset 9 0 "set cbType=0; set cbLevel=1"
preset 10 0 "set cbType=15; set cbLevel=2"
preset 11 0 "set cbType=0; set ComboBox7zMethod=12"
preset 12 0 "set cbType=16; set CheckBoxTarBefore=1"
preset 13 1 "set cbType=0; set cbLevel=3"
preset 14 0 "set cbType=15; set cbSplit=3"
preset 15 0 "set cbType=8"
preset 16 1 "set cbType=6"
