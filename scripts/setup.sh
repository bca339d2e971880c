#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those that are missing, so a machine
# that has them works offline), configures into build/ and builds with all cores.
# Extra arguments go to the CMake configure step (for example -DZRV_SANITIZE=ON), and so do the
# words of ZRV_CMAKE_OPTIONS (for scripts/test.sh, whose arguments go to CTest); ZRV_JOBS limits
# the parallel jobs (all cores by default), ZRV_BUILD_DIR names the build folder (build/).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev sqlite3 libboost-program-options-dev libboost-filesystem-dev
          libboost-system-dev libboost-date-time-dev libboost-dev libspdlog-dev libfmt-dev
          libnanomsg-dev nanomsg-utils libexpat1-dev zlib1g-dev rapidjson-dev libssl-dev
          locales dragonfly-reverb-vst clang-14 libclang-rt-14-dev clang-format)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number tests run once under a German locale, to show numbers ignore the process locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    localedef_cmd=(localedef -i de_DE -f UTF-8 de_DE.UTF-8)
    [ "$(id -u)" -eq 0 ] || localedef_cmd=(sudo "${localedef_cmd[@]}")
    "${localedef_cmd[@]}" 2>/dev/null || echo "No German locale could be made; the locale tests will be skipped."
fi

build_dir=${ZRV_BUILD_DIR:-build}
read -r -a extra_options <<< "${ZRV_CMAKE_OPTIONS:-}"
cmake -S . -B "$build_dir" -G Ninja "${extra_options[@]}" "$@"
cmake --build "$build_dir" -j "${ZRV_JOBS:-$(nproc)}"
