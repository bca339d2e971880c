# Sourced by the benchmark scripts from the source tree's top: the build's scanner, library tool and
# test modules (ZRV_BUILD_DIR picks another build folder), checked to be there, and a work folder of
# the script's own (named after $1), removed at its end, as the runs' HOME.
build_dir=${ZRV_BUILD_DIR:-build}
scanner="$build_dir/bin/VudivaVadezaz"
create_db="$build_dir/bin/create-library-db"
vst2_module="$build_dir/fixtures/vst2/zrv-vst2-effect.so"
vst3_bundle="$build_dir/fixtures/vst3/ZrvFactory2.vst3"
for needed in "$scanner" "$create_db" "$vst2_module" "$vst3_bundle"; do
    [ -e "$needed" ] || { echo "missing $needed: run scripts/setup.sh first" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/zrv-$1-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_STATE_HOME="$work/home/state"
