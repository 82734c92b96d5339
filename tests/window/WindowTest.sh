#!/usr/bin/env bash
# The game in a real window, played as a person would, on the X display in
# DISPLAY with a window manager running (scripts/private-display --wm):
#
#     WindowTest.sh TOLM CONTENT_DIR DATA_DIR
#
# With the stored level set to 3 it starts TOLM (no --headless, no
# --offscreen) on a fresh DATA_DIR, waits for its window, and with xdotool
# presses F12 (a screenshot proves frames are drawn), holds the left button
# over the player for 1.5 s, presses F3, resizes the window to 400×700 and
# presses F12 again, then asks the window manager to close the window. It
# passes when the game exits 0 on that close request, both screenshots are
# under DATA_DIR/screenshots (the second 400×700, so drawing followed the
# resize), the press started the level (its progression start is among the
# recorded events) and the stored level is still 3. Every wait polls, with
# TOLM_WINDOW_TIMEOUT seconds (default 120) before it gives up.

set -euo pipefail

if (($# != 3)); then
    echo "usage: WindowTest.sh TOLM CONTENT_DIR DATA_DIR" >&2
    exit 2
fi
tolm=$1 content=$2 data=$3
timeout=${TOLM_WINDOW_TIMEOUT:-120}
for tool in xdotool wmctrl python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "FAIL: $tool is not installed (scripts/install-deps installs it)" >&2
        exit 1
    fi
done

rm -rf "$data"
mkdir -p "$data"
log="$data/tolm.log"
game=""
trap '[[ -n $game ]] && kill "$game" 2>/dev/null; true' EXIT

fail() {
    echo "FAIL: $*" >&2
    if [[ -f $log ]]; then
        echo "--- the game's output ends:" >&2
        tail -n 30 "$log" >&2
    fi
    exit 1
}

# Polls CHECK every tenth of a second until it succeeds; fails naming WHAT
# after the timeout, or at once when the game has exited.
wait_until() {
    local what=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@" >/dev/null 2>&1; do
        kill -0 "$game" 2>/dev/null || fail "the game exited while waiting for $what"
        ((SECONDS < deadline)) || fail "no $what within ${timeout} s"
        sleep 0.1
    done
}

screenshots() { find "$data/screenshots" -name '*.png' 2>/dev/null | sort; }
has_screenshots() { (($(screenshots | wc -l) >= $1)); }
# The width and height stored in a PNG's header.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1"; }
geometry_is() { xdotool getwindowgeometry "$window" | grep -q "Geometry: $1\$"; }
# Asks the window manager to activate the window (again, while polled).
activate() {
    xdotool windowactivate "$window"
    [[ $(xdotool getactivewindow) == "$window" ]]
}
find_window() {
    window=$(xdotool search --onlyvisible --pid "$game" --name '^Tolm$' | head -n 1)
    [[ -n $window ]]
}

"$tolm" --data-dir "$data" prefs set level --int 3 >/dev/null || fail "could not store level 3"

"$tolm" --content "$content" --data-dir "$data" >"$log" 2>&1 &
game=$!
window=""
wait_until "window of the game" find_window
wait_until "focus on the window" activate

# Keys and the mouse go through XTEST, as from a keyboard and a mouse.
xdotool key F12
wait_until "first screenshot" has_screenshots 1

xdotool mousemove --window "$window" 270 700 mousedown 1
sleep 1.5
xdotool mouseup 1

xdotool key F3
xdotool windowsize "$window" 400 700
wait_until "window resized to 400x700" geometry_is 400x700
xdotool key F12
wait_until "second screenshot" has_screenshots 2

wmctrl -i -c "$window"
deadline=$((SECONDS + timeout))
while kill -0 "$game" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the game did not exit within ${timeout} s of the close request"
    sleep 0.1
done
status=0
wait "$game" || status=$?
game=""
((status == 0)) || fail "the game exited with status $status on the close request"

second=$(screenshots | tail -n 1)
size=$(png_size "$second")
[[ $size == 400x700 ]] || fail "the screenshot after the resize is $size, not 400x700: $second"
events=$("$tolm" --data-dir "$data" events) || fail "tolm events failed"
grep -q 'progression status=Start level=Level_0003' <<<"$events" ||
    fail "the press did not start level 3; recorded events:"$'\n'"$events"
level=$("$tolm" --data-dir "$data" prefs get level) || fail "tolm prefs get level failed"
[[ $level == 3 ]] || fail "the stored level is '$level' after closing, not 3"

echo "window test passed: screenshots $(screenshots | xargs -n 1 basename | tr '\n' ' ')"
