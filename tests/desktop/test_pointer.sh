#!/usr/bin/env bash
# The pointer out of the way: in full screen the pointer over the presentation is hidden after
# 2 s without motion and back as soon as it moves, as the X server shows it (the XFixes cursor
# image).
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
probe_cursor="$(dirname "$0")/cursor_image.py"
/usr/bin/python3 -c 'import Xlib.ext.xfixes' 2>/dev/null ||
    { echo "SKIP: python3-xlib is not installed (scripts/bootstrap installs it)"; exit 77; }
desktop_start

pointer_blank() { [[ $(/usr/bin/python3 "$probe_cursor") == blank ]]; }
pointer_visible() { [[ $(/usr/bin/python3 "$probe_cursor") == visible* ]]; }

halvren_start app "$bin" --demo1
xdotool mousemove --sync 640 300
pointer_visible || fail "the pointer is not shown right after a move: $(/usr/bin/python3 "$probe_cursor")"
start=$(_desktop_now)
wait_until 10 pointer_blank || fail "the pointer over the full-screen presentation never hid"
waited=$((($(_desktop_now) - start) / 1000))
xdotool mousemove --sync 700 320
wait_until 5 pointer_visible || fail "the pointer did not come back when it moved"
halvren_quit_with_esc
echo "PASS: the pointer hid after $waited ms without motion and came back on a move"
