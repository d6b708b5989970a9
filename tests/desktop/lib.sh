# shellcheck shell=bash
# Helpers for the desktop tests: a private X server with a window manager, the program started
# in the background with its output and exit code kept, windows found by name, screenshots
# with pixel probes, and waits that poll for a condition with a time-out (in seconds).
#
#   source "$(dirname "$0")/lib.sh"
#   desktop_start                          # Xvfb + openbox, DISPLAY exported; SKIP (77) if
#                                          # a tool is missing; cleanup trapped on exit
#   desktop_start 1280x1024@338x270+0+0 ... # the same on Xorg with these monitors (see
#                                          # virtual_monitors.sh)
#   halvren_start app "$bin" --demo1       # HALVREN_PID, HALVREN_WID; app.out / app.err
#   start=$(wait_for_steady start 20 title_card_shown) || fail "no title card"
#   xdotool click 3
#   shot=$(wait_for_change next 10 "$start" edge_drawing_shown) || fail "no trial"
#   region_equal "$start" "$shot" "$TOP_PANE"  # the same pixels in a region
#   { read -r red && read -r lit; } < <(probe "$shot" "colour $TOP_PANE 255 0 0 60" \
#       "lit $LEFT_PANE 100")               # pixel counts, several regions at once
#   close_window "$HALVREN_WID"            # the close box, through the window manager
#   halvren_expect_exit 0 "the close box"
#
# A predicate of the waits takes the screenshot's file as its first argument. Screens are
# ${HALVREN_SCREEN:-1280x1024x24}. desktop_start owns the EXIT trap: a test with cleanup of its
# own calls desktop_stop from its trap. A failed test keeps $DESKTOP_TMP (screenshots, logs) and
# says where; set HALVREN_KEEP_DESKTOP=1 to keep it always.

DESKTOP_TMP=""
DESKTOP_XVFB_PID=""
DESKTOP_WM_PID=""

fail()
{
    echo "FAIL: $*" >&2
    # The screenshots and logs of a failed test are worth a look.
    [[ -n $DESKTOP_TMP ]] && HALVREN_KEEP_DESKTOP=1
    exit 1
}

# Microseconds since the epoch, for deadlines.
_desktop_now()
{
    echo "${EPOCHREALTIME/[.,]/}"
}

# _desktop_until TIMEOUT CMD...: runs CMD every 0.05 s until it succeeds (0) or TIMEOUT passes (1).
_desktop_until()
{
    local timeout=$1
    shift
    local deadline=$(($(_desktop_now) + ${timeout%.*} * 1000000))
    while true; do
        "$@" && return 0
        (($(_desktop_now) >= deadline)) && return 1
        sleep 0.05
    done
}

desktop_require()
{
    local tool
    for tool in Xvfb openbox xdotool import convert compare xdpyinfo xprop; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/bootstrap installs it)"
            exit 77
        fi
    done
}

desktop_start()
{
    desktop_require
    DESKTOP_TMP=$(mktemp -d "${TMPDIR:-/tmp}/halvren-desktop.XXXXXX") || fail "no temporary folder"
    trap desktop_stop EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    unset WAYLAND_DISPLAY
    # Settings, recent files and caches of the program and of GTK stay in the test's folder.
    export XDG_CONFIG_HOME=$DESKTOP_TMP/config XDG_DATA_HOME=$DESKTOP_TMP/data
    export XDG_CACHE_HOME=$DESKTOP_TMP/cache
    # No session bus here: GTK keeps its settings in memory and skips the accessibility bus.
    export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
    # The text cursor of GTK's entries stays lit: a blinking one changes the screen by itself,
    # which a test would take for the effect of its typing.
    mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    printf '[Settings]\ngtk-cursor-blink = false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    if (($# > 0)); then
        # Monitors of given pixel and physical sizes: Xorg's dummy driver on a free display.
        if ! command -v Xorg >/dev/null || ! command -v xrandr >/dev/null ||
            [[ ! -f /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
            echo "SKIP: Xorg's dummy driver or xrandr is not installed (scripts/bootstrap installs them)"
            exit 77
        fi
        local n=170
        while [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]]; do n=$((n + 1)); done
        DESKTOP_XVFB_PID=$(bash "$(dirname "${BASH_SOURCE[0]}")/virtual_monitors.sh" ":$n" "$@" \
            2>"$DESKTOP_TMP/xorg.err") || fail "no virtual monitors: $(cat "$DESKTOP_TMP/xorg.err")"
        DISPLAY=":$n"
    else
    # Xvfb picks a free display itself and writes its number once it accepts connections.
    Xvfb -displayfd 3 -screen 0 "${HALVREN_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$DESKTOP_TMP/display" >"$DESKTOP_TMP/xvfb.log" 2>&1 &
    DESKTOP_XVFB_PID=$!
    _desktop_until 15 grep -qs '[0-9]' "$DESKTOP_TMP/display" ||
        fail "Xvfb did not start: $(tail -n 3 "$DESKTOP_TMP/xvfb.log")"
    DISPLAY=":$(tr -dc '0-9' <"$DESKTOP_TMP/display")"
    fi
    export DISPLAY
    _desktop_until 10 xdpyinfo >/dev/null 2>&1 || fail "display $DISPLAY does not answer"
    openbox --sm-disable >"$DESKTOP_TMP/openbox.log" 2>&1 &
    DESKTOP_WM_PID=$!
    _desktop_until 15 _desktop_wm_ready || fail "openbox did not start"
}

_desktop_wm_ready()
{
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Kills what desktop_start and desktop_launch started, then the server. Runs on exit.
desktop_stop()
{
    local pid
    if [[ -n $DESKTOP_TMP && -f $DESKTOP_TMP/pids ]]; then
        while read -r pid; do
            kill "$pid" 2>/dev/null
        done <"$DESKTOP_TMP/pids"
        # They are not this shell's children: wait until each is gone and desktop_launch's
        # wrapper has written its exit code, as both write into the folder removed below.
        while read -r pid; do
            _desktop_until 5 test -f "$DESKTOP_TMP/exit.$pid"
        done <"$DESKTOP_TMP/pids"
    fi
    for pid in $DESKTOP_WM_PID $DESKTOP_XVFB_PID; do
        kill "$pid" 2>/dev/null
    done
    for pid in $DESKTOP_WM_PID $DESKTOP_XVFB_PID; do
        wait "$pid" 2>/dev/null
    done
    DESKTOP_WM_PID=""
    DESKTOP_XVFB_PID=""
    if [[ -n $DESKTOP_TMP && -z ${HALVREN_KEEP_DESKTOP:-} ]]; then
        rm -rf "$DESKTOP_TMP"
    elif [[ -n $DESKTOP_TMP ]]; then
        echo "desktop files kept in $DESKTOP_TMP" >&2
    fi
    DESKTOP_TMP=""
}

# desktop_launch NAME CMD...: starts CMD in the background (stdin from /dev/null, output in
# $DESKTOP_TMP/NAME.out and NAME.err) and echoes its pid. Its exit code is kept for
# wait_for_exit, which works with this pid also from a subshell. Environment variables for CMD
# go before the call: pid=$(LANG=C desktop_launch app "$bin").
desktop_launch()
{
    local name=$1
    shift
    local dir=$DESKTOP_TMP
    rm -f "$dir/$name.pid"
    (
        "$@" <"/dev/null" >"$dir/$name.out" 2>"$dir/$name.err" &
        child=$!
        echo "$child" >>"$dir/pids"
        echo "$child" >"$dir/$name.pid"
        wait "$child"
        echo $? >"$dir/exit.$child"
    ) >/dev/null 2>&1 &
    if ! _desktop_until 10 test -s "$dir/$name.pid"; then
        echo "could not start $1" >&2
        return 1
    fi
    cat "$dir/$name.pid"
}

# wait_for_window NAME_REGEX TIMEOUT: echoes the id of the first visible window whose title
# matches; fails on time-out.
wait_for_window()
{
    local regex=$1 timeout=${2:-20}
    _desktop_until "$timeout" _desktop_window_there "$regex" || return 1
    xdotool search --onlyvisible --name "$regex" 2>/dev/null | head -n 1
}

_desktop_window_there()
{
    [[ -n $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]]
}

# wait_for_no_window NAME_REGEX TIMEOUT: until no visible window's title matches.
wait_for_no_window()
{
    local regex=$1 timeout=${2:-20}
    _desktop_until "$timeout" _desktop_no_window_there "$regex"
}

_desktop_no_window_there()
{
    ! _desktop_window_there "$1"
}

# screenshot FILE: the whole screen, in the format FILE's extension names. The waits below take
# theirs as 8-bit PPM: quick to write and to read again, and the same picture gives the same
# bytes (an X window dump does not: the fourth byte of each pixel is left undefined).
screenshot()
{
    rm -f "$1".sig-*
    import -silent -window root -depth 8 "$1" 2>/dev/null
}

# wait_for_exit PID TIMEOUT: echoes the exit code of a process started by desktop_launch (or of
# a background job of this very shell, when not called inside $(...)); fails on time-out.
wait_for_exit()
{
    local pid=$1 timeout=${2:-20}
    _desktop_until "$timeout" _desktop_exited "$pid" || return 1
    if [[ -f $DESKTOP_TMP/exit.$pid ]]; then
        cat "$DESKTOP_TMP/exit.$pid"
        return 0
    fi
    # Not one of desktop_launch's: the wrapper may still be writing its code.
    if _desktop_until 2 test -f "$DESKTOP_TMP/exit.$pid"; then
        cat "$DESKTOP_TMP/exit.$pid"
        return 0
    fi
    local code
    wait "$pid" 2>/dev/null
    code=$?
    # From inside $(...) a job of the calling shell cannot be waited for.
    if ((code < 0 || code > 255 || code == 127)); then
        echo "wait_for_exit: no exit code for $pid (not started by desktop_launch?)" >&2
        return 1
    fi
    echo "$code"
}

_desktop_exited()
{
    [[ -f $DESKTOP_TMP/exit.$1 ]] && return 0
    # A job of this shell stays a zombie until waited for.
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)
    [[ -z $state || $state == Z ]]
}

# screen_size: prints "width height" of the screen.
screen_size()
{
    xdpyinfo | awk '/dimensions:/ { split($2, d, "x"); print d[1], d[2]; exit }'
}

# window_geometry WID: prints "x y width height" of the window on the screen.
window_geometry()
{
    local X="" Y="" WIDTH="" HEIGHT=""
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null |
        grep -E '^(X|Y|WIDTH|HEIGHT)=-?[0-9]+$')"
    [[ -n $WIDTH ]] || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}

# is_fullscreen WID: the window manager says full screen, or the window covers the screen.
is_fullscreen()
{
    local wid=$1
    xprop -id "$wid" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FULLSCREEN && return 0
    local sw sh x y w h
    read -r sw sh < <(screen_size)
    read -r x y w h < <(window_geometry "$wid") || return 1
    ((x <= 0 && y <= 0 && x + w >= sw && y + h >= sh))
}

# wait_for_focus WID: waits until the window has the keyboard focus by itself, as a person
# finds it: nothing is raised or activated, so a window that never gets the keyboard (or loses
# it to a dialog it left behind) fails here.
wait_for_focus()
{
    _desktop_until 10 _desktop_has_focus "$1"
}

_desktop_has_focus()
{
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] ||
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

# stacking_top: the id of the window at the top of the window manager's stacking list (the last
# entry of the root window's _NET_CLIENT_LIST_STACKING), in decimal as xdotool prints ids.
stacking_top()
{
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null) || return 1
    [[ $list =~ (0x[0-9a-fA-F]+)$ ]] || return 1
    echo "$((BASH_REMATCH[1]))"
}

# transient_for WID: the id of the window that WID is transient for, in decimal; nothing when
# it is transient for none.
transient_for()
{
    local hint
    hint=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null)
    [[ $hint =~ (0x[0-9a-fA-F]+)$ ]] && echo "$((BASH_REMATCH[1]))"
}

# wait_for_dialog TITLE_REGEX OWNER TIMEOUT: waits until a dialog is where a person finds it,
# with nothing raised or focused by the test: the window at the top of the stacking list has a
# title that matches, is transient for the window OWNER and holds the keyboard focus, and a
# screenshot shows the dialog's light background over most of its area (a dialog stacked under
# the full-screen window would show the presentation there). Echoes the dialog's id; on time-out
# says on standard error what is on top instead.
wait_for_dialog()
{
    local regex=$1 owner=$2 timeout=${3:-20} top
    if _desktop_until "$timeout" _desktop_dialog_on_top "$regex" "$owner"; then
        stacking_top
        return 0
    fi
    top=$(stacking_top)
    echo "no dialog '$regex' on top for window $owner: on top is '$(xdotool getwindowname \
"$top" 2>/dev/null)' ($top), transient for '$(transient_for "$top")', the focus is on" \
        "$(xdotool getwindowfocus 2>/dev/null)" >&2
    return 1
}

_desktop_dialog_on_top()
{
    local top x y w h light
    top=$(stacking_top) || return 1
    [[ $(transient_for "$top") == "$2" && $(xdotool getwindowname "$top" 2>/dev/null) =~ $1 &&
        $(xdotool getwindowfocus 2>/dev/null) == "$top" ]] || return 1
    read -r x y w h < <(window_geometry "$top") || return 1
    screenshot "$DESKTOP_TMP/dialog.ppm" || return 1
    light=$(probe "$DESKTOP_TMP/dialog.ppm" "colour $x $y $w $h 240 240 240 24") || return 1
    ((light * 2 > w * h))
}

# type_into_dialog WID TEXT: types TEXT where the keyboard focus is, as a person does (the dialog
# is not focused first), and waits until the dialog's pixels change with it.
type_into_dialog()
{
    local wid=$1 region before
    region=$(window_geometry "$wid") || return 1
    before=$DESKTOP_TMP/before-typing.ppm
    screenshot "$before" || return 1
    xdotool type --delay 10 "$2"
    wait_until 10 _desktop_region_changed "$before" "$region"
}

_desktop_region_changed()
{
    screenshot "$DESKTOP_TMP/typed.ppm" && ! region_equal "$1" "$DESKTOP_TMP/typed.ppm" "$2"
}

# close_window WID: asks the window manager to close the window, as its close box does
# (openbox's Alt+F4 on the focused window).
close_window()
{
    wait_for_focus "$1" || return 1
    xdotool key alt+F4
}

# probe FILE QUERY...: counts of pixels in regions of one screenshot, one line per QUERY, from one
# reading of the file. A QUERY is "colour X Y W H R G B TOLERANCE": the pixels within TOLERANCE of
# (R, G, B) in every channel; or "lit X Y W H THRESHOLD": the pixels with a channel above
# THRESHOLD. Channels are 8-bit.
probe()
{
    local file=$1 query kind x y w h a b c d
    shift
    local args=()
    for query in "$@"; do
        read -r kind x y w h a b c d <<<"$query"
        args+=('(' +clone -crop "${w}x${h}+${x}+${y}" +repage)
        case $kind in
        colour)
            # The largest channel difference from the colour, at or below the tolerance.
            args+=('(' +clone -fill "rgb($a,$b,$c)" -colorize 100 ')' -compose difference
                -composite -separate -evaluate-sequence max -threshold $((d * 257))
                -format '%[fx:round(w*h*(1-mean))]\n')
            ;;
        lit)
            args+=(-separate -evaluate-sequence max -threshold $((a * 257))
                -format '%[fx:round(w*h*mean)]\n')
            ;;
        *)
            echo "probe: unknown kind '$kind'" >&2
            return 1
            ;;
        esac
        args+=(-write info: +delete ')')
    done
    convert "$file" -alpha off -colorspace sRGB "${args[@]}" null: 2>/dev/null
}

# lit_box FILE REGION [THRESHOLD]: prints "left top right bottom" of the pixels of the region
# "X Y W H" with a channel above THRESHOLD (default 100), in screen coordinates and inclusive;
# nothing when no pixel is. The region's corners must be dark.
lit_box()
{
    local file=$1 x y w h t=${3:-100} box
    read -r x y w h <<<"$2"
    # After thresholding, ImageMagick's trim box (%@) trims the corners' colour, black.
    box=$(convert "$file" -alpha off -colorspace sRGB -crop "${w}x${h}+${x}+${y}" +repage \
        -separate -evaluate-sequence max -threshold $((t * 257)) \
        -format '%[fx:maxima.r > 0 ? 1 : 0] %@' info: 2>/dev/null) || return 1
    [[ $box == 1\ * ]] || return 0
    # %@ is "WxH+X+Y" of the trimmed box within the region.
    local bw bh bx by
    IFS='x+' read -r bw bh bx by <<<"${box#1 }"
    echo "$((x + bx)) $((y + by)) $((x + bx + bw - 1)) $((y + by + bh - 1))"
}

# region_signature FILE REGION: a hash of the pixels of the region "X Y W H". For a screenshot of
# the waits below it is kept beside the file until the next screenshot into it, so that a
# reference picture is read once for many comparisons.
region_signature()
{
    local file=$1 x y w h
    read -r x y w h <<<"$2"
    local sig="$file.sig-$x-$y-$w-$h"
    [[ -n $DESKTOP_TMP && $file == "$DESKTOP_TMP"/* ]] || sig=""
    if [[ -z $sig || ! -s $sig ]]; then
        local hash
        hash=$(convert "$file" -alpha off -colorspace sRGB -crop "${w}x${h}+${x}+${y}" +repage \
            -depth 8 -format '%#' info: 2>/dev/null) || return 1
        [[ -z $sig ]] && { echo "$hash"; return 0; }
        echo "$hash" >"$sig"
    fi
    cat "$sig"
}

# region_equal A B REGION: whether the two screenshots are the same in the region "X Y W H".
region_equal()
{
    local a b
    a=$(region_signature "$1" "$3") || return 1
    b=$(region_signature "$2" "$3") || return 1
    [[ $a == "$b" ]]
}

# same_picture A B: whether the two screenshots are the same everywhere.
same_picture()
{
    # A crop larger than the picture keeps all of it.
    region_equal "$1" "$2" "0 0 65535 65535"
}

# wait_until TIMEOUT CMD...: runs CMD every 0.05 s until it succeeds, or fails after TIMEOUT s.
wait_until()
{
    _desktop_until "$@"
}

# wait_for_shot NAME TIMEOUT PREDICATE [ARGS...]: screenshots into $DESKTOP_TMP/NAME.ppm until
# PREDICATE FILE ARGS... succeeds; echoes the file. The last screenshot stays there on time-out.
wait_for_shot()
{
    local file=$DESKTOP_TMP/$1.ppm timeout=$2
    shift 2
    _desktop_until "$timeout" _desktop_shot_satisfies "$file" "$@" || return 1
    echo "$file"
}

_desktop_shot_satisfies()
{
    local file=$1
    shift
    screenshot "$file" || return 1
    "$1" "$file" "${@:2}"
}

# wait_for_change NAME TIMEOUT BEFORE PREDICATE [ARGS...]: as wait_for_shot, for a screen that
# an input is about to change from the screenshot BEFORE: the predicate is asked only once the
# screen differs from BEFORE.
wait_for_change()
{
    local file=$DESKTOP_TMP/$1.ppm timeout=$2 before=$3
    shift 3
    _desktop_until "$timeout" _desktop_shot_changed "$file" "$before" "$@" || return 1
    echo "$file"
}

_desktop_shot_changed()
{
    local file=$1 before=$2
    shift 2
    screenshot "$file" || return 1
    ! cmp -s "$before" "$file" && "$1" "$file" "${@:2}"
}

# wait_for_steady NAME TIMEOUT PREDICATE [ARGS...]: as wait_for_shot, and the screen must also
# have stayed the same for a quarter of a second (more than two timer ticks, each of which
# repaints), so that a picture caught in the middle of a change is not taken.
wait_for_steady()
{
    local file=$DESKTOP_TMP/$1.ppm timeout=$2
    shift 2
    rm -f "$file" "$file.before" "$file.since"
    _desktop_until "$timeout" _desktop_shot_steady "$file" "$@" || return 1
    rm -f "$file.before" "$file.since"
    echo "$file"
}

_desktop_shot_steady()
{
    local file=$1 now since
    shift
    [[ -f $file ]] && mv -f "$file" "$file.before"
    now=$(_desktop_now)
    screenshot "$file" || return 1
    if ! cmp -s "$file.before" "$file"; then
        echo "$now" >"$file.since"
        return 1
    fi
    since=$(cat "$file.since")
    ((now - since >= 250000)) && "$1" "$file" "${@:2}"
}

# wait_for_quiet TIMEOUT: until the screen has stayed the same for a quarter of a second, as
# after typing into a dialog whose completion pop-ups come and go.
wait_for_quiet()
{
    wait_for_steady quiet "$1" true >/dev/null
}

# halvren_binary ARG: the program to test, from the test's first argument.
halvren_binary()
{
    [[ -x $1 ]] || fail "no program at '$1'"
    echo "$1"
}

# --- the program on the default 1280 x 1024 screen -------------------------------------------
# Regions "X Y W H": the top pane's picture above its title (the pane is centred at (640, 256)),
# the lower panes' pictures (centred at (320, 640) and (960, 640)), and the line of a title card.
TOP_PANE="440 40 400 370"
LEFT_PANE="120 420 400 400"
RIGHT_PANE="760 420 400 400"
CARD_TITLE="440 440 400 80"

# halvren_start NAME BIN [ARGS...]: starts the program as a user does and waits until its window
# is there and full screen; sets HALVREN_PID and HALVREN_WID. Output in $DESKTOP_TMP/NAME.out
# and NAME.err. Environment variables for the program go before the call.
halvren_start()
{
    local name=$1
    shift
    HALVREN_PID=$(desktop_launch "$name" "$@") || fail "could not start $1"
    HALVREN_WID=$(wait_for_window '^Untitled - Halvren$' 30) ||
        fail "no window titled 'Untitled - Halvren': $(cat "$DESKTOP_TMP/$name.err")"
    wait_until 20 is_fullscreen "$HALVREN_WID" || fail "the window did not turn full screen"
}

# halvren_expect_exit CODE WHAT: waits for the program to end and checks its exit code.
halvren_expect_exit()
{
    local code
    code=$(wait_for_exit "$HALVREN_PID" 20) || fail "the program did not end after $2"
    [[ $code == "$1" ]] || fail "exit code $code after $2"
}

# halvren_quit_with_esc: Esc in the main window, after which the program must end with 0.
halvren_quit_with_esc()
{
    wait_for_focus "$HALVREN_WID" || fail "the window does not have the keyboard"
    xdotool key Escape
    halvren_expect_exit 0 "Esc"
}

# real_example_shown FILE: a real-object example in the usual layout: the image pane with red
# points on a lit grey object, the lit object at the lower left, white points at the lower right,
# and the titles under the panes.
real_example_shown()
{
    local red grey lit white top_title lower_titles
    { read -r red && read -r grey && read -r lit && read -r white && read -r top_title &&
        read -r lower_titles; } < <(probe "$1" "colour $TOP_PANE 255 0 0 60" \
        "colour $TOP_PANE 160 160 160 70" "colour $LEFT_PANE 160 160 160 70" \
        "colour $RIGHT_PANE 255 255 255 30" "lit 520 440 240 80 100" "lit 0 830 1280 60 100")
    ((red > 300 && grey > 2000 && lit > 2000 && white > 300 && top_title > 100 &&
        lower_titles > 400))
}

# edge_drawing_shown FILE: a recovery example: white edges in all three panes, and no red
# points in the image pane.
edge_drawing_shown()
{
    local top left right red
    { read -r top && read -r left && read -r right && read -r red; } < <(probe "$1" \
        "colour $TOP_PANE 255 255 255 60" "colour $LEFT_PANE 255 255 255 60" \
        "colour $RIGHT_PANE 255 255 255 60" "colour $TOP_PANE 255 0 0 60")
    ((top > 200 && left > 200 && right > 200 && red == 0))
}

# title_card_shown FILE: a title card: a line of text at the top pane's title and nothing else.
title_card_shown()
{
    local title above below
    { read -r title && read -r above && read -r below; } < <(probe "$1" "lit $CARD_TITLE 100" \
        "lit 0 0 1280 430 40" "lit 0 530 1280 494 40")
    ((title > 100 && above == 0 && below == 0))
}
