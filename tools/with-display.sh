#!/bin/sh
# Runs one test program in a virtual display of its own, so that window
# tests can run side by side (simulated keys and focus stay with their own
# display). Xvfb picks a free display number itself (-displayfd), so two
# starts never race for one. Without Xvfb the program runs as it is and its
# window tests skip with their reason.
#   tools/with-display.sh [--wm] [--size WxH] program args...
# --wm also runs a window manager (openbox) in the display, for the tests
# of stacking and focus: without one every window is on top and a dialog
# opened beneath its owner goes unseen. --size gives the screen's size
# (1280x1024 unless given).
wm=no
size=1280x1024
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=yes; shift ;;
    --size) size=$2; shift 2 ;;
    *) break ;;
  esac
done
if ! command -v Xvfb >/dev/null 2>&1; then exec "$@"; fi
if [ "$wm" = yes ] && ! command -v openbox >/dev/null 2>&1; then
  echo "with-display: --wm needs openbox (Debian package openbox)" >&2
  exit 1
fi
dir=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -nolisten unix-abstract \
    3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
wmpid=
cleanup() {
  if [ -n "$wmpid" ]; then
    kill "$wmpid" 2>/dev/null
    wait "$wmpid" 2>/dev/null
  fi
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
tries=0
while [ ! -s "$dir/display" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-display: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
unset WAYLAND_DISPLAY
if [ "$wm" = yes ]; then
  # Its own configuration as installed, its cache in the scratch folder;
  # the program starts once the manager has claimed the screen (it names
  # its check window on the root window then).
  XDG_CACHE_HOME="$dir/cache" XDG_CONFIG_HOME="$dir/config" openbox --sm-disable >"$dir/wm.log" 2>&1 &
  wmpid=$!
  tries=0
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$wmpid" 2>/dev/null; then
      echo "with-display: openbox did not start:" >&2
      cat "$dir/wm.log" >&2
      exit 1
    fi
    sleep 0.05
  done
fi
"$@"
