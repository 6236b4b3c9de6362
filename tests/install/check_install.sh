#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the program folder,
# the link in bin/, the desktop entry (desktop-file-validate), the MIME type
# (the database built from it knows the glob and the magic) and the icons.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail=0
check() {  # description, command...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; fail=1; fi
}

# The databases' tools say the temporary prefix is off the search path;
# the install's own output is shown only when it fails.
if ! log=$(cmake --install "$build" --prefix "$prefix" 2>&1); then
  echo "$log" >&2
  exit 1
fi

lib=$prefix/lib/vantrel
check "program in lib/vantrel" test -x "$lib/Vantrel"
check "resource/ beside it" test -f "$lib/resource/settings/sensors.kcfg"
check "the English sensor file beside it" test -f "$lib/resource/settings/sensors_en.kcfg"
check "resources/ beside it" test -f "$lib/resources/strings/en_app.txt"
check "templates beside it" test -f "$lib/实验模板/物理/小车的匀变速直线运动.kavo"
check "their guides" test -f "$lib/template/Physics/Accelerated motion of a cart.mht"
check "the report template" test -f "$lib/实验模板/新建/默认实验报告.odt"
check "bin/vantrel is a relative link" test -L "$prefix/bin/vantrel"
check "bin/vantrel reaches the program" test "$(readlink -f "$prefix/bin/vantrel")" = "$(readlink -f "$lib/Vantrel")"
check "the link survives moving the prefix" test "$(readlink "$prefix/bin/vantrel")" = "../lib/vantrel/Vantrel"

desktop=$prefix/share/applications/vantrel.desktop
check "desktop entry" test -f "$desktop"
check "desktop entry validates" desktop-file-validate "$desktop"
check "Exec" grep -qx 'Exec=vantrel %f' "$desktop"
check "MimeType" grep -qx 'MimeType=application/x-vantrel-experiment;' "$desktop"
check "Name[zh_CN]" grep -q '^Name\[zh_CN\]=' "$desktop"

mime=$prefix/share/mime
check "MIME package" test -f "$mime/packages/vantrel.xml"
if command -v update-mime-database >/dev/null; then
  check "MIME database built" test -f "$mime/application/x-vantrel-experiment.xml"
  check "glob without case" grep -q '^50:application/x-vantrel-experiment:\*\.kavo$' "$mime/globs2"
  check "magic KAVO at 0" grep -aq 'KAVO' "$mime/magic"
fi
if command -v update-desktop-database >/dev/null; then
  check "desktop database names the type" grep -q '^application/x-vantrel-experiment=vantrel.desktop' \
    "$prefix/share/applications/mimeinfo.cache"
fi

for n in 48 64 128 256; do
  check "program icon ${n}" test -s "$prefix/share/icons/hicolor/${n}x${n}/apps/vantrel.png"
  check "type icon ${n}" test -s "$prefix/share/icons/hicolor/${n}x${n}/mimetypes/application-x-vantrel-experiment.png"
done
exit $fail
