#!/usr/bin/env bash
# Builds everything and runs every test; then builds the tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, into build-asan/) and runs them there too. Ends non-zero on
# any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure --timeout 300

# The sanitizer run leaves out what checks files rather than code: the benchmark's smoke runs and
# the packaging checks.
skip='^(bench_smoke.*|desktop_entry_valid|metainfo_valid|test_icons|test_desktop_files|test_package)$'
# No optimisation and line tables only: the quickest to build, and every report still names its
# lines. Ninja builds the many small test targets side by side, where make takes them one by one.
[ -f build-asan/CMakeCache.txt ] ||
    CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DKVILTON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only"
# Only the tests that run here, not the program, the benchmark or the packaging checks.
mapfile -t tests < <(ctest --test-dir build-asan -N | sed -n 's/^ *Test *#[0-9]*: *//p' | grep -Ev "$skip")
cmake --build build-asan --target "${tests[@]}" --parallel "$(nproc)"
# Leaks are reported, but for those inside system libraries listed in tests/lsan.supp; the few
# tests that throw through Qt on purpose turn leak checks off themselves (see their CMakeLists.txt).
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --timeout 300 -E "$skip"
