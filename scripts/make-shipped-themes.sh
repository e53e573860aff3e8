#!/bin/sh
# Packs the four theme archives that ship in res/share/themes/: each holds one folder named as the
# theme with its theme.txt and the theme pictures (the built-in pictures of the light or the dark
# set). Run it again after the built-in pictures change; the archives are committed.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/res/share/themes"
icons="$root/res/share/icons"
members="$root/src/appearance/IconMembers.def"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# name, picture set, accent, form colour, text accent, style digits
make_theme() {
    name=$1 set=$2 accent=$3 form=$4 text=$5 digits=$6
    dir="$work/$name"
    mkdir -p "$dir"
    printf '\357\273\277%s\nTessaro\nLGPLv3\nthemes/%s/\n100\n%s\n%s\n%s\nclAppWorkspace\nclWindowText\n%s\n100\n6\n0\n' \
        "$name" "$name" "$accent" "$form" "$text" "$digits" >"$dir/theme.txt"
    # Every member that a theme may replace, under the theme's file name.
    sed -n "s/^ICON_MEMBER(\([a-z0-9_]*\), [A-Za-z]*, [0-9]*, \"\([^\"]*\)\", '[AB]'.*/\1 \2/p" \
        "$members" |
        while read -r member file; do
            source="$icons/$set/$member.png"
            [ -f "$source" ] || source="$icons/$member.png"
            [ -f "$source" ] || continue
            case "$file" in
            *-*) target="$dir/${file%%-*}/$file" ;;
            *) target="$dir/$file" ;;
            esac
            mkdir -p "$(dirname "$target")"
            cp "$source" "$target"
        done
    rm -f "$out/$name.theme.7z"
    (cd "$work" && 7zz a -t7z -m0=LZMA -mx5 -bso0 -bsp0 "$out/$name.theme.7z" "$name")
}

make_theme mac light '$00D07A00' clWindow '$00B05A00' 0000102040
make_theme main light '$00008AFF' clWindow '$00006AD9' 0000102040
make_theme ten light '$00D77800' clWindow '$00A05000' 1001102040
make_theme tux dark '$0000A5FF' '$002B2B2B' '$0000A5FF' 1000102040
