#!/usr/bin/env bash
# Files dropped on the window from another program, dragged with the mouse as a person drags
# them out of a file manager: an examples file replaces the examples on the screen, as File >
# Open of it does; a refused one, or a web address that names no file, is said in a message box
# and the screen stays as it was; the drop is taken as a copy, so the source never deletes its
# file.
#
# The drag source is a small GTK window (drag_source.py) placed over a corner of the full-screen
# program, where the window manager maps it; nothing is raised or focused by the test.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
here=$(cd "$(dirname "$0")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
/usr/bin/python3 -c 'import gi; gi.require_version("Gtk", "3.0")' 2>/dev/null ||
    { echo "SKIP: python3-gi or gir1.2-gtk-3.0 is not installed (scripts/bootstrap installs them)"; exit 77; }
desktop_start

# file_uri PATH: the file: URI of an absolute path, its bytes percent-encoded where a URI needs it.
file_uri()
{
    /usr/bin/python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$1"
}

halvren_start app "$bin"
wait_for_steady built-in 20 real_example_shown >/dev/null || fail "the first real example was not drawn"

uris=$DESKTOP_TMP/uris
file_uri "$examples/vase.hvx" >"$uris"
# start_source: a new drag source window, mapped by the window manager over the program, as a
# file manager opened again is; sets source_pid and source_wid.
sources=0
start_source()
{
    sources=$((sources + 1))
    source_pid=$(desktop_launch "source-$sources" /usr/bin/python3 "$here/drag_source.py" 1100 900 \
        "$uris") || fail "could not start the drag source"
    source_out=$DESKTOP_TMP/source-$sources.out
    wait_until 20 grep -qx ready "$source_out" ||
        fail "the drag source did not come up: $(cat "$DESKTOP_TMP/source-$sources.err")"
    source_wid=$(wait_for_window '^drag source$' 10) || fail "no drag source window"
}
stop_source()
{
    kill "$source_pid" 2>/dev/null
    wait_for_no_window '^drag source$' 10 || fail "the drag source did not close"
}
start_source
before=$(wait_for_steady before 20 real_example_shown) || fail "the example is not shown beside the drag source"

# drag_onto X Y: a left drag from the middle of the drag source to (X, Y), in small steps as a
# hand moves, and the source's report of how the drop ended.
drag_onto()
{
    local sx sy sw sh x0 y0 i ended
    read -r sx sy sw sh < <(window_geometry "$source_wid") || return 1
    ended=$(drags_ended)
    x0=$((sx + sw / 2)) y0=$((sy + sh / 2))
    xdotool mousemove --sync "$x0" "$y0" mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --sync $((x0 + ($1 - x0) * i / 10)) $((y0 + ($2 - y0) * i / 10))
        sleep 0.05
    done
    xdotool mouseup 1
    wait_until 10 drag_ended_since "$ended" || return 1
    grep '^dropped\|^failed' "$source_out" | tail -n 1
}
# box_closed WID: the message box is no longer on the screen. (Its title is not enough: GTK keeps
# a 1 x 1 window of the program's name off the screen for the drops it takes.)
box_closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
drags_ended() { grep -c '^dropped\|^failed' "$source_out"; }
drag_ended_since() { (($(drags_ended) > $1)); }

# --- a good examples file: its example replaces the built-in ones ------------------------------
other_example() { ! region_equal "$before" "$1" "$TOP_PANE" && real_example_shown "$1"; }
ended=$(drag_onto 640 256) || fail "the drag did not end: $(cat "$DESKTOP_TMP/source-1.err")"
[[ $ended == "dropped copy" ]] || fail "the drop of vase.hvx ended with '$ended', not a copy"
vase=$(wait_for_change vase 15 "$before" other_example) ||
    fail "the dropped examples file did not replace the example on the screen"
vase=$(wait_for_steady vase 10 real_example_shown) || fail "the dropped example is not steady"

# --- a refused examples file: a message box, and the screen stays ------------------------------
printf '[[example]]\nunits = "cm"\n' >"$DESKTOP_TMP/no mesh.hvx"
file_uri "$DESKTOP_TMP/no mesh.hvx" >"$uris"
ended=$(drag_onto 640 256) || fail "the second drag did not end"
[[ $ended == "dropped copy" ]] || fail "the drop of a refused file ended with '$ended'"
box=$(wait_for_dialog '^Halvren$' "$HALVREN_WID" 20) ||
    fail "no message box on top with the keyboard for the refused file"
xdotool key Return
wait_until 10 box_closed "$box" || fail "Enter did not close the message box of the refused file"
wait_until 20 is_fullscreen "$HALVREN_WID" || fail "the window is not full screen after the box"
same_as_vase() { region_equal "$vase" "$1" "0 0 1280 890"; }
wait_for_steady after-refusal 10 same_as_vase >/dev/null ||
    fail "the screen changed after a refused file was dropped"

# --- a web address, which names no file here: a message box, and the screen stays -------------
# The program, full screen with the keyboard again, now covers the drag source: it is opened
# anew.
stop_source
echo "https://example.org/vase.hvx" >"$uris"
start_source
ended=$(drag_onto 640 256) || fail "the drag of a web address did not end"
box=$(wait_for_dialog '^Halvren$' "$HALVREN_WID" 20) ||
    fail "no message box on top with the keyboard for a dropped web address"
xdotool key Return
wait_until 10 box_closed "$box" || fail "Enter did not close the message box of the web address"
wait_for_steady after-address 10 same_as_vase >/dev/null ||
    fail "the screen changed after a web address was dropped"

stop_source
wait_for_focus "$HALVREN_WID" || fail "the window does not have the keyboard"
xdotool mousemove 640 960 click 3
halvren_expect_exit 0 "the right click after the dropped file's one example"
echo "PASS: a dropped examples file replaces the examples; a refused one and a web address are" \
    "said in a box and change nothing; drops are copies"
