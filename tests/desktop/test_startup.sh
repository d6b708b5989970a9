#!/usr/bin/env bash
# The desktop program as a user starts it: a window titled from "Halvren" that turns full
# screen on the first real example (the three titles, a lit object, red and white points), and
# that ends with exit code 0 when asked to close, by the close box or by Esc.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}")
desktop_start
export XDG_CONFIG_HOME=$DESKTOP_TMP/config

start_program()
{
    pid=$(desktop_launch app "$bin" "$@") || fail "could not start $bin"
    wid=$(wait_for_window '^Untitled - Halvren$' 30) ||
        fail "no window titled 'Untitled - Halvren': $(cat "$DESKTOP_TMP/app.err")"
    _desktop_until 20 is_fullscreen "$wid" || fail "the window did not turn full screen"
}

first_real_example_shown()
{
    local shot=$DESKTOP_TMP/start.png
    screenshot "$shot" || return 1
    # 1280 x 1024: the top pane is centred at (640, 256), the lower ones at (320, 640) and
    # (960, 640).
    (($(count_colour "$shot" 440 80 400 300 255 0 0 60) > 300)) || return 1     # red points
    (($(count_colour "$shot" 170 420 300 300 160 160 160 70) > 2000)) || return 1 # the lit object
    (($(count_colour "$shot" 810 420 300 300 255 255 255 30) > 300)) || return 1 # white points
    # The titles stand below each pane's centre.
    (($(count_lit "$shot" 520 400 240 60 100) > 100)) || return 1
}

start_program
_desktop_until 20 first_real_example_shown || fail "the first real example was not drawn"
[[ -s $DESKTOP_TMP/app.err ]] && echo "program's messages: $(cat "$DESKTOP_TMP/app.err")"

close_window "$wid" || fail "could not close the window"
code=$(wait_for_exit "$pid" 20) || fail "the program did not end after the close box"
[[ $code == 0 ]] || fail "exit code $code after the close box"

start_program
focus_window "$wid" || fail "no keyboard focus"
xdotool key Escape
code=$(wait_for_exit "$pid" 20) || fail "the program did not end after Esc"
[[ $code == 0 ]] || fail "exit code $code after Esc"
echo "PASS: started full screen on the first real example; closed with 0 by the close box and by Esc"
