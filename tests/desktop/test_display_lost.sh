#!/usr/bin/env bash
# The X server goes away under a running program (a remote session that drops, a display server
# that is stopped): the program says on standard error that it lost the connection to the
# display, in one line, and ends with the display's exit code, 4.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

halvren_start app "$bin"
# Under a program that runs: its first frame is on the screen (before that, the X server could
# go away in the middle of the program's making its rendering context).
wait_for_shot first 20 real_example_shown >/dev/null || fail "the first example was never shown"
kill "$DESKTOP_XVFB_PID" || fail "could not stop the X server"
halvren_expect_exit 4 "the X server went away"
# The line at start on a set-up that does not fit the monitor aside (Xvfb reports a size).
err=$(grep -v "^halvren: the set-up's" "$DESKTOP_TMP/app.err")
[[ $err == "halvren: lost the connection to the display" ]] ||
    fail "standard error holds '$err', not the one line about the lost display"
echo "PASS: when the X server went away the program said so on standard error and ended with 4"
