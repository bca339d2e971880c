#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then runs the program on an example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build_dir=${ZRV_BUILD_DIR:-build}
# Until the scanner's scan drivers land, the example shows the foundation at work: the natural
# order and case mapping that the library database uses, over a few file names.
"$build_dir/bin/zrv-demo" "Track 10.wav" "track 2.wav" "Track 1.wav" "Straße.aif" "a007.wav" "a7.wav"
