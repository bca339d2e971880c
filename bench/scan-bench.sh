#!/usr/bin/env bash
# Scan benchmark: N copies of a small test module spread over nested folders (N=1000 unless given),
# scanned once from scratch and once more with nothing changed, each as time per module, beside the
# time of a bare walk of the same tree with stat (find -printf '%s %T@\n') as the floor. Also the
# scanner's peak memory for N and for N/10, which must not grow with N (modules are unloaded as they
# are read). The goal: a rescan with nothing changed costs at most 3 times the bare walk.
#
#   bench/scan-bench.sh [N]        (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${ZRV_BUILD_DIR:-build}
count=${1:-1000}
scanner="$build_dir/bin/VudivaVadezaz"
create_db="$build_dir/bin/create-library-db"
module="$build_dir/fixtures/vst2/zrv-vst2-effect.so"
for needed in "$scanner" "$create_db" "$module"; do
    [ -e "$needed" ] || { echo "missing $needed: run scripts/setup.sh first" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zrv-scan-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_STATE_HOME="$work/home/state"

# n copies, ten per folder, folders nested three levels deep.
make_tree() {
    local root=$1 n=$2 i
    for ((i = 0; i < n; i++)); do
        local folder="$root/d$((i / 1000))/d$((i / 100 % 10))/d$((i / 10 % 10))"
        mkdir -p "$folder"
        cp "$module" "$folder/module-$i.so"
    done
}

now() { date +%s.%N; }
# Seconds of one command; its peak resident memory in KiB goes to the file named by $2.
timed() {
    local start end
    start=$(now)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M -o "$2" "${@:3}" >/dev/null 2>&1 || true
    else
        "${@:3}" >/dev/null 2>&1 || true
        echo "n/a" >"$2"
    fi
    end=$(now)
    echo "$end - $start" | bc -l
}
per_module_ms() { echo "scale=4; $1 * 1000 / $2" | bc -l; }

run_size() {
    local n=$1 tree="$work/tree-$1" db="$work/lib-$1.db"
    make_tree "$tree" "$n"
    "$create_db" "$db" >/dev/null
    local walk_start walk_end walk first rescan startup
    walk_start=$(now)
    find "$tree" -printf '%s %T@\n' >/dev/null
    walk_end=$(now)
    walk=$(echo "$walk_end - $walk_start" | bc -l)
    first=$(timed x "$work/mem-first-$n" "$scanner" --db "$db" --vst2 "bench=$tree")
    rescan=$(timed x "$work/mem-rescan-$n" "$scanner" --db "$db" --vst2 "bench=$tree")
    # The fixed cost of a run (start-up, opening the database, exit), from a scan of an empty folder.
    mkdir -p "$work/empty"
    startup=$(timed x "$work/mem-empty-$n" "$scanner" --db "$db" --vst2 "empty=$work/empty")
    local rows
    rows=$(sqlite3 "$db" "SELECT count(*) FROM plugin_modules WHERE scanstate = 1")
    printf 'N=%-6d modules scanned: %d\n' "$n" "$rows"
    printf '  first scan   %8.4f ms/module   peak %s KiB\n' "$(per_module_ms "$first" "$n")" "$(cat "$work/mem-first-$n")"
    printf '  rescan       %8.4f ms/module   peak %s KiB\n' "$(per_module_ms "$rescan" "$n")" "$(cat "$work/mem-rescan-$n")"
    printf '  bare walk    %8.4f ms/module\n' "$(per_module_ms "$walk" "$n")"
    printf '  start-up     %8.4f ms per run\n' "$(echo "$startup * 1000" | bc -l)"
    printf '  rescan / walk: %.1f; without the start-up: %.1f (goal: at most 3)\n' \
        "$(echo "$rescan / $walk" | bc -l)" "$(echo "($rescan - $startup) / $walk" | bc -l)"
}

command -v bc >/dev/null || { echo "bc is needed (apt-get install bc)" >&2; exit 1; }
run_size $((count / 10 > 0 ? count / 10 : 1))
run_size "$count"
