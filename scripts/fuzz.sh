#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time: bash scripts/fuzz.sh [--seconds N] [--build-dir DIR] [target...]
# Each run starts from fuzz/seeds/<target> and fuzz/regressions/<target>, and grows its own corpus
# in build-fuzz/corpus/<target>. An input that fails a check is written to
# build-fuzz/artifacts/<target>/; once the fault is mended, keep it in fuzz/regressions/<target>/
# (and as a row of tests/faults/test_fuzzchecks.cpp). Ends non-zero when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
build=build-fuzz
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds)
        seconds="$2"
        shift 2
        ;;
    --seconds=*)
        seconds="${1#--seconds=}"
        shift
        ;;
    --build-dir)
        build="$2"
        shift 2
        ;;
    -h | --help)
        sed -n '2,7p' "$0"
        exit 0
        ;;
    *)
        targets+=("$1")
        shift
        ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_wildcard fuzz_spinvalue fuzz_newname)

bash scripts/install-deps.sh run test
[ -f "$build/CMakeCache.txt" ] ||
    CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVILTON_FUZZ=ON
cmake --build "$build" --target "${targets[@]}" --parallel 2

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts" "fuzz/regressions/$target"
    echo "== $target: $seconds s"
    log="$build/$target.log"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" \
        "$corpus" "fuzz/seeds/$target" "fuzz/regressions/$target" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
        echo "   passed: $runs runs, corpus of $(find "$corpus" -type f | wc -l) inputs"
    else
        failed+=("$target")
        grep -E 'check failed|ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -20 | sed 's/^/   /'
        echo "   FAILED: see $log"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}"
    exit 1
fi
