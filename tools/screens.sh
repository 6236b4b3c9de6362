#!/usr/bin/env bash
# Pictures of every window and dialog, in Chinese and English:
#   tools/screens.sh [--case NAME]...
# builds the screens program when needed (in build/) and writes
# build/screens/<case>-<lang>.png, drawn under a virtual display, with the
# pictures of the walk through the whole program beside them.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
build=${VANTREL_BUILD_DIR:-$top/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j "${VANTREL_JOBS:-4}" --target vantrel_screens

mkdir -p "$build/screens"
status=0
for lang in zh en; do
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/vantrel_screens" --lang "$lang" --out "$build/screens" --verify "$@" || status=1
done

# The walk through the whole program (tests/scenario) leaves pictures of the
# main window after its steps in build/walkthrough; without a case filter
# they are made and gathered here as walkthrough-<step>-<lang>.png.
if [ $# -eq 0 ]; then
  cmake --build "$build" -j "${VANTREL_JOBS:-4}" --target test_scenario
  rm -rf "$build/walkthrough"
  (cd "$build" && VANTREL_WALKTHROUGH_DIR="$build/walkthrough" \
    xvfb-run -a -s "-screen 0 1280x1024x24" ./test_scenario >walkthrough.log 2>&1) || status=1
  # The lessons' walks that need the window manager (floating windows and
  # message boxes over them), on the lesson's screen of 1366 x 768.
  (cd "$build" && VANTREL_WALKTHROUGH_DIR="$build/walkthrough" \
    "$top/tools/with-display.sh" --wm --size 1366x768 ./test_scenario --gtest_filter='*WmTest.*' \
    >walkthrough-wm.log 2>&1) || status=1
  for picture in "$build"/walkthrough/*.png; do
    [ -e "$picture" ] && cp "$picture" "$build/screens/walkthrough-$(basename "$picture")"
  done
fi
exit $status
