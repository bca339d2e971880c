#!/usr/bin/env bash
# The host's stop after a frame above the host link's receive limit, N runs (200 unless given), P at a
# time (3 unless given), beside B busy loops that load the machine (2 unless ZRV_LOOP_BURNERS says
# otherwise; ZRV_LOOP_PIN, "taskset -c 3" for example, runs the scanner and its host under that command).
# Each run is the real scanner with the test host (tests/scanner/fake_host): the host acknowledges the
# first sync request, sends one frame above the 4 MiB limit (which costs the scanner its connection, so
# that it renews its socket), and sends its stop 1 s later. The scanner checks two domains: the first
# one's module (zrv-vst2-wait) holds its load until the scanner has received what the host sent after
# the big frame, so a stop that arrives leaves the second domain unchecked. A run is lost by the scanner
# when the stop never arrives (the module's wait gives up after a minute, the second domain is checked)
# or when the host does not get "scan" "done"; a run is the host's nanomsg's when the host found its own
# pair socket wedged (it counts a connection for which it holds no socket, sends into it and refuses the
# renewed one). The goal: no run lost by the scanner, and wedged hosts as rare as nanomsg leaves them
# (1 run in 400 to 800). The folders of both kinds of run are kept, with the host's output and the
# scanner's log, whose info lines tell each renewal.
#
#   bench/host-stop-loop.sh [N [P]]   (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-200}
parallel=${2:-3}
burners=${ZRV_LOOP_BURNERS:-2}
((runs > 0 && parallel > 0)) || { echo "N and P must be at least 1" >&2; exit 1; }
. bench/bench-setup.sh host-stop
host="$build_dir/tests/scanner_fake_host"
wait_module="$build_dir/fixtures/vst2/zrv-vst2-wait.so"
synth_module="$build_dir/fixtures/vst2/zrv-vst2-synth.so"
for needed in "$host" "$wait_module" "$synth_module"; do
    [ -e "$needed" ] || { echo "missing $needed: run scripts/setup.sh first" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "sqlite3 is needed (apt-get install sqlite3)" >&2; exit 1; }
kept=$(mktemp -d "${TMPDIR:-/tmp}/zrv-host-stop-lost-XXXXXX")
# The receive limit of the scanner's socket, one byte more.
oversize=$((4 * 1024 * 1024 + 1))

# One run in its own folder; prints "ok", "wedged: <the host's counts>" or "lost: <why>".
one_run() {
    local i=$1 dir="$work/run-$1" pin=${ZRV_LOOP_PIN:-}
    mkdir -p "$dir/a" "$dir/b" "$dir/home"
    cp "$wait_module" "$dir/a/"
    cp "$synth_module" "$dir/b/"
    "$create_db" "$dir/library.db" >/dev/null
    # Socket paths are short: the work folder's own path may be long.
    local socket
    socket=$(mktemp -u /tmp/zrv-stop-XXXXXX.ipc)
    $pin "$host" "ipc://$socket" --oversize-frame "$oversize" --stop-after-ms 1000 --sent-count "$dir/sent" \
        >"$dir/host.txt" 2>&1 &
    local host_pid=$!
    local tries=0
    while [ ! -S "$socket" ] && ((tries++ < 1000)); do sleep 0.01; done
    local scanner_status=0
    HOME="$dir/home" XDG_STATE_HOME="$dir/home/state" ZRV_FIXTURE_WAIT_RECEIVED="$dir/sent" \
        timeout 150 $pin "$scanner" --db "$dir/library.db" --cid "$socket" --vst2 "a=$dir/a,b=$dir/b" \
        >"$dir/scanner.out" 2>"$dir/scanner.err" || scanner_status=$?
    local host_status=0
    wait "$host_pid" || host_status=$?
    rm -f "$socket"
    local states why=""
    states=$(sqlite3 "$dir/library.db" "SELECT path || '=' || scanstate FROM plugin_modules ORDER BY path" |
        sed 's#.*/##' | paste -sd' ')
    if grep -q "^wedged" "$dir/host.txt"; then
        echo "wedged: $(sed -n 's/^wedged: //p' "$dir/host.txt"); kept in $kept/run-$i"
        mv "$dir" "$kept/run-$i"
        return
    elif ! grep -q "^sent stop" "$dir/host.txt"; then
        why="the host sent no stop"
    elif [ "$states" != "zrv-vst2-wait.so=1" ]; then
        why="the stop did not arrive (modules: $states)"
    elif ! grep -q "^scan done" "$dir/host.txt"; then
        why="the host got no \"scan\" \"done\""
    elif ((scanner_status != 0 || host_status != 0)); then
        why="exit $scanner_status, host exit $host_status"
    fi
    if [ -z "$why" ]; then
        echo "ok"
        rm -rf "$dir"
    else
        # What the host received after its big frame: nothing at all is the loss this loop looks for.
        local after
        after=$(sed -n '/^sent oversize frame/,$p' "$dir/host.txt" | grep -vc '^sent' || true)
        echo "lost: $why; the host received $after frames after its big frame; kept in $kept/run-$i"
        mv "$dir" "$kept/run-$i"
    fi
}

burner_pids=()
stop_burners() { ((${#burner_pids[@]})) && kill "${burner_pids[@]}" 2>/dev/null; true; }
trap 'stop_burners; rm -rf "$work"' EXIT
for ((b = 0; b < burners; b++)); do
    (while :; do :; done) &
    burner_pids+=($!)
done

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); $runs runs, $parallel at a time, $burners busy loops"
results="$work/results.txt"
: >"$results"
run_pids=()
for ((i = 0; i < runs; i++)); do
    one_run "$i" >>"$results" &
    run_pids+=($!)
    # The busy loops never end, so the run that ended is one of the runs.
    ((${#run_pids[@]} < parallel)) || wait -n || true
    live=()
    for pid in "${run_pids[@]}"; do
        kill -0 "$pid" 2>/dev/null && live+=("$pid")
    done
    run_pids=("${live[@]}")
done
for pid in "${run_pids[@]}"; do
    wait "$pid" || true
done
stop_burners
lost=$(grep -c '^lost' "$results" || true)
wedged=$(grep -c '^wedged' "$results" || true)
grep -v '^ok' "$results" || true
echo "$runs runs: $((runs - lost - wedged)) with the stop and \"scan\" \"done\", $lost lost by the scanner (goal: none)," \
    "$wedged where the host's nanomsg wedged"
((lost + wedged == 0)) && rmdir "$kept" 2>/dev/null
((lost == 0))
