#!/usr/bin/env bash
# install-deps.sh [LIST]: installs the Debian packages listed in LIST (tools/packages.txt by default)
# that are not installed yet. Never waits for a person: without root it uses `sudo -n`, which fails at
# once instead of asking for a password.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=${1:-$here/packages.txt}
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "install-deps.sh: this is not a Debian system (no dpkg-query or apt-get)." >&2
    echo "Install the packages of $list (or their equivalents) yourself, then run make again." >&2
    exit 1
fi
missing=()
while read -r pkg _; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done < "$list"
[[ ${#missing[@]} -eq 0 ]] && exit 0
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null || ! sudo -n true 2>/dev/null; then
        echo "install-deps.sh: these packages are missing and installing them needs root: ${missing[*]}" >&2
        echo "Run: sudo apt-get install ${missing[*]}   (or make sudo work without a password), then run make again." >&2
        exit 1
    fi
    sudo=(sudo -n)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# a package named with another architecture (libc6:arm64) needs that architecture known to dpkg
for pkg in "${missing[@]}"; do
    arch=${pkg#*:}
    [[ $arch != "$pkg" && $arch != "$(dpkg --print-architecture)" ]] || continue
    dpkg --print-foreign-architectures | grep -qx "$arch" || "${sudo[@]}" dpkg --add-architecture "$arch"
done
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
