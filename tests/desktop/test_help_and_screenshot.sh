#!/usr/bin/env bash
# The help overlay and the screenshot key on the desktop, as a presenter uses them: F1 puts the
# help over the first real example and Esc takes it away without ending the program, ? shows
# and hides it too; F12 writes
# the frame on the screen as a PNG, with its viewing geometry in text chunks, into the Halvren
# folder of the pictures folder, one line on standard error naming each file; two presses within
# a second give two files. The picture is the presentation's own: with the help up, the help is
# not in it.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

pictures=$DESKTOP_TMP/pictures
folder=$pictures/Halvren
XDG_PICTURES_DIR=$pictures halvren_start app "$bin"
start=$(wait_for_steady start 20 real_example_shown) || fail "the first real example was not drawn"
wait_for_focus "$HALVREN_WID" || fail "the window did not get the keyboard when it opened"

pngs() { find "$folder" -name '*.png' 2>/dev/null | sort; }
png_count() { pngs | wc -l; }
saved_lines() { grep -c '^halvren: saved the screen as ' "$DESKTOP_TMP/app.err"; }
# Conditions for the waits, read again at every try.
pngs_are() { [[ $(png_count) -eq $1 ]]; }
lines_are() { [[ $(saved_lines) -eq $1 ]]; }
# differing FILE SHOT: the number of pixels in which the PNG and the screenshot differ by more
# than 2 % in a channel (the pointer, if the server draws it into the picture).
differing()
{
    compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | tr -dc '0-9.e+' | cut -d. -f1
}
# chunk FILE KEY: the value of a text chunk of the PNG.
chunk()
{
    identify -verbose "$1" 2>/dev/null | sed -n "s/^ *$2: //p" | head -n 1
}

# --- F12: the frame on the screen --------------------------------------------------------------
xdotool key F12
wait_until 10 pngs_are 1 || fail "F12 wrote no picture into $folder"
first=$(pngs)
[[ $(basename "$first") =~ ^real-1_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{6}\.png$ ]] ||
    fail "the picture is named $(basename "$first")"
wait_until 10 lines_are 1 || fail "no line on standard error for the picture"
grep -qF "halvren: saved the screen as $first" "$DESKTOP_TMP/app.err" ||
    fail "the line on standard error does not name $first: $(cat "$DESKTOP_TMP/app.err")"
shot=$(wait_for_steady after-f12 10 true) || fail "the screen did not settle"
same_picture "$start" "$shot" || fail "F12 changed the screen"
n=$(differing "$first" "$shot")
((n <= 50)) || fail "the picture differs from the screen in $n pixels"
[[ $(chunk "$first" 'Screen pixels') == "1280 1024" ]] ||
    fail "Screen pixels chunk: '$(chunk "$first" 'Screen pixels')'"
[[ $(chunk "$first" 'Mode') == set-2 ]] || fail "Mode chunk: '$(chunk "$first" 'Mode')'"
[[ $(chunk "$first" 'Example') == "1 of 6" ]] || fail "Example chunk: '$(chunk "$first" 'Example')'"
[[ -n $(chunk "$first" 'Screen cm') && -n $(chunk "$first" 'View distance cm') ]] ||
    fail "the picture has no viewing geometry"

# --- twice within a second: two files, neither over the other ---------------------------------
xdotool key F12 F12
wait_until 10 pngs_are 3 || fail "two presses of F12 gave $(($(png_count) - 1)) files"
wait_until 10 lines_are 3 || fail "not one line on standard error for each picture"
cmp -s "$first" "$(pngs | head -n 1)" || fail "the first picture changed"

# --- F1: the help over the frame; F12 leaves it out; Esc takes it away --------------------------
xdotool key F1
help=$(wait_for_change help 10 "$start" true) || fail "F1 showed no help"
xdotool key F12
wait_until 10 pngs_are 4 || fail "F12 with the help up wrote no picture"
newest=$(ls -t "$folder"/*.png | head -n 1)
n=$(differing "$newest" "$start")
((n <= 50)) || fail "the picture taken with the help up differs from the frame in $n pixels"
xdotool key Escape
wait_for_change no-help 10 "$help" same_picture "$start" >/dev/null ||
    fail "Esc did not take the help away"
kill -0 "$HALVREN_PID" 2>/dev/null || fail "Esc with the help up ended the program"

# --- ?, typed as a person types it (Shift and the / key), shows it and hides it again ----------
xdotool key question
shown=$(wait_for_change question 10 "$start" same_picture "$help") || fail "? did not show the help"
xdotool key question
wait_for_change question-again 10 "$shown" same_picture "$start" >/dev/null ||
    fail "? did not hide the help"

halvren_quit_with_esc
