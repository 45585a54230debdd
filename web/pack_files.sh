#!/usr/bin/env bash
# Writes a script that sets window.NAME to the files given, each as
# {name, data} with the bytes in base64: files a page opened from its folder
# can read without fetching.
#   web/pack_files.sh NAME FILE...
set -euo pipefail
name="$1"
shift
echo "window.$name = ["
for file in "$@"; do
  base="$(basename "$file")"
  printf '  {name: "%s", data: "%s"},\n' "${base%.qdo}" "$(base64 -w0 "$file")"
done
echo "];"
