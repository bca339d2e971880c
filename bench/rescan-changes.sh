#!/usr/bin/env bash
# What an unchanged rescan changes in the library's folder: a first scan of N copies of the trivial VST2
# and VST3 test modules (20 unless given), then a rescan of the same tree traced with strace -f, and the
# calls of the rescan that make, remove, rename, write or change a file of that folder other than the
# library's own -wal and -shm, one line each. The goal: none (the rescan loads nothing, so it opens no
# crash record, and a settling that settles nothing claims nothing).
#
#   bench/rescan-changes.sh [N]   (after scripts/setup.sh; ZRV_BUILD_DIR picks another build folder;
#                                 strace is needed: apt-get install strace)
set -euo pipefail
cd "$(dirname "$0")/.."
n=${1:-20}
command -v strace >/dev/null || { echo "strace is needed (apt-get install strace)" >&2; exit 1; }
((n > 0)) || { echo "N must be at least 1" >&2; exit 1; }
. bench/bench-setup.sh rescan-bench

library="$work/library"
mkdir -p "$library" "$work/tree"
for ((i = 0; i < n; i++)); do
    cp "$vst2_module" "$work/tree/module-$i.so"
    cp -r "$vst3_bundle" "$work/tree/Module$i.vst3"
done
"$create_db" "$library/lib.db" >/dev/null
scan=("$scanner" --db "$library/lib.db" --vst3 "bench=$work/tree" --vst2 "bench=$work/tree")
"${scan[@]}" >/dev/null 2>&1
strace -f -qq -o "$work/rescan.strace" \
    -e trace=open,openat,creat,unlink,unlinkat,rename,renameat,renameat2,link,linkat,symlink,symlinkat,mkdir,mkdirat,rmdir,truncate,ftruncate,chmod,fchmodat,utimensat \
    "${scan[@]}" >/dev/null 2>&1 || true
# A path in the library's folder, opened to create or write, or changed by name; -wal and -shm left out.
changes=$(grep -F "\"$library/" "$work/rescan.strace" |
    grep -v -e '-wal"' -e '-shm"' |
    grep -E '(O_CREAT|O_TRUNC|O_WRONLY|O_RDWR)|^[0-9]+ +(creat|unlink|rename|link|symlink|mkdir|rmdir|truncate|chmod|fchmodat|utimensat)' |
    grep -v -E "\"$library/lib.db\", O_RDWR" || true)
echo "machine: $(nproc) cores; $n VST2 modules and $n VST3 bundles, rescanned unchanged"
if [ -z "$changes" ]; then
    echo "changes in the library's folder beside the library, its -wal and -shm: none (goal: none)"
else
    echo "changes in the library's folder beside the library, its -wal and -shm (goal: none):"
    echo "$changes" | sed 's/^[0-9]* */  /'
fi
