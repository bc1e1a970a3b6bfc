#!/usr/bin/env bash
# What each set-up command installs and builds, and what install-deps.sh does for each kind of
# user. The scripts run on copies, against stand-ins for the system's tools that record their
# arguments, so nothing is installed or built: test_scripts.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A tool that writes its name and arguments, one call a line, to $work/calls, then ends with
# $2 (0 unless given).
stand_in() {
    local bin=$1 name=$2 status=${3:-0}
    cat >"$bin/$name" <<STANDIN
#!/bin/bash
echo "$name \$*" >>"$work/calls"
exit $status
STANDIN
    chmod +x "$bin/$name"
}

# A folder of tools for install-deps.sh: dpkg-query says every package is installed when
# $installed is yes and none otherwise; id says the user is $uid; sudo is there when $sudo is yes.
tools() {
    local bin=$1 installed=$2 uid=$3 sudo=$4
    mkdir -p "$bin"
    ln -sf "$(command -v awk)" "$bin/awk"
    ln -sf "$(command -v sed)" "$bin/sed"
    ln -sf "$(command -v env)" "$bin/env"
    printf '#!/bin/bash\n[ "%s" = yes ] && printf installed\nexit 0\n' "$installed" >"$bin/dpkg-query"
    printf '#!/bin/bash\n[ "$1" = -u ] && echo %s\n' "$uid" >"$bin/id"
    chmod +x "$bin/dpkg-query" "$bin/id"
    stand_in "$bin" apt-get
    [ "$sudo" = yes ] && stand_in "$bin" sudo
}

# The package sets: each row a set choice, packages it must list and packages it must not.
check_sets() {
    local name=$1 sets=$2 has=$3 lacks=$4
    local listed
    # shellcheck disable=SC2086
    listed=$(bash "$source_dir/scripts/install-deps.sh" --print $sets) || {
        fail "$name: --print $sets ended with an error"
        return
    }
    for p in $has; do
        grep -qx "$p" <<<"$listed" || fail "$name: $p is not listed"
    done
    for p in $lacks; do
        grep -qx "$p" <<<"$listed" && fail "$name: $p is listed"
    done
    [ "$(sort <<<"$listed" | uniq -d)" = "" ] || fail "$name: a package is listed twice"
}

program='cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libicu-dev libxcb1-dev
    fonts-liberation qt6-translations-l10n'
testing='clang libclang-rt-14-dev xvfb xauth openbox x11-utils dbus-daemon at-spi2-core python3-gi
    gir1.2-atspi-2.0 desktop-file-utils appstream mount e2fsprogs exfatprogs exfat-fuse ntfs-3g
    dosfstools fusefat fuse3 libfuse3-dev openssh-server sshfs samba gvfs-daemons gvfs-backends gvfs-fuse
    libglib2.0-bin'
packing='dpkg-dev file'
check_sets "running the program" "run" "$program" "$testing $packing"
check_sets "making the package" "run package" "$program $packing" "$testing"
check_sets "the tests" "run package test" "$program $testing $packing" ""
check_sets "the tests' additions alone" "test" "$testing" "$program"
check_sets "no set named: all of them" "" "$program $testing $packing" ""
bash "$source_dir/scripts/install-deps.sh" --print tests >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unknown set is not refused"

# Installing: each row a kind of user, whether the packages are there, and what must happen.
check_install() {
    local name=$1 installed=$2 uid=$3 sudo=$4 status=$5 calls=$6 told=$7
    local bin="$work/bin-$RANDOM"
    tools "$bin" "$installed" "$uid" "$sudo"
    rm -f "$work/calls"
    touch "$work/calls"
    local out
    out=$(env -i PATH="$bin" /bin/bash "$source_dir/scripts/install-deps.sh" run 2>&1)
    local got=$?
    [ $got -eq "$status" ] || fail "$name: ended with $got, not $status: $out"
    local made
    made=$(cat "$work/calls")
    [ "$made" = "$calls" ] || fail "$name: the calls were
$made
not
$calls"
    [ -z "$told" ] || grep -qxF -- "$told" <<<"$out" || fail "$name: \"$told\" was not said: $out"
}

run_set=$(bash "$source_dir/scripts/install-deps.sh" --print run | tr '\n' ' ')
run_set=${run_set% }
check_install "all installed: nothing is done" yes 1000 no 0 "" ""
check_install "root: apt-get installs what is missing" no 0 no 0 \
    "apt-get update
apt-get install -y --no-install-recommends $run_set" ""
check_install "a user with sudo: through sudo" no 1000 yes 0 \
    "sudo apt-get update
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $run_set" ""
check_install "a user without sudo: told the command to run as root" no 1000 no 1 "" \
    "    apt-get update && apt-get install -y --no-install-recommends $run_set"

# The set-up commands: each row a command, the sets it installs and the targets it builds. The
# scripts run in a copy of the repository's scripts folder, with stand-ins for install-deps.sh,
# cmake, ctest and the program.
check_command() {
    local name=$1 command=$2 expected=$3
    local copy="$work/copy-$RANDOM"
    mkdir -p "$copy/scripts" "$copy/build/app" "$copy/bin"
    cp "$source_dir/scripts/"{run,test,build}.sh "$copy/scripts/"
    printf '#!/bin/bash\necho "install-deps.sh $*" >>"%s/calls"\n' "$work" >"$copy/scripts/install-deps.sh"
    stand_in "$copy/bin" cmake
    stand_in "$copy/bin" ctest
    stand_in "$copy/build/app" kvilton
    touch "$copy/build/CMakeCache.txt" "$copy/build-asan/CMakeCache.txt" 2>/dev/null ||
        { mkdir -p "$copy/build-asan" && touch "$copy/build-asan/CMakeCache.txt"; }
    rm -f "$work/calls"
    (cd "$copy" && PATH="$copy/bin:$PATH" TMPDIR="$work" bash "scripts/$command" >/dev/null 2>&1)
    local made
    made=$(grep -v '^ctest' "$work/calls" | sed "s|$copy/||g")
    [ "$made" = "$expected" ] || fail "$name: the calls were
$made
not
$expected"
}

check_command "run.sh: the program's packages, the program alone" run.sh \
    "install-deps.sh run
cmake --build build --target kvilton --parallel $(nproc)
kvilton "
check_command "test.sh: every set, build/ configured again for what they brought, everything, then the sanitizer build of the tests" test.sh \
    "install-deps.sh run package test
cmake -S . -B build
install-deps.sh run
cmake --build build --parallel $(nproc)
cmake --build build-asan --target --parallel $(nproc)"

if [ $failures -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
echo "PASS: the sets, the installing and the set-up commands"
