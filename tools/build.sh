#!/usr/bin/env bash
# Set-up and build for a fresh Debian 12 machine, as root or with sudo.
#   tools/build.sh run    install what the program needs, build it, start it
#   tools/build.sh test   install, build and run every test, plainly and
#                         under AddressSanitizer and UndefinedBehaviorSanitizer,
#                         and the threaded ones under ThreadSanitizer; then
#                         fuzz each file reader for a fixed number of runs
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

run_pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libmuparser-dev
          uuid-dev libssl-dev libusb-1.0-0-dev fonts-wqy-microhei xauth)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb clang-14
           libclang-rt-14-dev desktop-file-utils)

install_pkgs() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

jobs=$(nproc)

configure_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

run_tests() {  # dir
  (cd "$1" && xvfb-run -a -s "-screen 0 1280x1024x24" \
      ctest --output-on-failure -j "$jobs" --timeout 300)
}

case "${1:-}" in
  run)
    install_pkgs "${run_pkgs[@]}"
    configure_build build -DVANTREL_BENCH=OFF
    exec build/Vantrel "${@:2}"
    ;;
  test)
    install_pkgs "${run_pkgs[@]}" "${test_pkgs[@]}"
    echo "== plain build"
    configure_build build
    run_tests build
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
    configure_build build-asan -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan
    echo "== ThreadSanitizer: the threaded tests (notices, log, pool, fits, drivers, simulated collector)"
    cmake -S "$top" -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DVANTREL_TSAN=ON -DVANTREL_BENCH=OFF >/dev/null
    cmake --build build-tsan -j "$jobs" --target test_acquisition test_app test_pages test_drivers test_sim
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    (cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300)
    echo "== libFuzzer: each file reader with a fixed seed and number of runs"
    CC=clang-14 CXX=clang++-14 cmake -S "$top" -B build-fuzz \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_FUZZ=ON >/dev/null
    cmake --build build-fuzz -j "$jobs"
    (cd build-fuzz && ctest --output-on-failure -j "$jobs" --timeout 300)
    ;;
  *)
    echo "usage: tools/build.sh run|test" >&2
    exit 2
    ;;
esac
