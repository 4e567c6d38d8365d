#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Pellmar and starts it. With no arguments it fetches
# the two freeware games and starts Beneath a Steel Sky; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# The Korean GUI font is made from the Baekmuk bitmap fonts on first run; never committed.
[ -f font/korean_g.fnt ] || python3 tools/fonts/make_korean_font.py font/korean_g.fnt >/dev/null ||
  echo "run: could not make font/korean_g.fnt; Korean text will not show" >&2
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_TESTS=OFF -DPELLMAR_BENCH=OFF >/dev/null
cmake --build build/release
if [ $# -eq 0 ]; then
  games=${PELLMAR_GAMES:-$HOME/.cache/pellmar-games}
  tools/fetch-games.sh "$games"
  exec build/release/pellmar -p "$games/sky" sky
fi
exec build/release/pellmar "$@"
