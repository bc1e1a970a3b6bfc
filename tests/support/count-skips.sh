#!/usr/bin/env bash
# Runs a QtTest for CTest so that what it did not do shows in CTest's summary: a run that passed
# but skipped a case ("SKIP   : ") ends with 77, which CTest counts as skipped, never as passed; a
# failure stays a failure.
#   count-skips.sh [--rows PREFIX] TEST [ARGUMENT...]
# --rows runs only the data rows whose tag is PREFIX or begins with "PREFIX: ", so that one test
# program gives a CTest entry for each file system its rows are tagged with; none found is a failure.
set -u
prefix=
if [ "${1:-}" = --rows ]; then
    prefix=$2
    shift 2
fi
test=$1
shift

selected=()
if [ -n "$prefix" ]; then
    # "-datatags" prints "Class function tag" for each row.
    tags=$("$test" -datatags) || {
        echo "FAIL: $test -datatags did not run"
        exit 1
    }
    while IFS= read -r line; do
        rest=${line#* }
        function=${rest%% *}
        tag=${rest#"$function"}
        tag=${tag# }
        if [ "$tag" = "$prefix" ] || [[ "$tag" == "$prefix: "* ]]; then
            selected+=("$function:$tag")
        fi
    done <<<"$tags"
    if [ ${#selected[@]} -eq 0 ]; then
        echo "FAIL: no rows of $test are tagged \"$prefix\""
        exit 1
    fi
fi

"$test" "$@" "${selected[@]}" 2>&1 | awk '{ print; fflush() } /^SKIP   : / { skipped = 1 } END { exit skipped }'
statuses=("${PIPESTATUS[@]}")
if [ "${statuses[0]}" -eq 0 ] && [ "${statuses[1]}" -eq 1 ]; then
    exit 77
fi
exit "${statuses[0]}"
