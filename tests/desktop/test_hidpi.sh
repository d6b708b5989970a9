#!/usr/bin/env bash
# True size on a HiDPI desktop: with GDK_SCALE=2 GTK counts the same X screen in logical pixels
# of two device pixels each, and its dialogs come out twice as large. The program still draws in
# device pixels: the "DEMO 1" card's text has the same size and place in device pixels as with a
# scale of 1, since the screen's centimetres cover as many device pixels, and a drag at the
# centre of the lower left pane, in device pixels, turns that pane's object. Skipped when GTK does
# not honour GDK_SCALE.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

text_size() # FILE: prints "width height" of the card's text
{
    local l t r b
    read -r l t r b < <(lit_box "$1" "$CARD_TITLE" 100) || return 1
    echo "$((r - l + 1)) $((b - t + 1))"
}

# SCALE: starts at the DEMO 1 card with the parameters dialog open, measures the dialog, closes
# it with OK and measures the card's text; sets DIALOG_WIDTH, TEXT_WIDTH and TEXT_HEIGHT.
start_and_measure()
{
    local scale=$1 dialog x y h shot
    GDK_SCALE=$scale halvren_start "app-$scale" "$bin" --demo1 --parameters
    dialog=$(wait_for_dialog '^Dialog$' "$HALVREN_WID" 10) ||
        fail "no parameters dialog on top with the keyboard at scale $scale"
    # Its size settles once GTK has laid it out.
    wait_for_quiet 10 || fail "the screen never settled at scale $scale"
    read -r x y DIALOG_WIDTH h < <(window_geometry "$dialog") || fail "no geometry of the dialog"
    # From the first of the eight fields to OK, values unchanged.
    xdotool key Tab Tab Tab Tab Tab Tab Tab Tab space
    wait_for_no_window '^Dialog$' 10 || fail "OK did not close the parameters dialog"
    shot=$(wait_for_steady "card-$scale" 10 title_card_shown) ||
        fail "no DEMO 1 card in its place at scale $scale"
    read -r TEXT_WIDTH TEXT_HEIGHT < <(text_size "$shot")
}

start_and_measure 1
dialog1=$DIALOG_WIDTH text1="$TEXT_WIDTH $TEXT_HEIGHT"
halvren_quit_with_esc

start_and_measure 2
if ((DIALOG_WIDTH * 2 < dialog1 * 3)); then
    halvren_quit_with_esc
    echo "SKIP: GTK did not honour GDK_SCALE=2 (dialog $DIALOG_WIDTH pixels wide, $dialog1 at 1)"
    exit 77
fi
[[ "$TEXT_WIDTH $TEXT_HEIGHT" == "$text1" ]] ||
    fail "the card's text is $TEXT_WIDTH x $TEXT_HEIGHT device pixels at scale 2, ${text1/ / x } at 1"

# A trial, and a drag at the lower left pane's centre in device pixels.
xdotool mousemove 640 960 click 3
trial=$(wait_for_change trial-1 10 "$DESKTOP_TMP/card-2.ppm" edge_drawing_shown) ||
    fail "the right click did not show the first trial in its place at scale 2"
xdotool mousemove --sync 320 640 mousedown 1
for step in 1 2 3 4 5 6; do
    xdotool mousemove --sync $((320 + 10 * step)) $((640 + 5 * step))
done
xdotool mouseup 1
left_changed() { ! region_equal "$trial" "$1" "$LEFT_PANE"; }
shot=$(wait_for_steady dragged 10 left_changed) ||
    fail "a drag at the lower left pane's centre did not turn its object at scale 2"
region_equal "$trial" "$shot" "$RIGHT_PANE" || fail "the drag at the lower left turned the right object"
halvren_quit_with_esc
echo "PASS: at GDK_SCALE=2 (dialogs ${DIALOG_WIDTH} pixels wide, $dialog1 at 1) the card's text is" \
    "${text1/ / x } device pixels as at 1, and a drag in device pixels turns the object under it"
