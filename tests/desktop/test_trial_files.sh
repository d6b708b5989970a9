#!/usr/bin/env bash
# The trial list as a user meets it: --demo1 starts at the "DEMO 1" card and right clicks lead
# through the built-in trials' edge drawings; Ctrl+O opens the desktop's file dialog, where a
# typed path picks a trial file, then the subject dialog, where a typed ID and Enter confirm (each
# comes up on top of the full-screen window with the keyboard, nothing raised by hand); the
# file's trials then take the built-in ones' place and its first trial is shown at once: with its
# two trials, the second right click after the opening shows the "Demo 2" card, where the
# built-in list would go on to trial 4. The right click after the card shows the first real
# example; a file opened there shows its first trial again, and Esc ends the program with 0.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start
mkdir -p "$DESKTOP_TMP/trials"
cp "$(dirname "$0")/two_trials.tvl" "$DESKTOP_TMP/trials/" || fail "no two_trials.tvl beside the test"

halvren_start app "$bin" --demo1
card1=$(wait_for_steady demo-1 20 title_card_shown) || fail "--demo1 did not start at a title card"

another_trial() { ! region_equal "$previous" "$1" "$TOP_PANE" && edge_drawing_shown "$1"; }
xdotool mousemove 640 960 click 3
previous=$(wait_for_change trial-1 10 "$card1" edge_drawing_shown) ||
    fail "the right click on the DEMO 1 card did not show a trial's edge drawing"
xdotool click 3
previous=$(wait_for_change trial-2 10 "$previous" another_trial) ||
    fail "the second right click did not show another trial"

# The window has had the keyboard since it opened.
xdotool key ctrl+o
wait_for_dialog '^Open$' "$HALVREN_WID" 10 >/dev/null ||
    fail "Ctrl+O did not put a file dialog titled 'Open' on top with the keyboard"
# A '/' typed in GTK's file chooser opens its location entry; Enter opens the file.
xdotool type --delay 10 "$DESKTOP_TMP/trials/two_trials.tvl"
# Enter while a completion pop-up is up would pick the completion.
wait_for_quiet 10 || fail "the file dialog never settled"
xdotool key Return
subject=$(wait_for_dialog '^Dialog$' "$HALVREN_WID" 10) ||
    fail "no subject dialog on top with the keyboard after the trial file was chosen"
wait_for_no_window '^Open$' 5 || fail "the file dialog stayed open"
type_into_dialog "$subject" "S17" || fail "the typed subject ID did not show in the dialog"
xdotool key Return
wait_for_no_window '^Dialog$' 10 || fail "Enter did not close the subject dialog"
wait_until 10 is_fullscreen "$HALVREN_WID" || fail "the window did not return to full screen"
# The view paints black while it loads; once the dialogs are gone the trial on screen is drawn
# again, and it stands still: the Enter that closed the subject dialog was pressed there, so its
# release does not set the objects turning.
previous=$(wait_for_steady after-open 10 another_trial) ||
    fail "the file's first trial was not shown, or it kept turning, after the dialogs"

xdotool mousemove 640 960 click 3
previous=$(wait_for_steady file-trial-2 10 another_trial) ||
    fail "the right click after the opening did not show the file's second trial"
xdotool click 3
card2=$(wait_for_change demo-2 10 "$previous" title_card_shown) ||
    fail "the next right click did not show a title card: the file's two trials were not installed"
region_equal "$card1" "$card2" "$CARD_TITLE" && fail "the second card reads the same as the first"
xdotool click 3
wait_for_change real-1 10 "$card2" real_example_shown >/dev/null ||
    fail "the right click on the Demo 2 card did not show the first real example"

# Esc in the subject dialog cancels the dialog and nothing more: the program goes on.
# The keyboard came back to the window when the dialogs closed.
xdotool key ctrl+o
wait_for_dialog '^Open$' "$HALVREN_WID" 10 >/dev/null ||
    fail "the second Ctrl+O did not put a file dialog on top with the keyboard"
xdotool type --delay 10 "$DESKTOP_TMP/trials/two_trials.tvl"
wait_for_quiet 10 || fail "the file dialog never settled"
xdotool key Return
wait_for_dialog '^Dialog$' "$HALVREN_WID" 10 >/dev/null ||
    fail "no subject dialog on top with the keyboard after the second opening"
xdotool key Escape
wait_for_no_window '^Dialog$' 10 || fail "Esc did not close the subject dialog"
wait_for_steady after-esc 10 edge_drawing_shown >/dev/null ||
    fail "after Esc in the subject dialog the file's first trial is not shown standing still"
kill -0 "$HALVREN_PID" 2>/dev/null || fail "Esc in the subject dialog ended the program"

halvren_quit_with_esc
echo "PASS: --demo1 leads through the trials; Ctrl+O, a typed path and a subject ID install a" \
    "trial file of two trials; the chain goes on to Demo 2 and the real examples; Esc ends with 0"
