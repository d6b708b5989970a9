#!/usr/bin/env bash
# A trial file opened from a file manager (halvren --open FILE, as the desktop entry for .tvl
# files runs it): a file the program cannot read is reported in a message box on the screen, not
# on a terminal no one sees; once it is confirmed the presentation starts full screen on the
# built-in examples. A good file brings up the subject dialog, and its trials are presented.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start
mkdir -p "$DESKTOP_TMP/trials"
printf '1 2 3\n' >"$DESKTOP_TMP/trials/cut short.tvl"
cp "$(dirname "$0")/two_trials.tvl" "$DESKTOP_TMP/trials/" || fail "no two_trials.tvl beside the test"

# --- a file that cannot be read ----------------------------------------------------------------
HALVREN_PID=$(desktop_launch app "$bin" --open "$DESKTOP_TMP/trials/cut short.tvl") ||
    fail "could not start the program"
box=$(wait_for_window '^Halvren$' 30) ||
    fail "no message box titled 'Halvren' for a file that cannot be read: $(cat "$DESKTOP_TMP/app.err")"
[[ ! -s $DESKTOP_TMP/app.err ]] || fail "the refusal went to standard error: $(cat "$DESKTOP_TMP/app.err")"
focus_window "$box" || fail "the message box did not take the keyboard"
xdotool key Return
wait_for_no_window '^Halvren$' 10 || fail "Enter did not close the message box"
HALVREN_WID=$(wait_for_window '^Untitled - Halvren$' 10) || fail "no main window after the box"
wait_until 20 is_fullscreen "$HALVREN_WID" || fail "the window did not turn full screen after the box"
wait_for_steady real 20 real_example_shown >/dev/null ||
    fail "after the box the first real example is not shown"
halvren_quit_with_esc

# --- a good file ---------------------------------------------------------------------------------
HALVREN_PID=$(desktop_launch app "$bin" --open "$DESKTOP_TMP/trials/two_trials.tvl" --demo1) ||
    fail "could not start the program"
subject=$(wait_for_window '^Dialog$' 30) || fail "no subject dialog for a good trial file"
focus_window "$subject" || fail "the subject dialog did not take the keyboard"
xdotool type --delay 10 "S3"
xdotool key Return
wait_for_no_window '^Dialog$' 10 || fail "Enter did not close the subject dialog"
HALVREN_WID=$(wait_for_window '^Untitled - Halvren$' 10) || fail "no main window"
wait_until 20 is_fullscreen "$HALVREN_WID" || fail "the window did not turn full screen"
card1=$(wait_for_steady demo-1 20 title_card_shown) || fail "--demo1 did not start at a title card"
# The file's two trials, then the "Demo 2" card: the built-in list would show a third trial.
xdotool mousemove 640 960 click 3
previous=$(wait_for_change trial-1 10 "$card1" edge_drawing_shown) || fail "no first trial"
xdotool click 3
previous=$(wait_for_change trial-2 10 "$previous" edge_drawing_shown) || fail "no second trial"
xdotool click 3
card2=$(wait_for_change demo-2 10 "$previous" title_card_shown) ||
    fail "the third right click did not show a card: the file's trials were not installed"
halvren_quit_with_esc
echo "PASS: --open shows a file it cannot read in a message box and goes on full screen;" \
    "a good file brings the subject dialog and its two trials"
