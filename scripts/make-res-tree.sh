#!/usr/bin/env bash
# Lays out the res folder beside the built program: share/ from the sources, and bin/<tool>/<tool>
# links to the installed programs whose command lines and output Tessaro understands.
set -eu
src=$1
dest=$2
mkdir -p "$dest/bin"
ln -sfn "$src/share" "$dest/share"

link_tool() { # folder, name in the folder, installed program
  local target
  target=$(command -v "$3" 2>/dev/null) || return 0
  mkdir -p "$dest/bin/$1"
  ln -sfn "$target" "$dest/bin/$1/$2"
}
link_tool 7z 7z 7zz
link_tool brotli brotli brotli
link_tool zstd zstd zstd
link_tool zpaq zpaq zpaq
link_tool cabextract cabextract cabextract
link_tool lzip lzip lzip
link_tool xz xz xz
link_tool pigz pigz pigz
link_tool gzip gzip gzip
link_tool lbzip2 lbzip2 lbzip2
link_tool bzip2 bzip2 bzip2
link_tool compress compress compress
link_tool upx strip strip
