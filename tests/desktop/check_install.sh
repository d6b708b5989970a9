#!/usr/bin/env bash
# cmake --install into a fresh prefix, checked as a desktop would use it: exactly the program, its
# desktop entry, its MIME types, its icon (SVG and the PNG rendered from it), its man page and its
# AppStream listing (check_package.sh validates that); the
# desktop entries valid (desktop-file-validate), one for each file type, with %f; the MIME types
# compiled by update-mime-database into the globs of .hvn, .tvl and .hvx; the man page free of groff
# warnings and naming every option of --help.
#
#   check_install.sh CMAKE BUILD_DIR VERSION SOURCE_DIR
# Exit 77 (skipped) only when desktop-file-validate is missing, after every other check passed.
set -uo pipefail
cmake=$1 build=$2 version=$3 source=$4

fail()
{
    echo "FAIL: $*" >&2
    echo "installed files kept in $prefix" >&2
    trap - EXIT
    exit 1
}
prefix=$(mktemp -d "${TMPDIR:-/tmp}/halvren-install.XXXXXX") || { echo "FAIL: no temporary folder" >&2; exit 1; }
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

# --- exactly these files ---------------------------------------------------------------------------
share=$prefix/share
expected="bin/halvren
lib/halvren/halvren-media.so
share/applications/halvren-open.desktop
share/applications/halvren.desktop
share/icons/hicolor/256x256/apps/halvren.png
share/icons/hicolor/scalable/apps/halvren.svg
share/man/man1/halvren.1
share/metainfo/halvren.metainfo.xml
share/mime/packages/halvren.xml"
# (The library folder is lib/ under most prefixes, lib/<multiarch>/ under /usr.)
actual=$(cd "$prefix" && find . -type f | sed -e 's|^\./||' -e 's|^lib/[^/]*-linux-[^/]*/|lib/|' | sort)
[[ $actual == "$expected" ]] || fail "installed:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"

[[ -x $prefix/bin/halvren ]] || fail "bin/halvren is not executable"
out=$("$prefix/bin/halvren" --version) || fail "the installed program does not run"
[[ $out == "Halvren $version" ]] || fail "the installed program says '$out', not 'Halvren $version'"
# It finds its media module in the prefix: the shipped examples' mesh and cloud are read.
out=$("$prefix/bin/halvren" --check "$source/examples/vase.hvx" 2>&1) ||
    fail "the installed program cannot read the shipped examples: $out"

# --- the desktop entry -------------------------------------------------------------------------------
# The menu's entry opens a document; a hidden second one opens a trial file with --open, so that
# a file that cannot be read is reported in a message box rather than on no one's terminal (and
# an examples file, which --open shows as File > Open does).
desktop=$share/applications/halvren.desktop
opener=$share/applications/halvren-open.desktop
entry() { sed -n "s/^$2=//p" "$1"; }
mimetypes=""
for row in "$desktop|halvren %f|application/x-halvren-document|" \
    "$opener|halvren --open %f|application/x-halvren-trials;application/x-halvren-examples|true"; do
    IFS='|' read -r file exec type hidden <<<"$row"
    [[ $(entry "$file" Exec) == "$exec" ]] || fail "$file: Exec is '$(entry "$file" Exec)', not '$exec'"
    [[ $(entry "$file" MimeType) == "$type;" ]] ||
        fail "$file: MimeType is '$(entry "$file" MimeType)', not '$type;'"
    [[ $(entry "$file" NoDisplay) == "$hidden" ]] ||
        fail "$file: NoDisplay is '$(entry "$file" NoDisplay)', not '$hidden'"
    categories=";$(entry "$file" Categories)"
    [[ $categories == *";Science;"* && $categories == *";Education;"* ]] ||
        fail "$file: Categories '$(entry "$file" Categories)' lack Science or Education"
    icon=$(entry "$file" Icon)
    [[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$file: no icon for Icon=$icon"
    mimetypes+=" ${type//;/ }"
done

# --- the MIME types: each one of the entry's defined, and the globs compiled ---------------------
command -v update-mime-database >/dev/null || fail "update-mime-database is not installed"
# Run as the desktop would find the prefix, so that it does not remark that it cannot.
log=$(XDG_DATA_DIRS=$share XDG_DATA_HOME=$share update-mime-database "$share/mime" 2>&1) ||
    fail "update-mime-database failed: $log"
[[ -z $log ]] || fail "update-mime-database complained: $log"
for glob in "*.hvn:application/x-halvren-document" "*.tvl:application/x-halvren-trials" \
    "*.hvx:application/x-halvren-examples"; do
    grep -qxF "50:${glob#*:}:${glob%%:*}" "$share/mime/globs2" ||
        fail "no glob ${glob%%:*} for ${glob#*:} in the compiled database"
done
for type in $mimetypes; do
    [[ -f $share/mime/${type}.xml ]] || fail "MimeType $type of the desktop entry is not defined"
done
grep -q '<comment>Halvren Files</comment>' "$share/mime/application/x-halvren-document.xml" ||
    fail "the document type is not called 'Halvren Files'"

# --- the icon: an SVG, and a 256 x 256 PNG that is its rendering ---------------------------------------
svg=$share/icons/hicolor/scalable/apps/halvren.svg
png=$share/icons/hicolor/256x256/apps/halvren.png
if command -v xmllint >/dev/null; then
    xmllint --noout "$svg" || fail "the SVG icon is not well-formed"
fi
[[ $(od -An -tx1 -j12 -N12 "$png" | tr -d ' \n') == 494844520000010000000100 ]] ||
    fail "the PNG icon is not 256 x 256 (IHDR $(od -An -tx1 -j12 -N12 "$png"))"
if command -v rsvg-convert >/dev/null && command -v compare >/dev/null; then
    rsvg-convert -w 256 -h 256 "$svg" -o "$prefix/rendered.png" || fail "rsvg-convert failed"
    differ=$(compare -metric AE -fuzz 2% "$png" "$prefix/rendered.png" null: 2>&1)
    ((${differ%%.*} <= 256 * 256 / 100)) ||
        fail "the PNG icon is not the SVG's rendering ($differ pixels differ): run scripts/pictures"
    rm -f "$prefix/rendered.png"
fi

# --- the man page -------------------------------------------------------------------------------------
man=$share/man/man1/halvren.1
if command -v groff >/dev/null; then
    warnings=$(groff -man -ww -z "$man" 2>&1)
    [[ -z $warnings ]] || fail "groff warns about the man page: $warnings"
fi
options=$("$prefix/bin/halvren" --help | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u)
[[ -n $options ]] || fail "--help lists no options"
# The heading lines of the man page's entries (each follows a .TP), with \- as -.
headings=$(awk 'previous == ".TP" { print } { previous = $0 }' "$man" | sed 's/\\-/-/g')
for option in $options; do
    grep -qE -- "^\.B[IR]? $option( |$)" <<<"$headings" || fail "the man page has no entry for $option"
done

# --- desktop-file-validate, last: the one check that may be skipped --------------------------------
if ! command -v desktop-file-validate >/dev/null; then
    echo "SKIP: desktop-file-validate is not installed (Debian: desktop-file-utils); every other check passed"
    exit 77
fi
# Hints are advice; Science and Education are both main categories, which earns one.
report=$(desktop-file-validate --no-hints "$desktop" "$opener" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"
echo "PASS: cmake --install puts exactly the program, its desktop entry, MIME types, icon and man" \
    "page into the prefix; desktop-file-validate, update-mime-database and groff accept them"
