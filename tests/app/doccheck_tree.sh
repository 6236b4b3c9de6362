#!/usr/bin/env bash
# Runs the document check over every experiment file of the source tree
# (build folders left out) and over a fresh experiment it saves itself:
#   doccheck_tree.sh DOCCHECK SOURCE_DIR
set -euo pipefail
doccheck=$1
top=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$doccheck" --new "$work/fresh.kavo"
files=("$work/fresh.kavo")
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  find "$top" \( -path "$top/build*" -o -path "$top/.git" \) -prune -o -iname '*.kavo' -type f -print0)
echo "checking ${#files[@]} files"
"$doccheck" "${files[@]}"
