#!/usr/bin/env bash
# The desktop program as a user starts it: a window titled from "Halvren" that turns full
# screen on the first real example (the three titles, a lit object, red and white points), and
# that ends with exit code 0 when asked to close, by the close box or by Esc.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start

halvren_start app "$bin"
wait_for_steady start 20 real_example_shown >/dev/null || fail "the first real example was not drawn"
[[ -s $DESKTOP_TMP/app.err ]] && echo "program's messages: $(cat "$DESKTOP_TMP/app.err")"

close_window "$HALVREN_WID" || fail "could not close the window"
halvren_expect_exit 0 "the close box"

halvren_start app "$bin"
halvren_quit_with_esc
echo "PASS: started full screen on the first real example; closed with 0 by the close box and by Esc"
