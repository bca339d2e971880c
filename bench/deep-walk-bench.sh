#!/usr/bin/env bash
# Folder-walk benchmark: a chain of nested folders D deep (200, 400 and 1500 unless depths are given;
# one-letter names, so 1500 levels are about 3 KB of path) with a test module at depth 1, in the
# middle and at the bottom, for each format (VST2 module files, VST3 bundles). Per depth and format it
# prints the system calls of a rescan with nothing changed (all of them and the stat family, counted
# with strace -f -c) and the rescan's time as the median of ZRV_DEEP_RUNS runs (3 unless set). The
# goal: a walk costs in proportion to the folders it visits, so the calls of a rescan of a chain 400
# deep are at most 2.5 times those of a chain 200 deep (printed when both depths are measured).
#
#   bench/deep-walk-bench.sh [DEPTH...]   (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
depths=("$@")
((${#depths[@]})) || depths=(200 400 1500)
runs=${ZRV_DEEP_RUNS:-3}
command -v bc >/dev/null || { echo "bc is needed (apt-get install bc)" >&2; exit 1; }
. bench/bench-setup.sh deep-bench

# A chain depth deep below root, with the module copied in at depth 1, depth/2 and depth.
make_chain() {
    local root=$1 depth=$2 format=$3 level folder=$1
    mkdir -p "$root"
    for ((level = 1; level <= depth; level++)); do
        folder="$folder/d"
        mkdir "$folder"
        if ((level == 1 || level == depth / 2 || level == depth)); then
            if [ "$format" = vst2 ]; then
                cp "$vst2_module" "$folder/m$level.so"
            else
                cp -r "$vst3_bundle" "$folder/M$level.vst3"
            fi
        fi
    done
}

now() { date +%s.%N; }

# The calls of one command, all threads: "<all> <stat family>", or "n/a n/a" without strace.
calls_of() {
    command -v strace >/dev/null || { echo "n/a n/a"; return; }
    strace -f -c -o "$work/strace.txt" "$@" >/dev/null 2>&1 || true
    awk '$NF == "total" { all = $(NF - 2) }
         $NF ~ /^(stat|lstat|fstat|newfstatat|statx|fstatat64|stat64|lstat64)$/ { stats += $4 }
         END { print all + 0, stats + 0 }' "$work/strace.txt"
}

# Milliseconds of one command: the median of $runs runs.
median_ms() {
    local i times=()
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(now)
        "$@" >/dev/null 2>&1 || true
        end=$(now)
        times+=("$(echo "($end - $start) * 1000" | bc -l)")
    done
    printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

declare -A all_calls
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for format in vst2 vst3; do
    for depth in "${depths[@]}"; do
        root="$work/chain-$format-$depth" db="$work/lib-$format-$depth.db"
        make_chain "$root" "$depth" "$format"
        "$create_db" "$db" >/dev/null
        scan=("$scanner" --db "$db" "--$format" "deep=$root")
        "${scan[@]}" >/dev/null 2>&1 || true
        modules=$(sqlite3 "$db" "SELECT count(*) FROM plugin_modules WHERE scanstate = 1")
        read -r calls stats < <(calls_of "${scan[@]}")
        ms=$(median_ms "${scan[@]}")
        all_calls[$format-$depth]=$calls
        printf '%s chain %4d deep (%d modules scanned): rescan %8s calls, %8s stat calls, %10.1f ms\n' \
            "$format" "$depth" "$modules" "$calls" "$stats" "$ms"
        rm -rf "$root"
    done
    if [ -n "${all_calls[$format-200]:-}" ] && [ -n "${all_calls[$format-400]:-}" ] &&
        [ "${all_calls[$format-200]}" != "n/a" ]; then
        printf '%s: calls at 400 / calls at 200: %.2f (goal: at most 2.5)\n' "$format" \
            "$(echo "${all_calls[$format-400]} / ${all_calls[$format-200]}" | bc -l)"
    fi
done
