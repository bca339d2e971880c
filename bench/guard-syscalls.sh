#!/usr/bin/env bash
# System calls of the guard around plug-in code: a first scan of N copies of a trivial test module
# (200 unless given; the VST2 effect and the VST3 factory), all threads counted with strace -f -c, less
# those of a scan of an empty folder, per module, with the calls that make most of them. What each
# call into plug-in code puts back costs almost no system call; the process-wide state is checked
# twice per module. The goal: at most 120 system calls per module on a first scan of trivial VST2
# modules.
#
#   bench/guard-syscalls.sh [N]   (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder;
#                                 strace is needed: apt-get install strace)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-200}
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)" >&2; exit 1; }
((n > 0)) || { echo "N must be at least 1" >&2; exit 1; }
. bench/bench-setup.sh guard-bench

# n copies of the module (a file or a bundle), ten per folder.
make_tree() {
    local root=$1 format=$2 i
    for ((i = 0; i < n; i++)); do
        local folder="$root/d$((i / 100))/d$((i / 10 % 10))"
        mkdir -p "$folder"
        if [ "$format" = vst2 ]; then
            cp "$vst2_module" "$folder/module-$i.so"
        else
            cp -r "$vst3_bundle" "$folder/Module$i.vst3"
        fi
    done
}

# The calls of a first scan of one folder, all threads, into $work/<label>.txt: "<calls> <syscall>" lines.
count_calls() {
    local label=$1 format=$2 folder=$3 db="$work/$1.db"
    "$create_db" "$db" >/dev/null
    strace -f -c -o "$work/$label.strace" "$scanner" --db "$db" "--$format" "bench=$folder" >/dev/null 2>&1 || true
    # The calls are the fourth column whether or not the errors column is filled.
    awk '$4 ~ /^[0-9]+$/ && $NF != "total" { print $4, $NF }' "$work/$label.strace" >"$work/$label.txt"
}

total_of() { awk '{ n += $1 } END { print n + 0 }' "$1"; }

mkdir -p "$work/empty"
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
for format in vst2 vst3; do
    make_tree "$work/tree-$format" "$format"
    count_calls "empty-$format" "$format" "$work/empty"
    count_calls "full-$format" "$format" "$work/tree-$format"
    rows=$(sqlite3 "$work/full-$format.db" "SELECT count(*) FROM plugin_modules WHERE scanstate = 1" 2>/dev/null || echo "?")
    empty=$(total_of "$work/empty-$format.txt")
    full=$(total_of "$work/full-$format.txt")
    printf '%s: %d modules, %s scanned; %d calls, %d of them for an empty folder\n' "$format" "$n" "$rows" "$full" "$empty"
    printf '  %.1f system calls per module' "$(echo "($full - $empty) / $n" | bc -l)"
    [ "$format" = vst2 ] && printf ' (goal: at most 120)'
    printf '\n'
    # Per call, the share of one module: the calls of the full scan less those of the empty one.
    join -1 2 -2 2 -a 1 -e 0 -o 0,1.1,2.1 <(sort -k2 "$work/full-$format.txt") <(sort -k2 "$work/empty-$format.txt") |
        awk -v n="$n" '{ per = ($2 - $3) / n; if (per >= 0.5) printf "%8.1f %s\n", per, $1 }' | sort -rn | head -12
    rm -rf "$work/tree-$format"
done
