#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Pellmar and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLMAR_TESTS=OFF -DPELLMAR_BENCH=OFF >/dev/null
cmake --build build/release
if [ -x build/release/pellmar ]; then
  exec build/release/pellmar "$@"
fi
echo "run: the libraries are built; the pellmar program is not part of this tree yet." >&2
