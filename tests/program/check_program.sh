#!/bin/sh
# The window program from outside, in a display of its own
# (tools/with-display.sh): what it answers before the toolkit starts, what
# it says without a display, and a start with no argument to the main
# window's first paint and a normal shut-down (VANTREL_FIRST_PAINT=1: the
# new-experiment dialog cancelled; the resident size reported), in a fresh
# configuration folder. The start with a document is checked in process
# (tests/app/gui).
#   check_program.sh <program>
prog=$1
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config" XDG_STATE_HOME="$tmp/state" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$tmp/run"
chmod 700 "$tmp/run"
fail() {
  echo "check_program: $*" >&2
  for f in "$tmp"/out "$tmp"/err; do [ -f "$f" ] && sed 's/^/  /' "$f" >&2; done
  exit 1
}
run() {  # expected exit code, then the command
  want=$1
  shift
  timeout 120 "$@" >"$tmp/out" 2>"$tmp/err"
  got=$?
  [ "$got" = "$want" ] || fail "$* ended with $got, not $want"
}

run 0 "$prog" --version
[ "$(cat "$tmp/out")" = "Vantrel 4.1.0.2" ] || fail "--version printed $(cat "$tmp/out")"
run 0 "$prog" --help
grep -q "vantrel" "$tmp/out" || fail "--help names no command"

run 1 env -u DISPLAY -u WAYLAND_DISPLAY "$prog"
grep -q "DISPLAY" "$tmp/err" || fail "no display: the text names nothing missing"
run 2 env -u DISPLAY -u WAYLAND_DISPLAY "$prog" -p
grep -q "“-p”" "$tmp/err" || fail "a bad option: the text does not name it"
run 1 env DISPLAY=:9999 "$prog"
grep -q ":9999" "$tmp/err" || fail "a display that does not open: the text does not name it"

[ -n "$DISPLAY" ] || { echo "check_program: no display, the window starts are not run"; exit 0; }
run 2 env VANTREL_SIMULATE=2:swing VANTREL_FIRST_PAINT=1 "$prog"
grep -q "no shape \"swing\"" "$tmp/err" || fail "a simulated sensor's unknown shape: the text does not name it"
run 0 env VANTREL_SIMULATE=1 VANTREL_FIRST_PAINT=1 "$prog"
grep -Eq "^first paint [0-9]+$" "$tmp/out" || fail "no first paint without an argument"
grep -Eq "^resident [0-9]+ kB$" "$tmp/out" || fail "no resident size at the first paint"
echo "check_program: all passed"
