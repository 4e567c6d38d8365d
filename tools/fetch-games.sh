#!/usr/bin/env bash
# fetch-games.sh DIR: puts the data of the two freely released games under DIR, from their
# Debian packages, without installing anything:
#   DIR/sky/    Beneath a Steel Sky: sky.dnr, sky.dsk, sky.cpt
#   DIR/queen/  Flight of the Amazon Queen: queen.1c
# Files already there are kept, so it downloads once per machine.
set -euo pipefail
dir=${1:?usage: fetch-games.sh DIR}
mkdir -p "$dir/sky" "$dir/queen"
dir=$(cd "$dir" && pwd)

have() {
  local d=$1; shift
  for f in "$@"; do [ -s "$d/$f" ] || return 1; done
}

unpack() { # package target-folder file...
  local pkg=$1 out=$2; shift 2
  have "$out" "$@" && return 0
  local tmp
  tmp=$(mktemp -d)
  chmod 755 "$tmp"
  if ! (cd "$tmp" && apt-get download "$pkg" >/dev/null 2>&1); then
    apt-get update >/dev/null 2>&1 || true
    (cd "$tmp" && apt-get download "$pkg" >/dev/null)
  fi
  local wanted=()
  for f in "$@"; do wanted+=("*/$f"); done
  # Only the named data files, flattened into the target folder.
  dpkg-deb --fsys-tarfile "$tmp"/*.deb | tar -x -C "$out" --wildcards --no-anchored --transform='s,.*/,,' "${wanted[@]}"
  rm -rf "$tmp"
  have "$out" "$@" || { echo "fetch-games: $pkg did not hold $*" >&2; return 1; }
}

unpack beneath-a-steel-sky "$dir/sky" sky.dnr sky.dsk sky.cpt
unpack flight-of-the-amazon-queen "$dir/queen" queen.1c
