#!/usr/bin/env bash
# halvren --render DIR --format svg|pdf on a short trial list: every screen as a vector figure.
# An SVG of a recovery example is XML with line elements and its titles as text; its lines,
# drawn alone, light no pixel where the PNG of the same screen is dark (the hidden edges that
# the screen leaves out are not in the figure either) and cover the edges that the PNG shows. A
# PDF opens with pdfinfo.
#
#   check_vector_figures.sh HALVREN TRIAL_FILE
set -uo pipefail
bin=$1
trials=$2
for tool in python3 rsvg-convert convert pdfinfo; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/bootstrap installs it)"; exit 77; }
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/halvren-figures.XXXXXX") || exit 1
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
size=(--size 800x600 --trials "$trials")
mkdir "$dir/png" "$dir/svg" "$dir/pdf"
for format in png svg pdf; do
    "$bin" --render "$dir/$format" --format "$format" "${size[@]}" 2>"$dir/$format.err" ||
        fail "--format $format failed: $(cat "$dir/$format.err")"
    [[ ! -s $dir/$format.err ]] || fail "--format $format said: $(cat "$dir/$format.err")"
done
for png in "$dir"/png/*.png; do
    name=$(basename "$png" .png)
    [[ -s $dir/svg/$name.svg ]] || fail "no $name.svg"
    [[ -s $dir/pdf/$name.pdf ]] || fail "no $name.pdf"
    pdfinfo "$dir/pdf/$name.pdf" >"$dir/pdfinfo" 2>&1 || fail "pdfinfo cannot read $name.pdf: $(cat "$dir/pdfinfo")"
    grep -q '^Pages: *1$' "$dir/pdfinfo" || fail "$name.pdf has not one page: $(cat "$dir/pdfinfo")"
done
[[ -z $(find "$dir" -name '*.XXXXXX' -o -name '*.svg.*' -o -name '*.pdf.*') ]] || fail "temporary files left"

# The XML, its titles and line elements; a copy of it with nothing but its lines.
python3 - "$dir/svg/trial-01.svg" "$dir/lines.svg" <<'PY' || exit 1
import sys
import xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
try:
    tree = ET.parse(sys.argv[1])
except ET.ParseError as e:
    sys.exit(f"FAIL: trial-01.svg is not XML: {e}")
root = tree.getroot()
texts = sorted((t.text or '') for t in root.iter(ns + 'text'))
if texts != ['2D Image', 'Original Object 1-1', 'Recovered Object']:
    sys.exit(f"FAIL: the titles as text are {texts}")
lines = [e for e in root.iter() if e.tag in (ns + 'line', ns + 'polyline')]
if len(lines) < 20:
    sys.exit(f"FAIL: only {len(lines)} line elements")
for parent in list(root.iter()):
    for child in list(parent):
        if child.tag not in (ns + 'g', ns + 'line', ns + 'polyline'):
            parent.remove(child)
tree.write(sys.argv[2])
print(f"trial-01.svg: {len(lines)} line elements, titles {texts}")
PY
rsvg-convert -w 800 -h 600 -b black "$dir/lines.svg" -o "$dir/lines.png" || fail "rsvg-convert cannot draw the lines"
png=$dir/png/trial-01.png
# Lines where the PNG is dark, two pixels around its lit ones aside (anti-aliasing).
extra=$(convert "$dir/lines.png" -alpha off -colorspace gray -threshold 50% \
    \( "$png" -colorspace gray -threshold 20% -morphology Dilate Disk:2 \) \
    -compose Minus_Src -composite -format '%[fx:round(w*h*mean)]' info:)
# Edges the PNG shows that no line of the figure comes near, below the top pane's title and
# above the lower panes' titles (which are text, not lines).
region=800x170+0+300
missing=$(convert "$png" -colorspace gray -threshold 50% \
    \( "$dir/lines.png" -alpha off -colorspace gray -threshold 50% -morphology Dilate Disk:2 \) \
    -compose Minus_Src -composite -crop $region +repage -format '%[fx:round(w*h*mean)]' info:)
shown=$(convert "$png" -colorspace gray -threshold 50% -crop $region +repage \
    -format '%[fx:round(w*h*mean)]' info:)
echo "lines where the picture is dark: $extra pixels; edges of the picture without a line: $missing of $shown"
((extra <= 20)) || fail "the figure has lines where the screen shows none (hidden edges): $extra pixels"
((shown > 1000)) || fail "the picture shows no edges in the lower panes ($shown)"
((missing * 20 <= shown)) || fail "the figure lacks edges that the screen shows: $missing of $shown pixels"
echo "figures checked"
