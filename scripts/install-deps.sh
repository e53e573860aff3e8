#!/usr/bin/env bash
# Installs the Debian packages Tessaro needs to build, test and run, when they are missing.
# Runs as root, or through sudo when it is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format lld
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
  libgtest-dev libgmock-dev
  zlib1g-dev
  7zip p7zip-full brotli zstd zpaq cabextract lzip xz-utils gcab ncompress pigz lbzip2 gzip bzip2
  xvfb xauth xdotool openbox openssl python3 python3-pycryptodome strace fusefat dosfstools bindfs
  desktop-file-utils
)
# Optional: the peers the benchmarks compare with (bench/duplicates); CI does not install them.
if [ "${1:-}" = "--bench" ]; then
  packages+=(jdupes fdupes)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "install-deps: run as root or install sudo" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
