#!/usr/bin/env bash
# Scan benchmark: N copies of a small test module spread over nested folders (N=1000 unless given;
# several sizes may be given), scanned once from scratch and once more with nothing changed, each as
# time per module, beside the time of a bare walk of the same tree with stat (find -printf '%s %T@\n')
# as the floor. Also the scanner's peak memory for N and for N/10, which must not grow with N (modules
# are unloaded as they are read); the durable commits of the first scan as fdatasync/fsync calls per
# module (counted with strace -f -c when strace is installed); and the fixed cost of a run (start-up,
# opening the library, exit: a scan of an empty folder) as the median of ZRV_FIXED_RUNS runs (15 unless
# set), each alternated with a run that only prints the usage (--help). Once per call, that fixed cost
# against a new library beside --help, and the time the open of an existing library takes with the
# statements it prepares (bench/library_open_bench, when the benchmarks are built). When Debian's VST2
# modules are there (/usr/lib/vst and /usr/lib/lxvst below ZRV_DEBIAN_ROOT, which is / unless set), the
# same figures for a scan of them, and when Ardour 7's scanner is installed (Debian's package ardour),
# a rescan of them against its rescan of the same files, medians of ZRV_FIXED_RUNS alternated runs. Last,
# the system calls of a rescan of folder chains 200 and 400 deep (bench/deep-walk-bench.sh). The
# goals: a rescan with nothing changed costs at most 3 times the bare walk; a first scan makes at most
# two durable commits per module; a scan of an empty folder costs at most 2.5 times --help; the calls
# of a rescan of a chain 400 deep are at most 2.5 times those of one 200 deep.
#
#   bench/scan-bench.sh [N...]     (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder;
#                                  N=0 scans no copies, for the Debian figures alone)
#
# The plug-in packages need not be installed for that: unpacked into a folder of one's own, they are
# scanned from there and nothing else on the machine sees them:
#   apt-get download dpf-plugins-vst zam-plugins lsp-plugins-vst dragonfly-reverb-vst
#   for p in *.deb; do dpkg-deb -x "$p" unpacked; done
#   ZRV_DEBIAN_ROOT=$PWD/unpacked bench/scan-bench.sh 0
# Libraries the modules need that the machine lacks (libsndfile1 and the like) may be unpacked into the
# same folder: its usr/lib/x86_64-linux-gnu is searched first while the Debian modules are scanned.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=("$@")
((${#sizes[@]})) || sizes=(1000)
fixed_runs=${ZRV_FIXED_RUNS:-15}
command -v bc >/dev/null || { echo "bc is needed (apt-get install bc)" >&2; exit 1; }
. bench/bench-setup.sh scan-bench
module=$vst2_module

# n copies, ten per folder, folders nested three levels deep.
make_tree() {
    local root=$1 n=$2 i
    for ((i = 0; i < n; i++)); do
        local folder="$root/d$((i / 1000))/d$((i / 100 % 10))/d$((i / 10 % 10))"
        mkdir -p "$folder"
        cp "$module" "$folder/module-$i.so"
    done
}

# Bash's own clock: a date process per reading would add its start-up to every time taken.
now() { echo "${EPOCHREALTIME/,/.}"; }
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

# The fdatasync and fsync calls of one command, all threads, or "n/a" without strace.
syncs_of() {
    command -v strace >/dev/null || { echo "n/a"; return; }
    strace -f -c -o "$work/strace.txt" -e trace=fdatasync,fsync "$@" >/dev/null 2>&1 || true
    awk '$NF == "fdatasync" || $NF == "fsync" { n += $4 } END { print n + 0 }' "$work/strace.txt"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# Milliseconds of one run of a command.
run_ms() {
    local start=${EPOCHREALTIME/,/.} end
    "$@" >/dev/null 2>&1 || true
    end=${EPOCHREALTIME/,/.}
    echo "($end - $start) * 1000" | bc -l
}

# Milliseconds of a scan of an empty folder: the median of $fixed_runs runs, each beside a run that
# only prints the usage, whose median goes to $work/help-ms. Alternating them spreads whatever else
# the machine does over both alike.
fixed_cost_ms() {
    local db=$1 i times=() helps=()
    mkdir -p "$work/empty"
    for ((i = 0; i < fixed_runs; i++)); do
        helps+=("$(run_ms "$scanner" --help)")
        times+=("$(run_ms "$scanner" --db "$db" --vst2 "empty=$work/empty")")
    done
    printf '%s\n' "${helps[@]}" | median >"$work/help-ms"
    printf '%s\n' "${times[@]}" | median
}

# First scan, rescan and syncs of one set of folders ("domain=folder" items), n modules.
scan_figures() {
    local label=$1 items=$2 n=$3 db="$work/lib-$1.db" syncdb="$work/sync-$1.db"
    "$create_db" "$db" >/dev/null
    "$create_db" "$syncdb" >/dev/null
    local first rescan syncs rows
    first=$(timed x "$work/mem-first-$label" "$scanner" --db "$db" --vst2 "$items")
    rescan=$(timed x "$work/mem-rescan-$label" "$scanner" --db "$db" --vst2 "$items")
    syncs=$(syncs_of "$scanner" --db "$syncdb" --vst2 "$items")
    rows=$(sqlite3 "$db" "SELECT count(*) FROM plugin_modules WHERE scanstate = 1")
    printf '%s: %d modules, %d scanned\n' "$label" "$n" "$rows"
    printf '  first scan   %8.4f ms/module   peak %s KiB\n' "$(per_module_ms "$first" "$n")" "$(cat "$work/mem-first-$label")"
    printf '  rescan       %8.4f ms/module   peak %s KiB\n' "$(per_module_ms "$rescan" "$n")" "$(cat "$work/mem-rescan-$label")"
    if [ "$syncs" = "n/a" ]; then
        echo "  syncs        n/a (strace is not installed)"
    else
        printf '  syncs        %d in the first scan, %.2f per module (goal: at most 2)\n' "$syncs" \
            "$(echo "$syncs / $n" | bc -l)"
    fi
    last_first=$first last_rescan=$rescan
}

run_size() {
    local n=$1 tree="$work/tree-$1"
    make_tree "$tree" "$n"
    local walk_start walk_end walk
    walk_start=$(now)
    find "$tree" -printf '%s %T@\n' >/dev/null
    walk_end=$(now)
    walk=$(echo "$walk_end - $walk_start" | bc -l)
    scan_figures "N=$n" "bench=$tree" "$n"
    local fixed
    fixed=$(fixed_cost_ms "$work/lib-N=$n.db")
    printf '  bare walk    %8.4f ms/module\n' "$(per_module_ms "$walk" "$n")"
    printf '  fixed cost   %8.4f ms per run (median of %d)\n' "$fixed" "$fixed_runs"
    printf '  rescan / walk: %.1f; without the fixed cost: %.1f (goal: at most 3)\n' \
        "$(echo "$last_rescan / $walk" | bc -l)" "$(echo "($last_rescan - $fixed / 1000) / $walk" | bc -l)"
    rm -rf "$tree"
}

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"

# The fixed cost of a run against a new library, and the open of an existing one on its own.
"$create_db" "$work/lib-new.db" >/dev/null
fixed=$(fixed_cost_ms "$work/lib-new.db")
help=$(cat "$work/help-ms")
printf 'start-up: a scan of an empty folder, median of %d runs alternated with --help\n' "$fixed_runs"
printf '  --help       %8.2f ms\n' "$help"
printf '  empty folder %8.2f ms, %.2f times --help (goal: at most 2.5)\n' "$fixed" "$(echo "$fixed / $help" | bc -l)"
open_bench="$build_dir/bench/library_open_bench"
if [ -x "$open_bench" ]; then
    # Medians of five repetitions; the statements counter is the registry's size after the open.
    "$open_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv \
        2>/dev/null >"$work/open.csv" || true
    awk -F, '$1 == "\"BM_OpenExistingLibrary_median\"" { open = $3; statements = $NF }
             $1 == "\"BM_PrepareOneRegisteredStatement_median\"" { one = $3 }
             END { if (open != "") printf "  library open %8.2f ms, %d statements prepared, %.1f us each on average\n",
                                          open / 1000, statements, one }' "$work/open.csv"
else
    echo "  library open n/a ($open_bench is not built)"
fi

for n in "${sizes[@]}"; do
    # N=0 runs none of the copies, for the Debian figures alone.
    ((n > 0)) || continue
    small=$((n / 10 > 0 ? n / 10 : 1))
    # The peak memory of N/10 beside N's shows whether memory grows with the number of modules.
    if [ "${#sizes[@]}" -eq 1 ]; then
        run_size "$small"
    fi
    run_size "$n"
done

# The rescan of the Debian modules (the library lib-debian.db that scan_figures left) beside Ardour 7's
# VST2 scanner on the same files, which it rescans from the cache that its first run leaves in ~/.cache:
# the figure a user compares. Medians of $fixed_runs alternated runs.
ardour_scanner=/usr/lib/ardour7/ardour-vst-scanner
ardour_comparison() {
    local items=$1
    [ -x "$ardour_scanner" ] || { echo "  against Ardour: n/a ($ardour_scanner is not installed: apt-get install ardour)"; return; }
    local files=() folder file i ours=() theirs=()
    for folder in "${debian_folders[@]}"; do
        while IFS= read -r -d '' file; do files+=("$file"); done < <(find -L "$folder" -name '*.so' -type f -print0)
    done
    local ardour=(env "LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$ardour_scanner" -q)
    "${ardour[@]}" "${files[@]}" >/dev/null 2>&1 || true
    for ((i = 0; i < fixed_runs; i++)); do
        ours+=("$(run_ms "$scanner" --db "$work/lib-debian.db" --vst2 "$items")")
        theirs+=("$(run_ms "${ardour[@]}" "${files[@]}")")
    done
    local mine other
    mine=$(printf '%s\n' "${ours[@]}" | median)
    other=$(printf '%s\n' "${theirs[@]}" | median)
    printf '  rescan %8.1f ms against Ardour 7 %8.1f ms (%.2f times), %d files, medians of %d alternated runs\n' \
        "$mine" "$other" "$(echo "$mine / $other" | bc -l)" "${#files[@]}" "$fixed_runs"
}

# Debian's real VST2 modules, when installed or unpacked below ZRV_DEBIAN_ROOT.
debian_root=${ZRV_DEBIAN_ROOT:-}
debian_items=()
debian_folders=()
debian_count=0
for folder in "$debian_root/usr/lib/vst" "$debian_root/usr/lib/lxvst"; do
    [ -d "$folder" ] || continue
    count=$(find -L "$folder" -name '*.so' -type f | wc -l)
    ((count > 0)) || continue
    debian_items+=("$(basename "$folder")=$folder")
    debian_folders+=("$folder")
    debian_count=$((debian_count + count))
done
if ((${#debian_items[@]})); then
    if [ -n "$debian_root" ]; then
        # LSP's modules look for their core library in the user's own ~/.vst too, where the unpacked
        # package stands in for the installed one.
        mkdir -p "$HOME"
        [ -d "$debian_root/usr/lib/vst" ] && ln -sfn "$debian_root/usr/lib/vst" "$HOME/.vst"
        [ -d "$debian_root/usr/lib/x86_64-linux-gnu" ] &&
            export LD_LIBRARY_PATH="$debian_root/usr/lib/x86_64-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
    fi
    scan_figures "debian" "$(IFS=,; echo "${debian_items[*]}")" "$debian_count"
    ardour_comparison "$(IFS=,; echo "${debian_items[*]}")"
else
    echo "debian: no modules in $debian_root/usr/lib/vst or $debian_root/usr/lib/lxvst (unpack or install" \
        "dpf-plugins-vst, zam-plugins, lsp-plugins-vst)"
fi

# The folder walk's growth with depth: the calls of a rescan of chains 200 and 400 deep (the deeper
# chains and their times are deep-walk-bench.sh's own).
ZRV_BUILD_DIR="$build_dir" ZRV_DEEP_RUNS=1 bench/deep-walk-bench.sh 200 400 | grep -v '^machine:'
