#!/usr/bin/env bash
# Installs the Debian packages of the named sets, only when one of them is missing:
#   bash scripts/install-deps.sh [--print] SET...
#   run      building and running the program (scripts/run.sh)
#   package  what making the Debian package adds (scripts/package.sh)
#   test     what building and running the tests adds: the sanitizers, the window manager, the
#            accessibility bus and the file systems mounted from images (scripts/test.sh)
# Without a set, all of them. --print lists the packages of the sets, one a line, and installs
# nothing. As a user without root, sudo is used where it is installed; where it is not, the script
# names the exact command to run as root, and stops.
set -euo pipefail

run=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libicu-dev
    # The X connection that the platform layer talks to the window manager through.
    libxcb1-dev
    # The window font's Cyrillic fallback.
    fonts-liberation fonts-dejavu-core
    # The date a photo was taken, read with libexiv2.
    libexiv2-dev
    # The dry run's tables of a folder's names: Abseil's flat hash map and set.
    libabsl-dev
)

package=(
    # cpack's Debian generator: the package's dependencies found by dpkg-shlibdeps, which reads
    # the binary with file.
    dpkg-dev file
)

test=(
    # The sanitizer build (build-asan/) and the fuzz targets; make for the fuzz build's generator.
    clang libclang-rt-14-dev make
    # The sanitizers' symbolizer: the leak suppressions of tests/lsan.supp match function names.
    llvm-14
    xvfb xauth
    # The windows under a real window manager: openbox on Xvfb, its hints read with xprop.
    openbox x11-utils
    # The accessibility tests: a D-Bus session with the accessibility bus, and AT-SPI from Python.
    dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3
    # The desktop entry's and the metainfo's checks.
    desktop-file-utils appstream
    # The exiv2 tool, which the benchmark reads the date photos were taken with beside the program.
    exiv2
    # heaptrack: which code holds the benchmark's peak memory (docs/benchmark.md).
    heaptrack
    # The file-system tests: image files made and mounted on loop devices (mount has losetup).
    mount e2fsprogs exfatprogs exfat-fuse ntfs-3g dosfstools fusefat fuse3
    # The tests' own FUSE file system, whose readings and renames can be made to wait.
    libfuse3-dev
    # The network folders' tests: an OpenSSH server's folder mounted with sshfs, and a Samba share
    # mounted through gvfs (its daemons, its SMB backend, its FUSE bridge, and gio to mount). Where an
    # init runs services, Debian starts the system's own sshd and smbd too; the tests use neither.
    openssh-server sshfs samba gvfs-daemons gvfs-backends gvfs-fuse libglib2.0-bin
    # The texts' contrast under the GTK platform theme with Adwaita's dark variant.
    qt6-gtk-platformtheme
    # The program under a Wayland compositor, natively and through XWayland (weston's headless one).
    weston xwayland qt6-wayland
)

print=false
sets=()
for arg in "$@"; do
    case "$arg" in
    --print) print=true ;;
    run | package | test) sets+=("$arg") ;;
    -h | --help)
        sed -n '2,11p' "$0"
        exit 0
        ;;
    *)
        echo "install-deps.sh: unknown set \"$arg\" (run, package or test)" >&2
        exit 2
        ;;
    esac
done
[ ${#sets[@]} -gt 0 ] || sets=(run package test)

packages=()
for set in "${sets[@]}"; do
    declare -n list="$set"
    packages+=("${list[@]}")
    unset -n list
done

if $print; then
    printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        {
            echo "These Debian packages are missing: ${missing[*]}"
            echo "Installing them needs root, and sudo is not installed. As root, run:"
            echo
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
            echo
            echo "then run this command again."
        } >&2
        exit 1
    fi
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
