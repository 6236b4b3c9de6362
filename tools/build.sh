#!/usr/bin/env bash
# Set-up and build for a fresh Debian 12 machine, as root or with sudo.
#   tools/build.sh run    install what the program needs, build it, start it
#   tools/build.sh test   install, build the program and the benchmarks, build
#                         and run every test under AddressSanitizer and
#                         UndefinedBehaviorSanitizer, the threaded ones under
#                         ThreadSanitizer; then fuzz each file reader for a
#                         fixed number of runs
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

run_pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libmuparser-dev
          uuid-dev libssl-dev libusb-1.0-0-dev fonts-wqy-microhei xauth)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb clang-14
           libclang-rt-14-dev ccache)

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

configure() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# Window tests start a virtual display each (tools/with-display.sh), so all
# tests run side by side.
run_tests() {  # dir
  (cd "$1" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

# The checked builds keep line tables for the sanitizers' reports, not full
# debug information, and optimise lightly: they compile in about half the
# time and still find what the sanitizers find.
checked_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
               -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")

case "${1:-}" in
  run)
    install_pkgs "${run_pkgs[@]}"
    configure build -DVANTREL_BENCH=OFF
    cmake --build build -j "$jobs" --target Vantrel
    exec build/Vantrel "${@:2}"
    ;;
  test)
    install_pkgs "${run_pkgs[@]}" "${test_pkgs[@]}"
    start=$SECONDS
    echo "== plain build: the program and the benchmarks"
    configure build
    cmake --build build -j "$jobs" --target Vantrel benchmarks
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer: every test"
    configure build-asan -DVANTREL_SANITIZE=ON -DVANTREL_BENCH=OFF "${checked_flags[@]}"
    cmake --build build-asan -j "$jobs"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan
    echo "== ThreadSanitizer: the threaded tests (notices, log, pool, fits, drivers, simulated collector)"
    configure build-tsan -DVANTREL_TSAN=ON -DVANTREL_BENCH=OFF "${checked_flags[@]}"
    cmake --build build-tsan -j "$jobs" --target test_acquisition test_app test_pages test_drivers test_sim
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    (cd build-tsan && ctest --output-on-failure -j "$jobs" --timeout 300)
    echo "== libFuzzer: each file reader with a fixed seed and number of runs"
    CC=clang-14 CXX=clang++-14 configure build-fuzz -DVANTREL_FUZZ=ON "${checked_flags[@]}"
    cmake --build build-fuzz -j "$jobs"
    (cd build-fuzz && ctest --output-on-failure -j "$jobs" --timeout 300)
    echo "== all done in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
    ;;
  *)
    echo "usage: tools/build.sh run|test" >&2
    exit 2
    ;;
esac
