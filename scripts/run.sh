#!/usr/bin/env bash
# Builds the program alone into build/ (not its tests or benchmark) and starts it. Installs only
# the Debian packages that building and running it need.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
cmake --build build --target kvilton --parallel "$(nproc)"
exec build/app/kvilton "$@"
