# shellcheck shell=bash
# Helpers for the desktop tests: a private X server with a window manager, the program started
# in the background with its output and exit code kept, windows found by name, screenshots
# with pixel probes, and waits that poll for a condition with a time-out (in seconds).
#
#   source "$(dirname "$0")/lib.sh"
#   desktop_start                          # Xvfb + openbox, DISPLAY exported; SKIP (77) if
#                                          # a tool is missing; cleanup trapped on exit
#   pid=$(desktop_launch app "$1")         # app.out / app.err in $DESKTOP_TMP
#   wid=$(wait_for_window '^Untitled - Halvren$' 20)
#   shot=$(wait_for_pixel 640 512 255 0 0 8 20) || fail "never turned red"
#   read -r r g b < <(pixel "$shot" 10 10)  # "r g b", integers 0..255
#   close_window "$wid"                    # the close box, through the window manager
#   code=$(wait_for_exit "$pid" 20)
#
# Screens are ${HALVREN_SCREEN:-1280x1024x24}. desktop_start owns the EXIT trap: a test with
# cleanup of its own calls desktop_stop from its trap. Set HALVREN_KEEP_DESKTOP=1 to keep
# $DESKTOP_TMP (screenshots, logs) after the test.

DESKTOP_TMP=""
DESKTOP_XVFB_PID=""
DESKTOP_WM_PID=""

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# Microseconds since the epoch, for deadlines.
_desktop_now()
{
    echo "${EPOCHREALTIME/[.,]/}"
}

# _desktop_until TIMEOUT CMD...: runs CMD every 0.1 s until it succeeds (0) or TIMEOUT passes (1).
_desktop_until()
{
    local timeout=$1
    shift
    local deadline=$(($(_desktop_now) + ${timeout%.*} * 1000000))
    while true; do
        "$@" && return 0
        (($(_desktop_now) >= deadline)) && return 1
        sleep 0.1
    done
}

desktop_require()
{
    local tool
    for tool in Xvfb openbox xdotool import convert compare xdpyinfo xprop; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed"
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
    # No session bus here: GTK keeps its settings in memory and skips the accessibility bus.
    export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
    # Xvfb picks a free display itself and writes its number once it accepts connections.
    Xvfb -displayfd 3 -screen 0 "${HALVREN_SCREEN:-1280x1024x24}" -nolisten tcp -noreset \
        3>"$DESKTOP_TMP/display" >"$DESKTOP_TMP/xvfb.log" 2>&1 &
    DESKTOP_XVFB_PID=$!
    _desktop_until 15 grep -qs '[0-9]' "$DESKTOP_TMP/display" ||
        fail "Xvfb did not start: $(tail -n 3 "$DESKTOP_TMP/xvfb.log")"
    DISPLAY=":$(tr -dc '0-9' <"$DESKTOP_TMP/display")"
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

# screenshot FILE: the whole screen as PNG.
screenshot()
{
    import -silent -window root "$1" 2>/dev/null
}

# pixel FILE X Y: prints "r g b", 8-bit integers.
pixel()
{
    local file=$1 x=$2 y=$3 line
    line=$(convert "$file" -crop "1x1+$x+$y" +repage -depth 8 -colorspace sRGB txt:- 2>/dev/null |
        tail -n 1)
    # "0,0: (255,0,0)  #FF0000  red" or with alpha "(255,0,0,255)".
    line=${line#*(}
    line=${line%%)*}
    local r g b
    IFS=', ' read -r r g b _ <<<"$line"
    [[ $r =~ ^[0-9]+$ && $g =~ ^[0-9]+$ && $b =~ ^[0-9]+$ ]] || return 1
    echo "$r $g $b"
}

# pixel_near FILE X Y R G B [TOLERANCE]: whether the pixel is within TOLERANCE (default 8) of
# (R, G, B) in every channel.
pixel_near()
{
    local file=$1 x=$2 y=$3 want_r=$4 want_g=$5 want_b=$6 tol=${7:-8} r g b
    read -r r g b < <(pixel "$file" "$x" "$y") || return 1
    [[ -n $r ]] || return 1
    ((r - want_r <= tol && want_r - r <= tol && g - want_g <= tol && want_g - g <= tol &&
        b - want_b <= tol && want_b - b <= tol))
}

# wait_for_pixel X Y R G B TOLERANCE TIMEOUT [FILE]: screenshots until the screen pixel (X, Y)
# is near (R, G, B); echoes the screenshot that showed it (FILE or one in $DESKTOP_TMP).
wait_for_pixel()
{
    local x=$1 y=$2 r=$3 g=$4 b=$5 tol=$6 timeout=$7
    local file=${8:-$DESKTOP_TMP/pixel-$x-$y.png}
    _desktop_until "$timeout" _desktop_shot_pixel_near "$file" "$x" "$y" "$r" "$g" "$b" "$tol" ||
        return 1
    echo "$file"
}

_desktop_shot_pixel_near()
{
    screenshot "$1" && pixel_near "$@"
}

# wait_for_change FILE_BEFORE TIMEOUT [FILE_AFTER]: screenshots until the screen differs from
# FILE_BEFORE; echoes the screenshot that differed (FILE_AFTER or FILE_BEFORE's name + .next.png).
wait_for_change()
{
    local before=$1 timeout=${2:-10}
    local after=${3:-${before%.png}.next.png}
    _desktop_until "$timeout" _desktop_shot_differs "$before" "$after" || return 1
    echo "$after"
}

_desktop_shot_differs()
{
    screenshot "$2" || return 1
    # compare: 0 when identical, 1 when different, 2 on error.
    compare -metric AE "$1" "$2" null: >/dev/null 2>&1
    [[ $? -eq 1 ]]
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

# focus_window WID: activates the window and waits until it has the keyboard focus, so that
# xdotool key/type reach it.
focus_window()
{
    local wid=$1
    timeout 10 xdotool windowactivate --sync "$wid" >/dev/null 2>&1
    _desktop_until 10 _desktop_has_focus "$wid"
}

_desktop_has_focus()
{
    [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]] ||
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]
}

# close_window WID: asks the window manager to close the window, as its close box does
# (openbox's Alt+F4 on the focused window).
close_window()
{
    focus_window "$1" || return 1
    xdotool key alt+F4
}

# count_colour FILE X Y W H R G B [TOLERANCE]: prints how many pixels of the region are within
# TOLERANCE (default 40) of (R, G, B) in every channel.
count_colour()
{
    local file=$1 x=$2 y=$3 w=$4 h=$5 r=$6 g=$7 b=$8 tol=${9:-40}
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -colorspace sRGB txt:- 2>/dev/null |
        awk -v r="$r" -v g="$g" -v b="$b" -v t="$tol" '
            NR > 1 {
                s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); split(s, c, ",")
                if (c[1] - r <= t && r - c[1] <= t && c[2] - g <= t && g - c[2] <= t &&
                    c[3] - b <= t && b - c[3] <= t) n++
            }
            END { print n + 0 }'
}

# count_lit FILE X Y W H [THRESHOLD]: prints how many pixels of the region have a channel above
# THRESHOLD (default 40).
count_lit()
{
    local file=$1 x=$2 y=$3 w=$4 h=$5 t=${6:-40}
    convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 -colorspace sRGB txt:- 2>/dev/null |
        awk -v t="$t" '
            NR > 1 {
                s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*/, "", s); split(s, c, ",")
                if (c[1] > t || c[2] > t || c[3] > t) n++
            }
            END { print n + 0 }'
}

# halvren_binary ARG: the program to test, from the test's first argument.
halvren_binary()
{
    [[ -x $1 ]] || fail "no program at '$1'"
    echo "$1"
}
