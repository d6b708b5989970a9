#!/usr/bin/env bash
# scripts/run on a machine without a display: one sentence that says so and names a folder, and
# in that folder every screen of the presentation as the program draws it (the DEMO 1 card, the
# trials' edge drawings, the Demo 2 card, the six real examples), for the built-in trials and for
# a trial file given on the command line; commands that need no display pass through unchanged.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
run=$(cd "$(dirname "$0")/../.." && pwd)/scripts/run
work=$(mktemp -d "${TMPDIR:-/tmp}/halvren-run.XXXXXX") || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
screens=$work/screens

# ARGS...: scripts/run without a display; its standard error in $work/err, its code in $code.
run_without_display()
{
    env -u DISPLAY -u WAYLAND_DISPLAY HALVREN_BINARY="$bin" HALVREN_SCREENS_DIR="$screens" \
        "$run" "$@" >"$work/out" 2>"$work/err"
    code=$?
}
expect_screens() # TRIALS: the files of a presentation with that many trials, and nothing else
{
    local expected n
    expected="calibration.png real-1.png real-2.png real-3.png real-4.png real-5.png real-6.png title-1.png title-2.png"
    for ((n = 1; n <= $1; n++)); do
        expected+=" $(printf 'trial-%02d.png' "$n")"
    done
    expected=$(tr ' ' '\n' <<<"$expected" | sort | tr '\n' ' ')
    local actual
    actual=$(cd "$screens" && printf '%s\n' * | sort | tr '\n' ' ')
    [[ $actual == "$expected" ]] || fail "the folder holds '$actual', not '$expected'"
}

run_without_display --size 1280x1024
((code == 0)) || fail "exit code $code: $(cat "$work/err")"
(($(wc -l <"$work/err") == 1)) || fail "not one line on standard error: $(cat "$work/err")"
grep -q "no display" "$work/err" || fail "it did not say that there is no display: $(cat "$work/err")"
grep -qF "$screens" "$work/err" || fail "it did not name the folder $screens: $(cat "$work/err")"
expect_screens 18
title_card_shown "$screens/title-1.png" || fail "title-1.png is not the DEMO 1 card"
title_card_shown "$screens/title-2.png" || fail "title-2.png is not a title card"
region_equal "$screens/title-1.png" "$screens/title-2.png" "$CARD_TITLE" &&
    fail "the two title cards read the same"
edge_drawing_shown "$screens/trial-01.png" || fail "trial-01.png is not an edge drawing"
edge_drawing_shown "$screens/trial-18.png" || fail "trial-18.png is not an edge drawing"
real_example_shown "$screens/real-1.png" || fail "real-1.png is not a real example"
real_example_shown "$screens/real-6.png" || fail "real-6.png is not a real example"

# A trial file of two: the earlier run's trial pictures do not stay behind.
run_without_display --trials "$(dirname "$0")/two_trials.tvl"
((code == 0)) || fail "exit code $code with --trials: $(cat "$work/err")"
expect_screens 2

run_without_display --check "$(dirname "$0")/two_trials.tvl"
if ((code != 0)) || [[ $(cat "$work/out") != "2 trials" || -s $work/err ]]; then
    fail "--check did not pass through: code $code, '$(cat "$work/out")', '$(cat "$work/err")'"
fi
echo "PASS: without a display scripts/run says so in one sentence, names $screens and renders" \
    "the whole presentation there; --check passes through"
