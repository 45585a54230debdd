#!/usr/bin/env bash
# The picture docs/gltf/morph-glb.png: examples/morph.qdo exported as GLB by
# vorpel-cli, checked by the Khronos glTF validator and drawn by three.js in
# headless Chromium at three times of its "Stage slider" animation.
#   docs/gltf/make_picture.sh BUILD_DIR     (a build with the test tools, e.g. build/test)
set -euo pipefail
build=$(cd "${1:?usage: make_picture.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=$build/tests/tools
[[ -d $tools/node_modules/three ]] || { echo "no three.js in $tools: build the target vorpel_test_tools" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$here/viewer.html" "$work/"
ln -s "$tools/node_modules" "$work/node_modules"
"$build/cli/vorpel-cli" mesh "$here/../../examples/morph.qdo" --out "$work/morph.glb"
node "$tools/validate_gltf.mjs" "$work/morph.glb"

sandbox=()
[[ $(id -u) -eq 0 ]] && sandbox=(--no-sandbox)
frames=()
for t in 0 0.5 1; do
  /usr/bin/chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$work/profile-$t" "${sandbox[@]}" \
    --use-angle=swiftshader --enable-unsafe-swiftshader --allow-file-access-from-files \
    --window-size=400,400 --virtual-time-budget=10000 --hide-scrollbars \
    --screenshot="$work/frame-$t.png" "file://$work/viewer.html?file=morph.glb&t=$t" 2>"$work/chromium-$t.log" || { cat "$work/chromium-$t.log" >&2; exit 1; }
  convert "$work/frame-$t.png" -gravity south -fill white -font DejaVu-Sans -pointsize 18 \
    -annotate +0+12 "slider $t (animation at $t s)" "$work/label-$t.png"
  frames+=("$work/label-$t.png")
done
convert "${frames[@]}" +append "$here/morph-glb.png"
echo "wrote $here/morph-glb.png"
