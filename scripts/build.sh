#!/usr/bin/env bash
# Configures (once) and builds everything into build/, incrementally: the program, its tests and
# the benchmark. Ninja builds the many small targets side by side where make would take them one by
# one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
cmake --build build --parallel "$(nproc)"
