#!/usr/bin/env bash
# Builds Квилтон into build/ and packs it as a Debian package, build/kvilton_<version>_<arch>.deb.
# Install it with: sudo apt-get install ./build/kvilton_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run package
[ -f build/CMakeCache.txt ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON
# The program alone: the package holds nothing else, and cpack itself builds nothing.
cmake --build build --target kvilton --parallel "$(nproc)"
rm -f build/kvilton_*.deb
cpack -G DEB --config build/CPackConfig.cmake -B build
ls build/kvilton_*.deb
