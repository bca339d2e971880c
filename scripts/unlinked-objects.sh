#!/usr/bin/env bash
# Lists, per layer, the objects of the layer libraries that the linker leaves out of the scanner
# executable: it links bin/VudivaVadezaz once more with a link map (into a temporary folder) and
# compares the archive members the map names with those of each library. Needs a build (build/ or
# ZRV_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${ZRV_BUILD_DIR:-build}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zrv-unlinked-XXXXXX")
trap 'rm -rf "$work"' EXIT

cd "$build_dir"
link=$(ninja -t commands bin/VudivaVadezaz | tail -1 | sed 's/^: && //; s/ && :$//')
link=${link/ -o bin\/VudivaVadezaz / -o $work/VudivaVadezaz -Wl,-Map=$work/map }
eval "$link"
# The archive members the linker took, as "library.a(member.o)".
sed -n '1,/^Discarded input sections/p' "$work/map" | grep -o '^src/[^ (]*\.a([^)]*\.o)' | sort -u > "$work/taken"
for library in $(find src -name '*.a' | sort); do
    total=0
    left=()
    for member in $(ar t "$library"); do
        total=$((total + 1))
        grep -qxF "$library($member)" "$work/taken" || left+=("${member%.cpp.o}")
    done
    folder=${library#src/}
    echo "${folder%/*}: ${#left[@]} of $total not linked${left[*]:+: ${left[*]}}"
done
