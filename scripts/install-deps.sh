#!/usr/bin/env bash
# Installs the Debian packages Vorpel needs to build, test and run.
# Quick when everything is present: apt-get runs only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libpng-dev zlib1g-dev nettle-dev xz-utils
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  xvfb xauth
  libxcb1-dev x11-apps
  clang libclang-rt-14-dev clang-format
  libtinygltf-dev
  dpkg-dev lintian desktop-file-utils shared-mime-info
  nodejs
)
# The glTF tests run the Khronos validator with node, installed by npm; a
# node that brings its own npm needs no Debian npm.
command -v npm >/dev/null 2>&1 || packages+=(npm)
# The benchmarks compare the convolution filters with OpenCV; only `make bench` needs it.
if [[ "${VORPEL_WITH_BENCH:-0}" == 1 ]]; then
  packages+=(libopencv-dev)
fi
# The web page: emscripten builds the player to WebAssembly (its optimiser
# runs on node-acorn), Chromium runs the browser tests. `make web` asks for
# them; CI sets VORPEL_WITH_WEB=1 so that `make test` runs those tests too.
if [[ "${VORPEL_WITH_WEB:-0}" == 1 ]]; then
  packages+=(emscripten node-acorn chromium)
fi

# `make gallery` drives the window on a virtual screen and takes it from there.
if [[ "${VORPEL_WITH_GALLERY:-0}" == 1 ]]; then
  packages+=(xdotool imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Vorpel needs these Debian packages, which are not installed:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  echo "Run that line, then start the command again." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! apt-get install -y --no-install-recommends "${missing[@]}"; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
