#!/usr/bin/env bash
# Runs a command as a screen reader meets the program on a Linux desktop: under an X server of its
# own (Xvfb), in a D-Bus session of its own with the accessibility bus (AT-SPI), with Qt's bridge to
# it switched on. Where one of these is missing or does not start, it says why and exits 77, which
# CTest counts as skipped: such a run never passes in silence.
set -u

skip() {
    echo "SKIP: $*"
    exit 77
}

if [ -z "${KVILTON_ATSPI_SESSION:-}" ]; then
    for tool in xvfb-run Xvfb xauth dbus-run-session dbus-daemon dbus-send; do
        command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/install-deps.sh installs it)"
    done
    [ -x /usr/libexec/at-spi-bus-launcher ] ||
        skip "at-spi2-core is not installed (scripts/install-deps.sh installs it)"
    # A runtime folder of its own, so that the bus's socket never meets another session's.
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    export XDG_RUNTIME_DIR="$runtime" KVILTON_ATSPI_SESSION=1
    dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    status=$?
    [ -e "$runtime/inside" ] || skip "the D-Bus session or the X server could not start (exit code $status)"
    exit $status
fi

: >"$XDG_RUNTIME_DIR/inside"

[ -n "${DISPLAY:-}" ] || skip "the X server (Xvfb) did not start"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 ||
    skip "the accessibility bus (org.a11y.Bus) did not start in the D-Bus session"
export QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
