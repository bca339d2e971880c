#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ (ZRV_FUZZ_BUILD_DIR), writes their seed corpora with the project's own writers
# and runs every target:
#   scripts/fuzz.sh [SECONDS]  fuzzes each target for SECONDS (default 60) over a working corpus that
#                              starts from the seeds and grows from run to run
#                              (build-fuzz/fuzz/work/<target>), with the target's dictionary; an
#                              input that fails is kept in build-fuzz/fuzz/findings/<target>/ and the
#                              script ends with status 1. Copy it below fuzz/regressions/<target>/
#                              once it is mended.
#   scripts/fuzz.sh 0          runs each target once over its seeds and its regression inputs.
# Needs clang-14 and libclang-rt-14-dev (scripts/setup.sh installs them). ZRV_JOBS limits the build
# jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=${ZRV_FUZZ_BUILD_DIR:-build-fuzz}
targets=(binary_document_fuzzer text_document_fuzzer xml_document_fuzzer document_forms_fuzzer schema_fuzzer
         xml_reader_fuzzer vst3_preset_fuzzer ipc_frame_fuzzer plugin_crash_record_fuzzer uri_fuzzer browser_id_fuzzer
         user_keywords_file_fuzzer)

for tool in clang-14 clang++-14; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh first" >&2; exit 1; }
done
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build_dir" -G Ninja -DZRV_FUZZ=ON -DZRV_BUILD_TESTS=OFF \
    -DZRV_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" -j "${ZRV_JOBS:-$(nproc)}" --target fuzz_seeds "${targets[@]}"

out=$build_dir/fuzz
"$out/fuzz_seeds" "$out/corpus"
status=0
for target in "${targets[@]}"; do
    replayed=("$out/corpus/$target")
    [ -d "fuzz/regressions/$target" ] && replayed+=("fuzz/regressions/$target")
    "$out/$target" -runs=0 "${replayed[@]}" || status=1
    [ "$seconds" -eq 0 ] && continue
    # The regression inputs are replayed only: some are megabytes deep, and as corpus they would make
    # every generated input that long.
    mkdir -p "$out/work/$target" "$out/findings/$target"
    options=(-max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=512
             -artifact_prefix="$out/findings/$target/" -print_final_stats=1)
    [ -f "fuzz/dictionaries/$target.dict" ] && options+=(-dict="fuzz/dictionaries/$target.dict")
    echo "Fuzzing $target for $seconds s"
    "$out/$target" "${options[@]}" "$out/work/$target" "$out/corpus/$target" || status=1
done
exit "$status"
