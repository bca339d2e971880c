#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then does the scanner's job on this machine: a fresh
# library database, a verbose scan of the project's test plug-ins and of the machine's plug-in
# folders that exist (VST3: /usr/lib/vst3, ~/.vst3; VST2: /usr/lib/vst, /usr/lib/lxvst), and what
# landed in the plugins table.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${ZRV_BUILD_DIR:-build}
work=$(mktemp -d "${TMPDIR:-/tmp}/zrv-example-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The crashing and sleeping test modules show other things (see the tests); leave them out here.
mkdir -p "$work/vst2" "$work/vst3"
for name in effect synth shell noentry; do
    cp "$build_dir/fixtures/vst2/zrv-vst2-$name.so" "$work/vst2/"
done
for name in ZrvFactory3 ZrvFactory2 ZrvNoFactory; do
    cp -r "$build_dir/fixtures/vst3/$name.vst3" "$work/vst3/"
done
vst3="test=$work/vst3"
[ -d /usr/lib/vst3 ] && vst3="$vst3,system=/usr/lib/vst3"
[ -n "${HOME:-}" ] && [ -d "$HOME/.vst3" ] && vst3="$vst3,user=$HOME/.vst3"
vst2="test=$work/vst2"
for folder in /usr/lib/vst /usr/lib/lxvst; do
    [ -d "$folder" ] && vst2="$vst2,$(basename "$folder")=$folder"
done

"$build_dir/bin/create-library-db" "$work/lib.db"
# Logs go into the example's own folder rather than the user's state folder.
status=0
HOME="$work/home" XDG_STATE_HOME="$work/home/state" \
    "$build_dir/bin/VudivaVadezaz" --db "$work/lib.db" --vst3 "$vst3" --vst2 "$vst2" --verbose || status=$?
echo "VudivaVadezaz exited with $status"
echo
echo "The plugins table:"
sqlite3 -header -column "$work/lib.db" \
    "SELECT d.id AS domain, p.name, p.vendor, p.version, p.flags, p.scanstate AS state, p.dev_identifier
       FROM plugins AS p JOIN plugin_domains AS d USING (module_id) ORDER BY d.id, p.name"
echo
echo "The modules:"
sqlite3 -header -column "$work/lib.db" \
    "SELECT m.module_id AS id, d.id AS domain, m.scanstate AS state, m.fingerprint, m.path
       FROM plugin_modules AS m JOIN plugin_domains AS d USING (module_id) ORDER BY m.module_id"
exit "$status"
