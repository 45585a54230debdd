#!/usr/bin/env bash
# Builds the page into OUT: the player's C sources, unchanged, and the page's
# own entry points compiled to WebAssembly with Debian's emscripten (the
# .wasm embedded in vorpel-player.js, so that the page also works opened
# from the folder, where a browser fetches nothing), the page's files, the
# examples as a script, and the conformance vectors when a vorpel-cli that
# writes them is given.
#   web/build.sh OUT [VORPEL_CLI]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$1"
cli="${2:-}"
player="${VORPEL_PLAYER_DIR:-$root/player}"
mkdir -p "$out"

# Debian's emscripten runs its optimiser on Debian's node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

# The player's floating-point rules: no contraction, no fast math.
emcc -std=c99 -Os -ffp-contract=off -Wall -Wextra -Werror -I"$player" \
  "$player"/vp_read.c "$player"/vp_textures.c "$player"/vp_mesh.c "$here"/vp_web.c \
  -o "$out/vorpel-player.js" \
  -sMODULARIZE=1 -sEXPORT_NAME=VorpelWasm -sENVIRONMENT=web -sSINGLE_FILE=1 \
  -sFILESYSTEM=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sMAXIMUM_MEMORY=2GB \
  -sEXPORTED_FUNCTIONS=_malloc,_free -sEXPORTED_RUNTIME_METHODS=UTF8ToString \
  --no-entry

cp "$here"/index.html "$here"/style.css "$here"/page.js "$here"/layer_pass.js "$here"/selftest.js "$out"/
"$here"/pack_files.sh VORPEL_EXAMPLES "$root"/examples/rock.qdo $(ls "$root"/examples/*.qdo | grep -v /rock.qdo) > "$out/examples.js"

# Without vectors the self-test has nothing to pass, and says so.
vectors="$out/conformance"
rm -rf "$vectors"
echo "window.VORPEL_CONFORMANCE = [];" > "$out/conformance.js"
if [[ -n "$cli" ]] && "$cli" conformance --help >/dev/null 2>&1; then
  "$cli" conformance "$vectors" >/dev/null
  "$here"/pack_files.sh VORPEL_CONFORMANCE "$vectors"/* > "$out/conformance.js"
fi
echo "$out"
