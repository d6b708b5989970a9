#!/usr/bin/env bash
# A trial file named at start: by --open, as the desktop entry for .tvl files runs the program
# from a file manager, and by --trials. A file that --open cannot read is reported in a message
# box on the screen, not on a terminal no one sees; once it is confirmed the presentation starts
# full screen on the built-in examples. A good file brings up the subject dialog, and its first
# trial is on the screen as soon as the dialog closes. Each box and dialog comes up on top of the program's window with the keyboard:
# the test types into it without raising or focusing anything.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start
mkdir -p "$DESKTOP_TMP/trials"
printf '1 2 3\n' >"$DESKTOP_TMP/trials/cut short.tvl"
cp "$(dirname "$0")/two_trials.tvl" "$DESKTOP_TMP/trials/" || fail "no two_trials.tvl beside the test"

# --- files that cannot be read: one cut short, one that is not there -----------------------------
for file in "cut short.tvl" "missing.tvl"; do
    HALVREN_PID=$(desktop_launch app "$bin" --open "$DESKTOP_TMP/trials/$file") ||
        fail "could not start the program"
    HALVREN_WID=$(wait_for_window '^Untitled - Halvren$' 30) ||
        fail "$file: no main window: $(cat "$DESKTOP_TMP/app.err")"
    wait_for_dialog '^Halvren$' "$HALVREN_WID" 20 >/dev/null ||
        fail "$file: no message box titled 'Halvren' on top with the keyboard"
    # The line at start on a set-up that does not fit the monitor aside (Xvfb reports a size).
    [[ -z $(grep -v "^halvren: the set-up's" "$DESKTOP_TMP/app.err") ]] ||
        fail "$file: the refusal went to standard error: $(cat "$DESKTOP_TMP/app.err")"
    xdotool key Return
    wait_for_no_window '^Halvren$' 10 || fail "$file: Enter did not close the message box"
    wait_until 20 is_fullscreen "$HALVREN_WID" ||
        fail "$file: the window did not turn full screen after the box"
    wait_for_steady real 20 real_example_shown >/dev/null ||
        fail "$file: after the box the first real example is not shown"
    halvren_quit_with_esc
done

# --- a good file: by --open from the first card, by --trials, and as the document argument -------
# Without --demo1 the file's first trial is on the screen as soon as the subject dialog closes.
file="$DESKTOP_TMP/trials/two_trials.tvl"
for start in "--open $file --demo1" "--trials $file" "$file"; do
    read -r -a args <<<"$start"
    name=${args[0]}
    HALVREN_PID=$(desktop_launch app "$bin" "${args[@]}") || fail "could not start the program"
    HALVREN_WID=$(wait_for_window '^Untitled - Halvren$' 30) ||
        fail "$name: no main window: $(cat "$DESKTOP_TMP/app.err")"
    subject=$(wait_for_dialog '^Dialog$' "$HALVREN_WID" 20) ||
        fail "$name: no subject dialog on top with the keyboard for a good trial file"
    type_into_dialog "$subject" "S3" || fail "$name: the typed subject ID did not show"
    xdotool key Return
    wait_for_no_window '^Dialog$' 10 || fail "$name: Enter did not close the subject dialog"
    wait_until 20 is_fullscreen "$HALVREN_WID" || fail "$name: the window did not turn full screen"
    if [[ $start == *--demo1 ]]; then
        card1=$(wait_for_steady demo-1 20 title_card_shown) ||
            fail "$name: --demo1 did not start at a title card"
        xdotool mousemove 640 960 click 3
        previous=$(wait_for_change trial-1 10 "$card1" edge_drawing_shown) ||
            fail "$name: no first trial"
    else
        previous=$(wait_for_steady trial-1 20 edge_drawing_shown) ||
            fail "$name: the file's first trial is not on the screen after the subject dialog"
        xdotool mousemove 640 960
    fi
    # The file's two trials, then the "Demo 2" card: the built-in list would show a third trial.
    xdotool click 3
    previous=$(wait_for_change trial-2 10 "$previous" edge_drawing_shown) ||
        fail "$name: no second trial"
    xdotool click 3
    wait_for_change demo-2 10 "$previous" title_card_shown >/dev/null ||
        fail "$name: the next right click did not show a card: the file's trials were not installed"
    halvren_quit_with_esc
done
echo "PASS: --open shows a file it cannot read in a message box on top and goes on full screen;" \
    "a good file, by --open, --trials or as the document, brings the subject dialog on top," \
    "then its first trial at once (after the card with --demo1) and its second"
