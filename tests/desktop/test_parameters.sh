#!/usr/bin/env bash
# The physical set-up as a user changes it: with --parameters the parameters dialog opens once
# the presentation has started, on top of the full-screen window and with the keyboard, as does
# the save dialog over it; nothing is raised or focused by hand. A view distance of 50 cm typed
# there, saved with Save through the desktop's save dialog and confirmed with OK, shows at the
# next paint: the "DEMO 1" card's text, drawn true to size 100 cm from the eye, looks half as
# large from half the distance. A later run with --setup and the saved file starts with the same
# half-size text.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start
setup=$DESKTOP_TMP/view-50.cfg

# FILE: the title card's text, wherever the distance puts it.
text_shown() { [[ -n $(lit_box "$1" "0 0 1280 1024" 100) ]]; }
text_size() # FILE: prints "width height" of the text
{
    local l t r b
    read -r l t r b < <(lit_box "$1" "0 0 1280 1024" 100) || return 1
    echo "$((r - l + 1)) $((b - t + 1))"
}

# --- the card at the default distance of 100 cm ------------------------------------------------
halvren_start app "$bin" --demo1
shot=$(wait_for_steady card-100 20 title_card_shown) || fail "--demo1 did not show the DEMO 1 card"
read -r w100 h100 < <(text_size "$shot")
halvren_quit_with_esc

# --- --parameters: 50 cm, saved, OK ------------------------------------------------------------------
halvren_start app "$bin" --demo1 --parameters
dialog=$(wait_for_dialog '^Dialog$' "$HALVREN_WID" 10) ||
    fail "--parameters did not put a dialog titled 'Dialog' on top with the keyboard"
# The first field has the focus; the view distance is the seventh, and typing replaces its text.
xdotool key Tab Tab Tab Tab Tab Tab
xdotool type 50
# Past the comparison size and OK to Save.
xdotool key Tab Tab Tab space
wait_for_dialog '^Save As$' "$dialog" 10 >/dev/null ||
    fail "Save did not put a save dialog titled 'Save As' on top of the parameters dialog"
xdotool type --delay 10 "$setup"
# Enter while a completion pop-up is up would pick the completion.
wait_for_quiet 10 || fail "the save dialog never settled"
xdotool key Return
wait_for_no_window '^Save As$' 10 || fail "the save dialog stayed open"
wait_until 5 test -s "$setup" || fail "Save wrote no setup file"
wait_for_dialog '^Dialog$' "$HALVREN_WID" 10 >/dev/null ||
    fail "the parameters dialog did not come back on top with the keyboard"
# From Save back to OK.
xdotool key shift+Tab space
wait_for_no_window '^Dialog$' 10 || fail "OK did not close the parameters dialog"
shot=$(wait_for_steady card-50 10 text_shown) || fail "no card after the parameters dialog"
read -r w50 h50 < <(text_size "$shot")
((w50 * 2 >= w100 - 4 && w50 * 2 <= w100 + 4 && h50 * 2 >= h100 - 3 && h50 * 2 <= h100 + 3)) ||
    fail "the text is ${w50}x${h50} pixels at 50 cm, ${w100}x${h100} at 100 cm: not half"
halvren_quit_with_esc

# --- --setup with the saved file -----------------------------------------------------------------
halvren_start app "$bin" --demo1 --setup "$setup"
shot=$(wait_for_steady card-setup 20 text_shown) || fail "--setup showed no card"
read -r ws hs < <(text_size "$shot")
((ws >= w50 - 1 && ws <= w50 + 1 && hs >= h50 - 1 && hs <= h50 + 1)) ||
    fail "with the saved setup the text is ${ws}x${hs} pixels, after the dialog ${w50}x${h50}"
halvren_quit_with_esc
echo "PASS: --parameters took a view distance of 50 cm at the next paint (text ${w100}x${h100}" \
    "-> ${w50}x${h50} pixels); Save wrote it and --setup starts with it"
