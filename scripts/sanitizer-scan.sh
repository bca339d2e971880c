#!/usr/bin/env bash
# Scans the plug-in modules of Debian's packages with the plain build and with the sanitizer build,
# each into a new library, and compares what the two stored row for row: every module with its
# state and fingerprint, its plug-ins and its domain entries. Fails when either scan ends with another
# code than 0, when the sanitizer build reports anything (an undefined-behaviour or address error), or
# when the libraries differ. The modules are those below ZRV_DEBIAN_ROOT (/ unless set):
# usr/lib/vst and usr/lib/lxvst (VST2), usr/lib/vst3 (VST3). Debian's dpf-plugins-vst, zam-plugins,
# lsp-plugins-vst and dragonfly-reverb-vst put 171 VST2 modules and 17 VST3 bundles there; installed
# with apt-get, or unpacked into a folder of one's own as bench/scan-bench.sh describes. With --leaks,
# a third scan by the sanitizer build with its leak check on tells what the modules leave unfreed.
#
#   scripts/sanitizer-scan.sh [--leaks]   (after scripts/setup.sh for both builds, see DEVELOPERS.md;
#                                         ZRV_BUILD_DIR and ZRV_SANITIZER_BUILD_DIR name other folders
#                                         than build and build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
plain=${ZRV_BUILD_DIR:-build}
sanitized=${ZRV_SANITIZER_BUILD_DIR:-build-asan}
leaks=0
[ "${1:-}" = --leaks ] && leaks=1
for build in "$plain" "$sanitized"; do
    for needed in "$build/bin/VudivaVadezaz" "$build/bin/create-library-db"; do
        [ -x "$needed" ] || { echo "missing $needed: run scripts/setup.sh for that build first" >&2; exit 1; }
    done
done
command -v sqlite3 >/dev/null || { echo "sqlite3 is needed (apt-get install sqlite3)" >&2; exit 1; }

root=${ZRV_DEBIAN_ROOT:-}
vst2_items=()
for folder in "$root/usr/lib/vst" "$root/usr/lib/lxvst"; do
    [ -d "$folder" ] && vst2_items+=("$(basename "$folder")=$folder")
done
arguments=()
((${#vst2_items[@]})) && arguments+=(--vst2 "$(IFS=,; echo "${vst2_items[*]}")")
[ -d "$root/usr/lib/vst3" ] && arguments+=(--vst3 "vst3=$root/usr/lib/vst3")
((${#arguments[@]})) || { echo "no plug-in folders below ${root:-/} (install or unpack Debian's plug-in packages)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zrv-sanitizer-scan-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_STATE_HOME="$work/home/state"
mkdir -p "$HOME"
if [ -n "$root" ]; then
    # As bench/scan-bench.sh: LSP's modules look for their core library in ~/.vst too, and libraries
    # unpacked beside the modules are found first.
    [ -d "$root/usr/lib/vst" ] && ln -sfn "$root/usr/lib/vst" "$HOME/.vst"
    [ -d "$root/usr/lib/x86_64-linux-gnu" ] &&
        export LD_LIBRARY_PATH="$root/usr/lib/x86_64-linux-gnu${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
fi

# One scan of every folder into a new library of the build's; its exit code.
scan() {
    local build=$1 name=$2 code=0
    "$build/bin/create-library-db" "$work/$name.db" >/dev/null 2>&1
    "$build/bin/VudivaVadezaz" --db "$work/$name.db" "${arguments[@]}" >"$work/$name.out" 2>"$work/$name.err" ||
        code=$?
    echo "$code"
}

# The library's rows without its own numbering, each kind in a stable order.
rows() {
    sqlite3 -separator ' | ' "$1" \
        "SELECT 'module', path, arch, processor, scanstate, fingerprint FROM plugin_modules ORDER BY path;
         SELECT 'plugin', m.path, p.dev_identifier, p.name, p.vendor, p.version, p.sdk_version, p.flags,
                p.scanstate, p.enabled
           FROM plugins AS p JOIN plugin_modules AS m USING (module_id) ORDER BY m.path, p.dev_identifier;
         SELECT 'domain', d.id, d.relpath, d.enabled, m.path
           FROM plugin_domains AS d JOIN plugin_modules AS m USING (module_id) ORDER BY d.id, d.relpath;"
}

failed=0
plain_code=$(scan "$plain" plain)
sanitized_code=$(scan "$sanitized" sanitized)
rows "$work/plain.db" >"$work/plain.rows"
rows "$work/sanitized.db" >"$work/sanitized.rows"
# Modules by scan state, and plug-in rows.
summary() {
    awk -F ' [|] ' '$1 == "module" { modules++; state[$5]++ } $1 == "plugin" { plugins++ }
        END { printf "%d modules (", modules; sep = ""
              for (s in state) { printf "%sstate %s: %d", sep, s, state[s]; sep = ", " }
              printf "), %d plug-in rows\n", plugins }' "$1"
}
for name in plain sanitized; do
    code_var=${name}_code
    echo "$name scan, exit code ${!code_var}: $(summary "$work/$name.rows")"
    [ "${!code_var}" = 0 ] || { echo "  $name scan failed:"; tail -20 "$work/$name.err" | sed 's/^/    /'; failed=1; }
done
if grep -qE 'runtime error:|ERROR: AddressSanitizer|ERROR: LeakSanitizer' "$work/sanitized.err"; then
    echo "the sanitizer build reported:"
    grep -E -A8 'runtime error:|ERROR: (Address|Leak)Sanitizer' "$work/sanitized.err" | head -40 | sed 's/^/  /'
    failed=1
fi
if diff -u "$work/plain.rows" "$work/sanitized.rows" >"$work/rows.diff"; then
    echo "the two libraries hold the same rows"
else
    echo "the two libraries differ:"
    head -60 "$work/rows.diff" | sed 's/^/  /'
    failed=1
fi

if ((leaks)); then
    ASAN_OPTIONS="detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}" scan "$sanitized" leaks >/dev/null
    summary=$(grep 'SUMMARY: AddressSanitizer: .* leaked in' "$work/leaks.err" || echo "no leak reported")
    echo "with the leak check on: $summary"
fi
exit "$failed"
