#!/usr/bin/env bash
# The calibration screen on the desktop: F2 over the DEMO 1 card shows the horizontal ruler 10 cm
# long at the set-up in use (28.7 cm over 1280 pixels), ten presses of the right arrow (1 cm
# more width) make it shorter by the new centimetres per pixel, and Esc restores the set-up and
# returns to the card, where a second F2 finds the ruler as long as before.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

RULER_BAND="0 0 1280 110" # the top ruler: 1.5 cm from the top, its ticks 0.5 cm long
ruler_there() { [[ -n $(lit_box "$1" "$RULER_BAND" 100) ]]; }
ruler_span() # FILE: columns between the ruler's end ticks
{
    local l t r b
    read -r l t r b < <(lit_box "$1" "$RULER_BAND" 100) || return 1
    echo $((r - l))
}

halvren_start app "$bin" --demo1
card=$(wait_for_steady card 20 title_card_shown) || fail "--demo1 did not show the DEMO 1 card"
wait_for_focus "$HALVREN_WID" || fail "the window does not have the keyboard"
xdotool key F2
shot=$(wait_for_steady calibration 10 ruler_there) || fail "F2 showed no ruler"
span=$(ruler_span "$shot")
expected=$(((10 * 1280 * 10 + 287 / 2) / 287)) # 10 cm at 28.7 cm over 1280 pixels
((span >= expected - 1 && span <= expected + 1)) ||
    fail "the ruler spans $span pixels, not the $expected of 10 cm"

xdotool key Right Right Right Right Right Right Right Right Right Right
wider_cm() { local s; s=$(ruler_span "$1") && ((s < span - 5)); }
shot=$(wait_for_steady wider 10 wider_cm) || fail "the arrows did not shorten the ruler"
span_wider=$(ruler_span "$shot")
expected_wider=$(((10 * 1280 * 10 + 297 / 2) / 297)) # at 29.7 cm
((span_wider >= expected_wider - 1 && span_wider <= expected_wider + 1)) ||
    fail "after ten presses the ruler spans $span_wider pixels, not the $expected_wider of 29.7 cm"

xdotool key Escape
shot=$(wait_for_steady back 10 title_card_shown) || fail "Esc did not return to the DEMO 1 card"
region_equal "$card" "$shot" "$CARD_TITLE" || fail "the card's text is not as before the calibration"
_desktop_exited "$HALVREN_PID" && fail "Esc on the calibration screen ended the program"
xdotool key F2
shot=$(wait_for_steady again 10 ruler_there) || fail "a second F2 showed no ruler"
[[ $(ruler_span "$shot") == "$span" ]] || fail "Esc did not restore the width: $(ruler_span "$shot") pixels"
xdotool key Return
wait_for_steady kept 10 title_card_shown >/dev/null || fail "Enter did not return to the card"
halvren_quit_with_esc
echo "PASS: the ruler spans $span pixels at 28.7 cm, $span_wider at 29.7 cm; Esc restored it"
