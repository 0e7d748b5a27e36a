#!/usr/bin/env bash
# configure.sh DIR [CMAKE ARGS...]: configures the build folder DIR for this source tree with Ninja.
# A folder configured before is reused with the generator it was made with (cmake --build drives any
# of them); one that belongs to another source tree is cleared and configured afresh.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
cache=$dir/CMakeCache.txt
if [[ -f $cache ]]; then
    home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    if [[ $home -ef $src ]]; then
        exec cmake -S "$src" -B "$dir" "$@"
    fi
    echo "configure.sh: $dir was configured for ${home:-another tree}; configuring it afresh"
    rm -rf "$cache" "$dir/CMakeFiles"
fi
exec cmake -S "$src" -B "$dir" -G Ninja "$@"
