#!/bin/sh
# Renders the README's gallery again: two views of every example object in
# examples/, drawn by `vorpel-cli render`, into docs/gallery/NAME-VIEW.png,
# then lists each example's size in bytes.
# usage (from the repository's top folder): docs/gallery/make_gallery.sh VORPEL_CLI
set -eu
cli=${1:?usage: docs/gallery/make_gallery.sh PATH/TO/vorpel-cli}
out=docs/gallery

# render NAME VIEW [vorpel-cli render options]
render() {
    name=$1 view=$2
    shift 2
    "$cli" render "examples/$name.qdo" --out "$out/$name-$view.png" --size 400x300 "$@"
}

render rock front --turn -40,60,0
render rock turned --turn 20,40,0
render planet front
render planet close --turn 25,0,0 --distance 2.5
render terrain high --turn 0,-60,0
render terrain low --turn 0,-45,0 --distance 2.5
render orb front --turn 0,70,0
render orb close --turn 20,50,0 --distance 2.4
render morph sphere --turn 0,70,0 --morph 0
render morph crystal --turn 0,70,0 --morph 1
render debug front --turn 0,70,0
render debug turned --turn 30,45,0 --distance 2.6

# A texture written as text, built into a library and given to a sphere
# that has none of its own.
library=$(mktemp -d)
trap 'rm -rf "$library"' EXIT
"$cli" qdl build "$out/lettering.qdl.txt" --out "$library/lettering.qdl"
render bare-sphere lettering --library "$library/lettering.qdl"
render bare-sphere lettering-turned --library "$library/lettering.qdl" --turn -30,-20,0

for name in rock planet terrain orb morph debug bare-sphere; do
    printf '%s.qdo: %s bytes\n' "$name" "$(wc -c < "examples/$name.qdo")"
done
