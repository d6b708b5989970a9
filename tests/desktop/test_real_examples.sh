#!/usr/bin/env bash
# The keys and the mouse on the real-object examples, as a user meets them after start-up: I and
# C switch the image pane's object and its red points; Enter turns both lower objects and Pause
# stops them; S brings back the start picture; a left drag turns only the object dragged; right
# clicks step through the six examples, and the one after the sixth ends the program with 0.
#
# Auto-rotation is off at start, so the picture only changes when an input changed it. Every
# timer tick repaints, and an I toggle shows at the next tick: two frames that show two
# successive toggles were painted at two different ticks.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

halvren_start app "$bin"
start=$(wait_for_steady start 20 real_example_shown) || fail "the first real example was not drawn"
wait_for_focus "$HALVREN_WID" || fail "the window did not get the keyboard when it opened"

# --- I and C: the image pane's layers ----------------------------------------------------------
image_layers() # FILE OBJECT POINTS: whether the image pane shows its lit object, its red points
{
    local grey red
    { read -r grey && read -r red; } < <(probe "$1" "colour $TOP_PANE 160 160 160 70" \
        "colour $TOP_PANE 255 0 0 60")
    echo "grey $grey, red $red" >"$1.counts"
    if [[ $2 == on ]]; then ((grey > 2000)) || return 1; else ((grey < 50)) || return 1; fi
    if [[ $3 == on ]]; then ((red > 300)); else ((red < 5)); fi
}
counts() { cat "$DESKTOP_TMP/$1.ppm.counts" 2>/dev/null || echo "the picture never changed"; }
lower_panes_as_start()
{
    region_equal "$start" "$1" "$LEFT_PANE" && region_equal "$start" "$1" "$RIGHT_PANE"
}

xdotool key i
shot=$(wait_for_change no-object 10 "$start" image_layers off on) ||
    fail "I did not hide the image pane's object alone ($(counts no-object))"
lower_panes_as_start "$shot" || fail "I changed the lower panes"
xdotool key c
shot=$(wait_for_change no-layers 10 "$shot" image_layers off off) ||
    fail "C did not hide the red points ($(counts no-layers))"
xdotool key i
shot=$(wait_for_change object-only 10 "$shot" image_layers on off) ||
    fail "I did not bring the object back without the points ($(counts object-only))"
xdotool key c
shot=$(wait_for_change layers-back 10 "$shot" image_layers on on) ||
    fail "C did not bring the red points back ($(counts layers-back))"
region_equal "$start" "$shot" "$TOP_PANE" || fail "the image pane differs from the start after I, C, I, C"

# --- Enter turns both lower objects, the image pane stays; Pause stops them --------------------
both_turned()
{
    ! region_equal "$start" "$1" "$LEFT_PANE" && ! region_equal "$start" "$1" "$RIGHT_PANE"
}
xdotool key Return
shot=$(wait_for_change turning 10 "$shot" both_turned) || fail "Enter did not turn both lower objects"
region_equal "$start" "$shot" "$TOP_PANE" || fail "the image pane turned with the objects"

xdotool key Pause
# Two toggles of I after Pause: the frame of the first and the frame of the second come from two
# ticks; had the objects kept turning, their lower panes would differ.
xdotool key i
paused1=$(wait_for_change paused-1 10 "$shot" image_layers off on) || fail "I did not act after Pause"
xdotool key i
paused2=$(wait_for_change paused-2 10 "$paused1" image_layers on on) || fail "I did not act a second time"
if ! { region_equal "$paused1" "$paused2" "$LEFT_PANE" &&
    region_equal "$paused1" "$paused2" "$RIGHT_PANE"; }; then
    fail "the objects kept turning after Pause"
fi

# --- S: the start picture again ----------------------------------------------------------------
same_as_start() { same_picture "$start" "$1"; }
xdotool key s
wait_for_change restored 10 "$paused2" same_as_start >/dev/null || fail "S did not restore the start picture"

# --- a left drag turns the object under it only --------------------------------------------------
drag() # X0 Y0 X1 Y1: a left drag in small steps
{
    local i
    xdotool mousemove --sync "$1" "$2" mousedown 1
    for i in 1 2 3 4 5 6; do
        xdotool mousemove --sync $(($1 + ($3 - $1) * i / 6)) $(($2 + ($4 - $2) * i / 6))
    done
    xdotool mouseup 1
}
left_changed() { ! region_equal "$start" "$1" "$LEFT_PANE"; }
drag 320 640 380 670
shot=$(wait_for_steady left-dragged 10 left_changed) || fail "a drag at the lower left did not turn its object"
region_equal "$start" "$shot" "$RIGHT_PANE" || fail "a drag at the lower left turned the right object"
region_equal "$start" "$shot" "$TOP_PANE" || fail "a drag at the lower left changed the image pane"
left_dragged=$shot

right_changed() { ! region_equal "$left_dragged" "$1" "$RIGHT_PANE"; }
drag 960 640 900 600
shot=$(wait_for_steady right-dragged 10 right_changed) || fail "a drag at the lower right did not turn its object"
region_equal "$left_dragged" "$shot" "$LEFT_PANE" || fail "a drag at the lower right turned the left object"

# --- right clicks: examples 2 to 6, then the end ---------------------------------------------------
xdotool key s
previous=$(wait_for_change example-1 10 "$shot" same_as_start) || fail "S did not restore the start picture"
another_example() { ! region_equal "$previous" "$1" "$TOP_PANE" && real_example_shown "$1"; }
xdotool mousemove 640 960
for n in 2 3 4 5 6; do
    xdotool click 3
    previous=$(wait_for_change "example-$n" 10 "$previous" another_example) ||
        fail "right click $((n - 1)) did not show real example $n"
done
xdotool click 3
halvren_expect_exit 0 "the sixth right click"
echo "PASS: I and C switch the image pane's layers; Enter turns both objects and Pause stops them;" \
    "S restores the start; a drag turns only its object; six right clicks pass the examples and end with 0"
