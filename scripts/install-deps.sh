#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Квилтон need, only when one
# of them is missing.
set -euo pipefail

packages=(
    cmake g++ make ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libicu-dev
    fonts-liberation fonts-dejavu-core
    clang libclang-rt-14-dev
    xvfb xauth
    # The windows under a real window manager: openbox on Xvfb, its hints read with xprop, and
    # the X connection that the platform layer talks to the window manager through.
    openbox x11-utils libxcb1-dev
    # The accessibility tests: a D-Bus session with the accessibility bus, and AT-SPI from Python.
    dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0
    desktop-file-utils appstream dpkg-dev file python3
    # The date a photo was taken: read with libexiv2; its command-line tool for the benchmark.
    libexiv2-dev exiv2
    # The file-system tests: image files made and mounted on loop devices (mount has losetup).
    mount e2fsprogs exfatprogs exfat-fuse ntfs-3g dosfstools fusefat fuse3
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
