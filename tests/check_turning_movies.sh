#!/usr/bin/env bash
# halvren --render DIR --turn 2 on a short trial list: beside every screen's PNG an MP4 that
# ffprobe reads as H.264 at 30 frames a second, 60 frames and 2.0 s long; its first frame is the
# PNG (within what the encoder and 4:2:0 colour take away from thin lines), and on a screen with
# objects its last frame is not (they turned), while a title card stays as it is.
#
#   check_turning_movies.sh HALVREN TRIAL_FILE
set -uo pipefail
bin=$1
trials=$2
for tool in ffprobe ffmpeg compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/bootstrap installs it)"; exit 77; }
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/halvren-movies.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$bin" --render "$dir" --turn 2 --size 320x240 --trials "$trials" 2>"$dir/err" ||
    fail "the render failed: $(cat "$dir/err")"
[[ ! -s $dir/err ]] || fail "the render said: $(cat "$dir/err")"
pngs=("$dir"/*.png)
((${#pngs[@]} >= 4)) || fail "only ${#pngs[@]} screens"
for png in "${pngs[@]}"; do
    # The calibration screen has nothing that turns, and no movie.
    [[ $(basename "$png") == calibration.png ]] && continue
    [[ -s ${png%.png}.mp4 ]] || fail "no movie beside $(basename "$png")"
done
leftovers=$(find "$dir" -name '*.mp4.*')
[[ -z $leftovers ]] || fail "temporary files left: $leftovers"

# rmse A B: the normalised root-mean-square difference of two pictures, in thousandths.
rmse()
{
    compare -metric RMSE "$1" "$2" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p' |
        awk '{ printf "%d\n", $1 * 1000 + 0.5 }'
}

for name in trial-01 real-1 title-1; do
    movie=$dir/$name.mp4
    facts=$(ffprobe -v error -select_streams v:0 -count_frames \
        -show_entries stream=codec_name,nb_read_frames,r_frame_rate,duration -of default=nw=1 "$movie")
    grep -qx 'codec_name=h264' <<<"$facts" || fail "$name.mp4 is not H.264: $facts"
    grep -qx 'nb_read_frames=60' <<<"$facts" || fail "$name.mp4 has not 60 frames: $facts"
    grep -qx 'r_frame_rate=30/1' <<<"$facts" || fail "$name.mp4 is not 30 fps: $facts"
    grep -qx 'duration=2.000000' <<<"$facts" || fail "$name.mp4 is not 2.0 s long: $facts"
    ffmpeg -v error -i "$movie" -vf 'select=eq(n\,0)' -frames:v 1 -y "$dir/$name-first.png" &&
        ffmpeg -v error -i "$movie" -vf 'select=eq(n\,59)' -frames:v 1 -y "$dir/$name-last.png" ||
        fail "cannot decode $name.mp4"
    first=$(rmse "$dir/$name-first.png" "$dir/$name.png")
    last=$(rmse "$dir/$name-last.png" "$dir/$name.png")
    echo "$name: first frame $first/1000 from the PNG, last frame $last/1000"
    ((first <= 40)) || fail "the first frame of $name.mp4 is not its PNG ($first/1000)"
    if [[ $name == title-1 ]]; then
        ((last <= 40)) || fail "the title card changed in its movie ($last/1000)"
    else
        ((last >= 3 * first + 20)) || fail "the objects of $name.mp4 did not turn ($last/1000)"
    fi
done
# A movie is written as every file the program makes: a link at its name is kept, and the movie
# lands where the link points.
linked=$dir/linked
mkdir -p "$linked/elsewhere" || fail "cannot make $linked"
ln -s elsewhere/kept.mp4 "$linked/real-1.mp4"
"$bin" --render "$linked" --turn 1 --size 160x120 --trials "$trials" 2>"$dir/err2" ||
    fail "the render beside a link failed: $(cat "$dir/err2")"
[[ -L $linked/real-1.mp4 && $(readlink "$linked/real-1.mp4") == elsewhere/kept.mp4 ]] ||
    fail "the link at real-1.mp4 was replaced"
codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of default=nw=1:nk=1 \
    "$linked/elsewhere/kept.mp4")
[[ $codec == h264 ]] || fail "the movie did not land where the link points (codec '$codec')"
leftovers=$(find "$linked" -name '*.mp4.*')
[[ -z $leftovers ]] || fail "temporary files left beside the link: $leftovers"

echo "movies checked"
