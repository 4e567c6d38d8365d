#!/usr/bin/env bash
# Installs what building, running and testing Pellmar needs on Debian. Safe to run again:
# apt-get is only called when a package is missing.
set -euo pipefail

packages=(
  g++ clang lld cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl1.2-dev libmad0-dev libvorbisidec-dev zlib1g-dev
  libclang-rt-14-dev
  sox lame vorbis-tools xvfb
  python3 xfonts-base xfonts-100dpi xfonts-baekmuk
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && sudo="sudo" || { echo "install-deps: need root to install: ${missing[*]}" >&2; exit 1; }
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
echo "install-deps: installing ${missing[*]}" >&2
if ! { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
rm -f "$log"
