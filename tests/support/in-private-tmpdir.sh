#!/usr/bin/env bash
# Runs a command with a temporary folder of its own that is private (0700, as a user's own
# temporary folder is), and fails when the command left anything in it; the command's own end
# code is kept otherwise (77 still counts as skipped). Where no session gave a runtime folder
# (XDG_RUNTIME_DIR), the command gets one of its own too, as a desktop session gives one: Qt would
# otherwise make one in the temporary folder.
set -u
runtime=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d) || exit 1
    export XDG_RUNTIME_DIR=$runtime
fi
private=$(mktemp -d) || exit 1
chmod 0700 "$private"
TMPDIR=$private "$@"
status=$?
left=$(find "$private" -mindepth 1 -maxdepth 1 -printf '  %f\n')
rm -rf "$private"
[ -z "$runtime" ] || rm -rf "$runtime"
if [ -n "$left" ]; then
    printf 'FAIL: left in the temporary folder:\n%s\n' "$left"
    exit 1
fi
exit $status
