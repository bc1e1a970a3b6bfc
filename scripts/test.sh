#!/usr/bin/env bash
# Builds everything and runs every test; then builds the tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang, into build-asan/) and runs them there too. Ends non-zero on
# any failure, and when a test left something in the temporary folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run package test
# A build/ that scripts/run.sh configured before the test set was there found no libfuse3 and no
# desktop-entry tools then: configured again, it finds what is installed now.
[ ! -f build/CMakeCache.txt ] || cmake -S . -B build >/dev/null
bash scripts/build.sh

# The tests run with a temporary folder of this run's own, private (0700) as a user's own is, so
# that what a test leaves behind shows, and a test that needs another user to reach its files must
# find them a place of their own.
tests_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kvilton-tests.XXXXXX")
# A runtime folder as a desktop session gives one, where none was given: Qt would otherwise make
# one in the temporary folder.
runtime=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/kvilton-runtime.XXXXXX")
    export XDG_RUNTIME_DIR=$runtime
fi
trap 'rm -rf "$tests_tmp" ${runtime:+"$runtime"}' EXIT
export TMPDIR=$tests_tmp
# Whatever the tests left in it, listed; nothing at all is the only good answer.
left_behind() {
    find "$TMPDIR" -mindepth 1 -maxdepth 1 -printf '  %f\n' | LC_ALL=C sort
}

status=0
ctest --test-dir build --output-on-failure --timeout 300 || status=1
left=$(left_behind)
if [ -n "$left" ]; then
    printf 'The tests left these in the temporary folder:\n%s\n' "$left"
    status=1
    find "$TMPDIR" -mindepth 1 -delete
fi

# The sanitizer run leaves out what checks files rather than code: the benchmark's smoke runs, the
# packaging checks and the scripts' own.
skip='^(bench_smoke.*|desktop_entry_valid|metainfo_valid|test_icons|test_desktop_files|test_package|test_scripts)$'
# No optimisation and line tables only: the quickest to build, and every report still names its
# lines. Ninja builds the many small test targets side by side, where make takes them one by one.
[ -f build-asan/CMakeCache.txt ] ||
    CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DKVILTON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only"
# Only the tests that run here, not the program, the benchmark or the packaging checks; a test
# split into entries (test.group) is built once, by its target's name.
mapfile -t tests < <(ctest --test-dir build-asan -N | sed -n 's/^ *Test *#[0-9]*: *//p' | grep -Ev "$skip" |
    sed 's/\..*//' | awk '!seen[$0]++')
cmake --build build-asan --target "${tests[@]}" --parallel "$(nproc)"
# Leaks are reported, but for those inside system libraries listed in tests/lsan.supp; the few
# tests that throw through Qt on purpose turn leak checks off themselves (see their CMakeLists.txt).
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure --timeout 300 -E "$skip" || status=1
left=$(left_behind)
if [ -n "$left" ]; then
    printf 'The sanitizer run left these in the temporary folder:\n%s\n' "$left"
    status=1
fi
exit $status
