#!/usr/bin/env bash
# run.sh BUILD_DIR [SECONDS] [FORKS]: runs every fuzz target listed in BUILD_DIR/fuzzers.txt for SECONDS
# each (default 45), seeded with its committed corpus, with FORKS processes (default 1).
#
# New inputs go to BUILD_DIR/fuzz/NAME/corpus; a crash, leak, timeout (a run over 10 s, or over the
# -timeout among the target's own flags, which come after the defaults and win) or
# out-of-memory (over 2 GB) stops that target and leaves its reproducer beside that corpus, in
# BUILD_DIR/fuzz/NAME/ (replay it with `BINARY FILE`). The script fails when any target failed. It
# prints each target's covered edges at the start and at the end, its inputs and inputs per second.
set -uo pipefail
build=$(cd "$1" && pwd)  # absolute: a target may change its working folder
seconds=${2:-45}
forks=${3:-1}
list=$build/fuzzers.txt
[[ -s $list ]] || { echo "run.sh: $list is missing: configure with -DQDX_FUZZ=ON (make fuzz)" >&2; exit 2; }
failed=()
summary=$build/fuzz/summary.txt
mkdir -p "$build/fuzz"
: > "$summary"
while read -r name binary corpus options; do
    [[ -n $name ]] || continue
    work=$build/fuzz/$name
    mkdir -p "$work/corpus"
    log=$work/log.txt
    echo "== $name: ${seconds}s, $forks process(es); log $log"
    # shellcheck disable=SC2206  # the target's own libFuzzer flags, one word each
    args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix="$work/" $options)
    if (( forks > 1 )); then
        # fork mode forgives timeouts and out-of-memory unless told otherwise
        args+=(-fork="$forks" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
    fi
    "$binary" "${args[@]}" "$work/corpus" "$corpus" > "$log" 2>&1 < /dev/null
    status=$?
    start_cov=$(grep -m1 -oE 'INITED cov: [0-9]+|^#[0-9]+: cov: [0-9]+' "$log" | grep -oE '[0-9]+$')
    end_cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -n1 | grep -oE '[0-9]+$')
    runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | awk '{s += $2} END {print s}')
    if (( forks > 1 )); then
        runs=$(grep -oE '^#[0-9]+' "$log" | tail -n1 | tr -d '#')
    fi
    rate=$(( ${runs:-0} / seconds ))
    line="$name: edges ${start_cov:-?} -> ${end_cov:-?}, ${runs:-?} inputs, $rate inputs/s ($forks process(es)), exit $status"
    echo "$line" | tee -a "$summary"
    if (( status != 0 )); then
        failed+=("$name")
        grep -E 'ERROR: |SUMMARY: |Test unit written to' "$log" | head -n 5
    fi
done < "$list"
if (( ${#failed[@]} )); then
    echo "run.sh: failed: ${failed[*]} (reproducers in $build/fuzz/NAME/)" >&2
    exit 1
fi
