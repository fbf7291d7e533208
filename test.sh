#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; exits non-zero on any failure.
# The server-mode tests run against a throwaway PostgreSQL cluster started for this run only.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
cd build
QT_QPA_PLATFORM=offscreen ../tests/support/with-pg-cluster.sh ctest --output-on-failure -j2 "$@"
