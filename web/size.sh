#!/usr/bin/env bash
# Prints the gzip -9 size of what the page needs (the page, its style, its
# scripts and the player's WebAssembly, which vorpel-player.js embeds), and
# fails above 64 KiB. The examples and the conformance vectors are not counted.
#   web/size.sh WEB_DIR
set -euo pipefail
dir="$1"
files=(index.html style.css page.js layer_pass.js selftest.js vorpel-player.js)
total=0
for f in "${files[@]}"; do
  bytes=$(gzip -9c "$dir/$f" | wc -c)
  printf '%-18s %7d bytes, %6d gzipped\n' "$f" "$(wc -c < "$dir/$f")" "$bytes"
  total=$((total + bytes))
done
printf 'web page: %d bytes gzipped (limit 65536)\n' "$total"
[[ $total -le 65536 ]]
