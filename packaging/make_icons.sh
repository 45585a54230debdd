#!/usr/bin/env bash
# Draws the program's icon, the rock example with its orange rim, with
# vorpel-cli render, and writes it at the usual hicolor sizes into
# packaging/icons/ (committed; run again after a change of the look):
#   packaging/make_icons.sh build/release/cli/vorpel-cli
set -euo pipefail
cli=${1:?usage: make_icons.sh PATH/TO/vorpel-cli}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cli" render "$here/../examples/rock.qdo" --out "$work/rock.png" --size 512x512 \
  --distance 3.3 --turn 20,15,0
# The preview's black round the object becomes transparent; the flood fill
# from a corner keeps the dark side of the rock.
convert "$work/rock.png" -alpha set -fuzz 3% -fill none -draw "color 0,0 floodfill" \
  -trim +repage -gravity center -background none -extent 104%x104% "$work/icon.png"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$here/icons/${size}x${size}"
  convert "$work/icon.png" -resize "${size}x${size}" -gravity center -background none \
    -extent "${size}x${size}" -strip "PNG32:$here/icons/${size}x${size}/vorpel.png"
done
