#!/usr/bin/env bash
# Installs what is missing, builds a Release build and starts Kvindal; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
exec ./build/bin/kvindal "$@"
