#!/usr/bin/env bash
# Starts Квилтон under Xvfb and saves the main window as docs/main-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# Only this script needs them: a real X server and a window grabber.
need=()
for p in xvfb xauth x11-utils imagemagick; do
    [ "$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null)" = installed ] || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    sudo_=(); [ "$(id -u)" -eq 0 ] || sudo_=(sudo)
    "${sudo_[@]}" apt-get update && "${sudo_[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi
out=${1:-docs/main-window.png}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Desktop/Фото" "$home/Desktop/Документы"
for n in IMG_0001.JPG IMG_0002.JPG IMG_0003.JPG отпуск.jpg море.jpg "список дел.txt"; do
    : > "$home/Desktop/$n"
done

export HOME="$home" XDG_CONFIG_HOME="$home/.config"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    ${KVILTON_BIN:-build/app/kvilton} &
    pid=$!
    for i in $(seq 1 40); do
        sleep 0.25
        id=$(xwininfo -root -tree 2>/dev/null | grep "\"Квилтон\"" | awk "{print \$1}" | head -n1)
        [ -n "$id" ] && break
    done
    sleep 1
    import -window "$id" "'"$out"'"
    kill $pid
'
echo "saved $out"
