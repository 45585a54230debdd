#!/usr/bin/env bash
# Runs each fuzz target in turn on JOBS cores for SECONDS seconds, then prints
# the executions of every target and the crash files the run left.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS JOBS TARGET...
# A target's corpus is BUILD_DIR/corpus-TARGET (kept between runs), seeded
# from fuzz/seeds-qdo, fuzz/seeds-qdl or fuzz/seeds-player (C array bytes) and the hostile test files; its logs
# go to BUILD_DIR/logs/TARGET and its crash files to BUILD_DIR/artifacts/TARGET.
# Exits 1 when any target left a crash, leak, timeout or out-of-memory file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
seconds=$2
jobs=$3
shift 3
source_dir=$(pwd)
# The GL driver's threads keep dynamic TLS blocks whose sanitizer record goes
# stale, and LeakSanitizer's exit check then crashes on them ("Tracer caught
# signal 11"), leaving an empty crash file behind; not intercepting
# __tls_get_addr ends that, as it does for the test run.
export ASAN_OPTIONS="intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

seeds_of() {
    case "$1" in
        qdl*) echo "$source_dir/fuzz/seeds-qdl" ;;
        player) echo "$source_dir/fuzz/seeds-player" ;;
        *) echo "$source_dir/fuzz/seeds-qdo" ;;
    esac
}

declare -A executions
found_crash=0
crash_list=""
for target in "$@"; do
    corpus="$build/corpus-$target"
    logs="$build/logs/$target"
    artifacts="$build/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    rm -rf "$logs" && mkdir -p "$logs"
    start_mark="$logs/.started"
    touch "$start_mark"
    echo "fuzzing $target on $jobs cores for $seconds s"
    # Each job fuzzes for the whole time; their output goes to fuzz-N.log.
    # Drivers allocate a little at exit that no caller can free, so leaks are
    # not sought in the drawing target.
    leaks=1
    [ "$target" = render ] && leaks=0
    (cd "$logs" && "$build/fuzz/fuzz_$target" -jobs="$jobs" -workers="$jobs" \
        -max_total_time="$seconds" -print_final_stats=1 -timeout=60 -rss_limit_mb=2048 \
        -detect_leaks="$leaks" -artifact_prefix="$artifacts/" \
        "$corpus" "$(seeds_of "$target")" "$source_dir/tests/data/hostile" >"$logs/driver.log" 2>&1) || true
    total=0
    for log in "$logs"/fuzz-*.log; do
        [ -e "$log" ] || continue
        count=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
        total=$((total + ${count:-0}))
    done
    executions[$target]=$total
    new_crashes=$(find "$artifacts" -type f -newer "$start_mark" \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
    if [ -n "$new_crashes" ]; then
        found_crash=1
        crash_list+="$new_crashes"$'\n'
    fi
done

echo
printf '%-10s %14s %12s\n' target executions per-second
for target in "$@"; do
    printf '%-10s %14s %12s\n' "$target" "${executions[$target]}" \
        "$(( ${executions[$target]} / (seconds > 0 ? seconds : 1) ))"
done
if [ "$found_crash" -ne 0 ]; then
    echo "crash files:"
    printf '%s' "$crash_list"
    exit 1
fi
echo "crash files: none"
