#!/usr/bin/env bash
# Set-up and build for a fresh Debian 12 machine, as root or with sudo.
#   tools/build.sh run    install what the program needs, build it, start it
#   tools/build.sh test   install; run the run command as a user types it
#                         (gcc, one source a unit) to the program's first
#                         paint, compile every header on its own and run the
#                         window and scenario tests in that build; in one
#                         clang build under AddressSanitizer and
#                         UndefinedBehaviorSanitizer build the program, the
#                         benchmarks, every test and the fuzz programs, run
#                         every test and fuzz each file reader for a fixed
#                         number of runs; then the threaded tests under
#                         ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

run_pkgs=(build-essential cmake pkg-config libwxgtk3.2-dev libgtk-3-dev libmuparser-dev
          uuid-dev libssl-dev libusb-1.0-0-dev fonts-wqy-microhei xauth
          libwxgtk-webview3.2-dev libzip-dev)
test_pkgs=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb clang-14
           libclang-rt-14-dev desktop-file-utils openbox x11-utils)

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

# The checked builds are clang's (it compiles this tree in about half the
# processor time of gcc, and its precompiled headers load lazily); they keep
# line tables for the sanitizers' reports, not full debug information, and
# optimise lightly.
# Unity builds: each target compiles its sources eight to a unit, so the
# headers and their inline code are compiled once per eight files. Names a
# source file keeps to itself (anonymous namespace, static) must therefore
# differ from those of the other files of its target.
checked_flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
               -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
               -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)

# After each phase: the wall time and the processor time of everything run
# so far (user, system), for telling where a run's time goes.
phase_done() {
  local cpu
  cpu=$(mktemp)
  times >"$cpu"  # in this shell: a command substitution would count its own children
  echo "-- $1 done: $((SECONDS - start)) s wall so far; processor time so far (user system): $(tail -n 1 "$cpu")"
  rm -f "$cpu"
}

# The run command exactly as a user types it, on this clone, in a virtual
# display and with the folders of a user who never ran the program: it must
# build (gcc, one source a unit: the unity build of the checked
# configurations hides a header that compiles only after another) and paint
# its main window, then end through its normal shut-down with exit code 0.
check_run_command() {
  local tmp rc
  tmp=$(mktemp -d)
  mkdir -m 700 "$tmp/run"
  set +e
  XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/run" \
    VANTREL_FIRST_PAINT=1 timeout 3600 bash tools/with-display.sh bash tools/build.sh run >"$tmp/out" 2>&1
  rc=$?
  set -e
  if [ "$rc" != 0 ] || ! grep -Eq '^first paint [0-9]+$' "$tmp/out"; then
    tail -n 80 "$tmp/out" >&2
    echo "the run command (bash tools/build.sh run) ended with $rc without painting its main window" >&2
    rm -rf "$tmp"
    exit 1
  fi
  echo "the run command built the program and painted its main window: $(grep -E '^first paint' "$tmp/out") ms"
  rm -rf "$tmp"
}

case "${1:-}" in
  run)
    install_pkgs "${run_pkgs[@]}"
    # Optimised, without debug information: a quarter less compile time,
    # and a teacher has no use for a debugger. -O2, since gcc 12 at -O3
    # warns falsely (-Wrestrict) inside the standard library's string code.
    configure build -DCMAKE_BUILD_TYPE=Release -DVANTREL_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
    cmake --build build -j "$jobs" --target Vantrel
    # A child, not exec: the program counts its start-up time (first paint)
    # from its process's start, which exec would put before the build.
    build/Vantrel "${@:2}"
    ;;
  test)
    install_pkgs "${run_pkgs[@]}" "${test_pkgs[@]}"
    start=$SECONDS
    echo "== the run command as a user types it: gcc, one source a unit, started to its first paint"
    check_run_command
    phase_done "run command"
    echo "== in the run command's build: every header on its own, the window and scenario tests"
    cmake --build build -j "$jobs" --target vantrel_header_check test_gui test_scenario
    phase_done "header check and the plain build's window tests, built"
    (cd build && ctest --output-on-failure -j "$jobs" --timeout 300 -R '^test_(gui|scenario)\.')
    phase_done "the plain build's window tests"
    echo "== AddressSanitizer and UndefinedBehaviorSanitizer: the program, the benchmarks, every test, the fuzz programs"
    CC=clang-14 CXX=clang++-14 configure build-ci -DVANTREL_SANITIZE=ON -DVANTREL_FUZZ=ON -DVANTREL_BENCH=ON "${checked_flags[@]}"
    cmake --build build-ci -j "$jobs"
    phase_done "sanitizer build"
    echo "== every test, and each file reader fuzzed with a fixed seed and number of runs"
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-ci
    phase_done "tests and fuzz runs"
    echo "== ThreadSanitizer: the threaded tests (notices, log, pool, fits, drivers, simulated collector)"
    CC=clang-14 CXX=clang++-14 configure build-tsan -DVANTREL_TSAN=ON -DVANTREL_BENCH=OFF "${checked_flags[@]}"
    cmake --build build-tsan -j "$jobs" --target test_acquisition test_app test_pages test_drivers test_sim
    phase_done "ThreadSanitizer build"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tools/tsan.supp"
    run_tests build-tsan
    phase_done "ThreadSanitizer tests"
    echo "== all done in $(( (SECONDS - start) / 60 )) min $(( (SECONDS - start) % 60 )) s"
    ;;
  *)
    echo "usage: tools/build.sh run|test" >&2
    exit 2
    ;;
esac
