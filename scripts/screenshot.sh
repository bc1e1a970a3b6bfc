#!/usr/bin/env bash
# Starts Квилтон on an X display of its own and saves its main window.
#   scripts/screenshot.sh [OUT]         the window as it starts, under Xvfb alone
#                                       (docs/main-window.png)
#   scripts/screenshot.sh --tree [OUT]  under openbox, with its frame, after the keyboard has opened
#                                       a deep folder with a long name in the tree, which scrolls
#                                       sideways to it (docs/main-window-tree.png)
set -euo pipefail
cd "$(dirname "$0")/.."
mode=start
if [ "${1:-}" = --tree ]; then
    mode=tree
    shift
fi
bash scripts/build.sh
# Only this script needs them: a window grabber, and keys typed into the window.
need=()
for p in xvfb xauth x11-utils imagemagick openbox xdotool; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo_=(); [ "$(id -u)" -eq 0 ] || sudo_=(sudo)
    "${sudo_[@]}" apt-get update && "${sudo_[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
bin=$(realpath "${KVILTON_BIN:-build/app/kvilton}")

# Waits for the main window and prints its id.
main_window='
    for i in $(seq 1 40); do
        sleep 0.25
        id=$(xwininfo -root -tree 2>/dev/null | grep "\"Квилтон\"" | awk "{print \$1}" | head -n1)
        [ -n "$id" ] && break
    done
    # The splash bears the same title; the main window comes once it has gone.
    sleep 4.5
    id=$(xwininfo -root -tree 2>/dev/null | grep "\"Квилтон\"" | grep -v "470x191" | awk "{print \$1}" | head -n1)
'

if [ $mode = start ]; then
    out=${1:-docs/main-window.png}
    mkdir -p "$home/Desktop/Фото" "$home/Desktop/Документы"
    for n in IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG отпуск.jpg море.jpg "список дел.txt"; do
        : > "$home/Desktop/$n"
    done
    xvfb-run -a -s "-screen 0 800x600x24" bash -c '
        "'"$bin"'" &
        pid=$!
        '"$main_window"'
        sleep 1
        import -window "$id" "'"$out"'"
        kill $pid
    '
else
    out=${1:-docs/main-window-tree.png}
    # One folder on the desktop, one subfolder at each level, the last with a long name.
    deep="$home/Desktop/Фото/2026/Отпуск/Лето на Чёрном море — Геленджик и Абрау-Дюрсо"
    mkdir -p "$deep"
    for n in IMG_20260712_101500.jpg IMG_20260712_103212.jpg IMG_20260713_184501.jpg \
        "Абрау-Дюрсо, винные подвалы (панорама).jpg" "Маршрут по побережью.pdf"; do
        : > "$deep/$n"
    done
    tests/support/under-openbox.sh bash -c '
        "'"$bin"'" &
        pid=$!
        '"$main_window"'
        # From the file list back to the tree; down past the home folder, the computer and the
        # trash to Фото; then open each level and go to its one subfolder.
        xdotool key shift+Tab Down Down Down Down
        for level in 1 2 3; do
            xdotool key Right Down
            sleep 0.3
        done
        sleep 1
        import -frame -window "$id" "'"$out"'"
        kill $pid
    '
fi
echo "saved $out"
