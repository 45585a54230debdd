#!/bin/sh
# Takes docs/window.png again: the modeler's window as the screen shows it
# (`xwd -root`, not a picture the widgets draw of themselves), with
# examples/rock.qdo loaded and turned a little, on a virtual screen of its own.
# usage (from the repository's top folder): docs/gallery/take_window.sh PATH/TO/vorpel
# Needs Xvfb, xdotool, xwd (x11-apps) and ImageMagick's convert.
set -eu
vorpel=${1:?usage: docs/gallery/take_window.sh PATH/TO/vorpel}
out=docs/window.png

work=$(mktemp -d)
cleanup() {
    [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
    [ -n "${screen:-}" ] && kill "$screen" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A free display number, a fresh settings and state folder: the window opens
# at its default size and offers no autosave.
display=70
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
screen=$!
export DISPLAY=":$display"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work" \
    VORPEL_STATE_DIR="$work/state" "$vorpel" examples/rock.qdo >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --name 'rock.qdo' | head -1)
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
# Turned a little with the left button and moved back with the wheel, so
# that the whole rock and its rim show; the pointer then leaves the window.
xdotool mousemove $((X + 300)) $((Y + 400)) mousedown 1 mousemove $((X + 325)) $((Y + 400)) \
    mousemove $((X + 325)) $((Y + 415)) mouseup 1
xdotool click --repeat 6 --delay 50 5
xdotool mousemove 1279 1023
sleep 1
xwd -root -silent | convert xwd:- -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "$out: ${WIDTH}x${HEIGHT}"
