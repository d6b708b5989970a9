#!/usr/bin/env bash
# Two monitors side by side, a 1280 x 1024 one of 33.8 x 27.0 cm (the primary) and a 1920 x 1080
# one of 52.7 x 29.6 cm to its right: --monitors lists both with the millimetres each reports,
# --monitor with a number that is not there is a usage error naming both, and --monitor 2 goes
# full screen on the second, where the "DEMO 1" card's text is as many centimetres high as on
# the first and so as many more pixels as that monitor has rows.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start 1280x1024@338x270+0+0 1920x1080@527x296+1280+0

list=$("$bin" --monitors) || fail "--monitors failed"
[[ $(wc -l <<<"$list") == 2 ]] || fail "--monitors did not list two monitors: $list"
grep -qE '^1  1280x1024 at \+0\+0  338 x 270 mm  .*primary$' <<<"$list" ||
    fail "the first monitor is not listed as the primary 1280x1024 of 338 x 270 mm: $list"
grep -qE '^2  1920x1080 at \+1280\+0  527 x 296 mm' <<<"$list" ||
    fail "the second monitor is not listed as 1920x1080 at +1280+0 of 527 x 296 mm: $list"
grep -q 'primary' <<<"$(sed -n 2p <<<"$list")" && fail "both monitors are listed as primary"

err=$("$bin" --monitor 3 2>&1 >/dev/null)
code=$?
[[ $code == 2 ]] || fail "--monitor 3 of two exited with $code, not the usage error's 2"
grep -q '1280x1024' <<<"$err" && grep -q '1920x1080' <<<"$err" ||
    fail "the usage error of --monitor 3 does not name the monitors: $err"

# Starts on monitor N at the DEMO 1 card: the window's geometry in GEOMETRY, the card's text
# height in pixels in HEIGHT.
measure_on()
{
    local n=$1 shot l t r b
    REGION=$([[ $n == 1 ]] && echo "0 0 1280 1024" || echo "1280 0 1920 1080")
    halvren_start "app-$n" "$bin" --demo1 --monitor "$n"
    GEOMETRY=$(window_geometry "$HALVREN_WID") || fail "no geometry of the window on monitor $n"
    shot=$(wait_for_steady "card-$n" 15 card_there) || fail "no DEMO 1 card on monitor $n"
    read -r l t r b < <(lit_box "$shot" "$REGION" 100)
    HEIGHT=$((b - t + 1))
    halvren_quit_with_esc
}
# The card's text is centred: a lit box that reaches the region's edges is what the monitor held
# before the program's first frame covered it (under the sanitizers that frame takes a while).
card_there()
{
    local x y w h l t r b
    read -r x y w h <<<"$REGION"
    read -r l t r b < <(lit_box "$1" "$REGION" 100)
    [[ -n $l ]] && ((l > x + 2 && t > y + 2 && r < x + w - 3 && b < y + h - 3))
}

measure_on 1
h1=$HEIGHT
[[ $GEOMETRY == "0 0 1280 1024" ]] || fail "on monitor 1 the window is at $GEOMETRY, not 0 0 1280 1024"
measure_on 2
h2=$HEIGHT
# The default 28.7 x 21.6 cm on a 16:9 monitor of 52.7 x 29.6 cm: said once, at the start.
warning=$(grep -c 'differs from the 52.7 x 29.6 cm this monitor reports' "$DESKTOP_TMP/app-2.err")
[[ $warning == 1 ]] || fail "no one line on the set-up against the reported size: $(cat "$DESKTOP_TMP/app-2.err")"
grep -q 'not square' "$DESKTOP_TMP/app-2.err" || fail "the 4:3 set-up on 16:9 pixels is not reported"

[[ $GEOMETRY == "1280 0 1920 1080" ]] ||
    fail "with --monitor 2 the window is at $GEOMETRY, not 1280 0 1920 1080"
# The parameters dialog on monitor 2: its Use button (after the eight fields and OK, Save, Load,
# Cancel) copies the reported 52.7 x 29.6 cm into the fields, and OK takes them: the card's text
# is then as much smaller as 29.6 cm is more than 21.6 over the same rows, and no line says the
# set-up differs any more.
halvren_start app-use "$bin" --demo1 --monitor 2 --parameters
wait_for_dialog '^Dialog$' "$HALVREN_WID" 10 >/dev/null ||
    fail "--parameters did not put the dialog on top with the keyboard on monitor 2"
xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab space
xdotool key shift+Tab shift+Tab shift+Tab shift+Tab space
wait_for_no_window '^Dialog$' 10 || fail "OK did not close the parameters dialog"
REGION="1280 0 1920 1080"
shot=$(wait_for_steady card-use 15 card_there) || fail "no DEMO 1 card after the dialog"
read -r l t r b < <(lit_box "$shot" "$REGION" 100)
h_use=$((b - t + 1))
halvren_quit_with_esc
expected_use=$(((h2 * 216 + 148) / 296))
((h_use >= expected_use - 1 && h_use <= expected_use + 1)) ||
    fail "after Use and OK the card's text is $h_use pixels high, not $expected_use (from $h2)"
[[ $(grep -c 'differs from' "$DESKTOP_TMP/app-use.err") == 1 ]] ||
    fail "the set-up was said to differ again after the reported size was taken: $(cat "$DESKTOP_TMP/app-use.err")"

# The same centimetres: the height scales with the monitor's rows (21.6 cm over 1024 and over
# 1080 rows), to within a pixel of the outline's rounding.
expected=$(((h1 * 1080 + 512) / 1024))
((h2 >= expected - 1 && h2 <= expected + 1)) ||
    fail "the card's text is $h2 pixels high on monitor 2 and $h1 on monitor 1; $expected expected"
((h2 > h1)) || fail "the card's text is no higher on the monitor with more rows ($h2, $h1)"
echo "PASS: --monitors lists both with their millimetres; --monitor 2 fills 1920x1080 at +1280+0," \
    "where the card's text is $h2 pixels high ($h1 on the 1024 rows of monitor 1, $h_use" \
    "after the dialog's Use button took the reported size)"
