#!/usr/bin/env bash
# Runs a test under a Wayland compositor of its own: weston on a socket of its own, with XWayland,
# so that WAYLAND_DISPLAY and DISPLAY are both set as on a desktop's Wayland session. weston's
# headless backend has no seat, so no window ever gets the keyboard; where Xvfb is installed, weston
# runs in a window on an Xvfb of its own instead (its X11 backend, drawn without GL), which gives it
# a seat with a keyboard, and a test can follow the focus. QT_QPA_PLATFORM is unset, as a user leaves it, unless --native is given: then it is
# "wayland", the program's native Wayland path. Ends with 77, which CTest counts as a skip, where
# weston or XWayland is missing.
#   under-weston.sh [--native] TEST [ARGUMENT...]
set -u
native=false
if [ "${1:-}" = --native ]; then
    native=true
    shift
fi
for tool in weston Xwayland; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/install-deps.sh test installs it)"
        exit 77
    fi
done

if $native; then
    plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
    if ! compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null; then
        echo "SKIP: Qt's Wayland platform plugin is not installed (qt6-wayland; scripts/install-deps.sh test)"
        exit 77
    fi
fi

dir=$(mktemp -d)
chmod 0700 "$dir"
weston_pid=
xvfb_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT

# A runtime folder of its own holds the socket, so that no other compositor's is reached.
export XDG_RUNTIME_DIR="$dir/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
socket="kvilton-test-$$"
backend=(--backend=headless-backend.so)
if command -v Xvfb >/dev/null; then
    # Xvfb picks a free display and writes its number once it accepts connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/xvfb-display" 2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 600); do
        [ -s "$dir/xvfb-display" ] && break
        sleep 0.05
    done
    if ! [ -s "$dir/xvfb-display" ]; then
        echo "FAIL: Xvfb did not start"
        cat "$dir/xvfb.log"
        exit 1
    fi
    backend=(--backend=x11-backend.so --use-pixman --width=1280 --height=1024)
    export DISPLAY=":$(head -n1 "$dir/xvfb-display")"
fi
weston "${backend[@]}" --xwayland --socket="$socket" --idle-time=0 \
    --log="$dir/weston.log" >"$dir/weston.out" 2>&1 &
weston_pid=$!
# weston picks a free X display for XWayland and says which once it listens there; XWayland
# itself starts with the first X client. Up to 30 s: a machine busy with builds is slow.
display=
for _ in $(seq 600); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$dir/weston.log" 2>/dev/null | head -n1)
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && [ -n "$display" ] && break
    if ! kill -0 "$weston_pid" 2>/dev/null; then
        echo "FAIL: weston ended at start"
        cat "$dir/weston.log" "$dir/weston.out"
        exit 1
    fi
    sleep 0.05
done
if ! [ -S "$XDG_RUNTIME_DIR/$socket" ] || [ -z "$display" ]; then
    echo "FAIL: weston did not start with XWayland"
    cat "$dir/weston.log" "$dir/weston.out"
    exit 1
fi
export WAYLAND_DISPLAY="$socket"
export DISPLAY="$display"
if $native; then
    export QT_QPA_PLATFORM=wayland
else
    unset QT_QPA_PLATFORM
fi
"$@"
status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "--- weston's log"
    tail -n 30 "$dir/weston.log"
fi
exit "$status"
