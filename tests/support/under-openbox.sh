#!/usr/bin/env bash
# Runs a test on an X display of its own (Xvfb) under openbox, a window manager that keeps the
# desktop hints panels read. Ends with 77, which CTest counts as a skip, where either is missing.
set -u
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
        exit 77
    fi
done

dir=$(mktemp -d)
xvfb=
wm=
cleanup() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts connections, so tests that run
# side by side never share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
# Both wait up to 30 s: a machine busy with builds can be slow to start them.
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    sleep 0.05
done
if ! [ -s "$dir/display" ]; then
    echo "FAIL: Xvfb did not start"
    cat "$dir/xvfb.log"
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"

# Its own settings folder, so that the user's openbox configuration plays no part.
XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
# Qt reads which hints the window manager supports when it connects: the test starts once they are
# there.
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "FAIL: openbox did not start on $DISPLAY in ${SECONDS}s"
    kill -0 "$wm" 2>/dev/null || echo "openbox has ended"
    cat "$dir/openbox.log"
    exit 1
fi

"$@"
status=$?
exit "$status"
