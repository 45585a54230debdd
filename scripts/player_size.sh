#!/usr/bin/env bash
# Prints the run-time player's size: code and read-only data bytes (.text and
# .rodata sections) of each part and of the whole player with every feature,
# and of the player built for each example with its feature header
# (vorpel-cli features), each also compressed with xz -9e. Built for x86-64
# with the project's compiler and the flags of a size-limited demo.
#   scripts/player_size.sh VORPEL_CLI [EXAMPLES_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$1
examples=${2:-examples}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc=${CC:-gcc}
# -fno-math-errno: sqrt becomes the one instruction (no errno path); no
# result changes, and the player's own builds use it too.
flags=(-std=c99 -Os -ffp-contract=off -fno-fast-math -fno-math-errno -fno-asynchronous-unwind-tables -fno-unwind-tables
       -fno-stack-protector -fno-ident -fno-pic -fomit-frame-pointer -ffunction-sections -fdata-sections
       -Wall -Wextra -Werror -Iplayer)
parts=(reading:vp_read textures:vp_textures mesh:vp_mesh drawing:vp_draw_gl)

# Code and read-only data of the objects given, and those bytes xz -9e packed.
measure() {
    local raw="$work/raw.bin"
    : >"$raw"
    local bytes=0
    for object in "$@"; do
        for section in $(objdump -h "$object" | awk '$2 ~ /^\.(text|rodata)/ {print $2}'); do
            objcopy -O binary --only-section="$section" "$object" "$work/section.bin"
            cat "$work/section.bin" >>"$raw"
        done
    done
    bytes=$(stat -c %s "$raw")
    echo "$bytes $(xz -9e -c "$raw" | wc -c)"
}

compile() {  # compile DEFINES... -> objects in $work/$tag
    local tag=$1
    shift
    mkdir -p "$work/$tag"
    for part in "${parts[@]}"; do
        local name=${part#*:}
        "$cc" "${flags[@]}" "$@" -c "player/$name.c" -o "$work/$tag/$name.o"
    done
}

# The parts linked as a demo links them (-ffunction-sections, --gc-sections):
# what the given entry points reach.  link OUT ENTRIES... -- OBJECTS...
link() {
    local out=$1
    shift
    local entries=()
    while [ "$1" != -- ]; do entries+=(-u "$1"); shift; done
    shift
    ld -r --gc-sections "${entries[@]}" "$@" -o "$out"
}
# A demo's calls: size, build, set-up, upload, draw.
demo_calls=(vp_size vp_build vp_gl_setup vp_upload vp_draw)

row() { printf '%-34s %9s %9s %s\n' "$1" "$2" "$3" "${4:-}"; }

echo "player size: code and read-only data (.text, .rodata) in bytes"
echo "$($cc --version | head -1), x86-64, ${flags[*]:1:12}, ld -r --gc-sections"
row "part" "bytes" "xz -9e" ""
compile all
for part in "${parts[@]}"; do
    read -r bytes packed < <(measure "$work/all/${part#*:}.o")
    row "  ${part%%:*} (${part#*:}.c)" "$bytes" "$packed"
done
public=($(nm -g --defined-only "$work"/all/*.o | awk '$2 == "T" && $3 ~ /^vp_/ {print $3}'))
link "$work/whole.o" "${public[@]}" -- "$work"/all/*.o
read -r bytes packed < <(measure "$work/whole.o")
row "whole player, every feature" "$bytes" "$packed" "(target 16384; the whole interface)"
for object in "$examples"/*.qdo; do
    name=$(basename "$object" .qdo)
    "$cli" features "$object" >"$work/$name.h"
    compile "$name" -DVP_FEATURES_HEADER="\"$work/$name.h\""
    link "$work/$name.o" "${demo_calls[@]}" -- "$work/$name"/*.o
    read -r bytes packed < <(measure "$work/$name.o")
    target=""
    [ "$name" = rock ] && target="(target 8192)"
    row "example $name" "$bytes" "$packed" "$target"
done
echo "examples: the player with the example's feature header, as a demo links it"
echo "(${demo_calls[*]}); the parts: every function of the file"

