#!/usr/bin/env bash
# package_test.sh CPACK CPACK_CONFIG: makes the Debian package of the built tree, unpacks it into a scratch
# root and checks it there: lintian finds no error, the desktop entries are valid, and each installed
# program starts on the offscreen platform as an ordinary user, finds its shipped files (a missing one
# is reported on the standard error), keeps the Script folder in the user's data folder and starts
# the installed siblings beside it (each sibling started proves itself by the settings it writes).
set -euo pipefail
cpack=$1
config=$2
work=$(mktemp -d /tmp/qdx-package.XXXXXX)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cpack" --config "$config" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
debs=("$work"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports errors"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in Quendrix CorvexPalvero Scrivant; do
    [[ -x $root/usr/bin/$program ]] || fail "usr/bin/$program is not in the package"
    desktop-file-validate "$root/usr/share/applications/example.corvane.$program.desktop" || fail "$program's desktop entry"
done
# Nothing but the programs goes into bin: the test drivers stay in the build tree.
extra=$(ls "$root/usr/bin" | grep -vxE 'Quendrix|CorvexPalvero|Scrivant' || true)
[[ -z $extra ]] || fail "usr/bin holds more than the programs: $extra"

# An installed program's folder is not the user's to write; root writes anywhere, so the programs run
# as nobody then. A Script folder that a run as root left beside the programs is not the user's either.
mkdir "$root/usr/bin/Script"
chmod -R a-w "$root/usr"
user=()
[[ $(id -u) -ne 0 ]] || user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
mkdir -m 777 "$work/home"

# running: whether a program of the scratch root still runs (a sibling that was started detached).
running() {
    local exe
    for exe in /proc/[0-9]*/exe; do
        [[ $(readlink "$exe" 2>/dev/null) == "$root"/usr/bin/* ]] && return 0
    done
    return 1
}

# start PROGRAM ACTIONS [ARG]: one start with settings and data folders of its own ($home), waiting
# until it and every sibling it started have ended; what it reports on the standard error must not
# name a missing file or action.
run=0
start() {
    local program=$1 actions=$2
    shift 2
    run=$((run + 1))
    home=$work/home/$run
    mkdir -m 777 "$home" "$home/config" "$home/data"
    env QT_QPA_PLATFORM=offscreen HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        QDX_QUIT_AFTER_MS=1500 QDX_TEST_ACTIONS="$actions" ASAN_OPTIONS=detect_leaks=0 \
        "${user[@]}" "$root/usr/bin/$program" "$@" 2>"$home/stderr" ||
        { cat "$home/stderr"; fail "$program ended with an error"; }
    for _ in $(seq 120); do
        running || break
        sleep 0.5
    done
    ! running || fail "programs started by $program did not end"
    if grep -E 'missing shipped file|no action' "$home/stderr"; then fail "$program misses a file or action"; fi
}
# settings KEY...: each program of these settings keys has run and closed (it writes them at close).
settings() {
    local key
    for key in "$@"; do
        [[ -f $home/config/Corvane/$key.reg ]] || fail "$key was not started or did not close"
    done
}

start Quendrix ScrivantMenu
settings Quendrix30 Scrivant
[[ -d $home/data/Corvane/Quendrix/Script ]] || fail "Quendrix made no Script folder in the data folder"
[[ -z $(ls -A "$root/usr/bin/Script") ]] || fail "Quendrix wrote into its program folder"

echo x >"$work/home/named.exe"
start CorvexPalvero Scrivant,QuendrixMenu1 "$work/home/named.exe"
settings CorvexPalvero5 Scrivant Quendrix30
grep -qxF "TargetPath:string=$work/home/named.exe" "$home/config/Corvane/CorvexPalvero5.reg" ||
    fail "CorvexPalvero did not take the file of its command line"

start Scrivant ""
settings Scrivant
echo "package test passed"
