#!/usr/bin/env bash
# Sets up and builds (scripts/setup.sh), then runs the whole test suite with CTest.
# Extra arguments go to ctest (for example -L base to run one layer's tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --test-dir "${ZRV_BUILD_DIR:-build}" -j "${ZRV_JOBS:-$(nproc)}" --output-on-failure "$@"
