#!/usr/bin/env bash
# The Debian package and the AppStream listing, checked as Debian and a software centre would:
#
#   - data/halvren.metainfo.xml passes appstreamcli validate --no-net; its newest release is the
#     project's version, it launches the menu's desktop entry and has its categories, lists the
#     MIME types of data/halvren.xml, has a content rating, and its screenshot is one of the
#     README's pictures at its real size;
#   - CPack makes halvren_VERSION_ARCH.deb from this build folder's program (in a folder of its
#     own, so the build folder keeps no package), holding exactly the installed files under /usr
#     plus the copyright file and changelog, owned by root with Debian's modes, the man page
#     compressed, no maintainer scripts (dpkg triggers of desktop-file-utils and
#     shared-mime-info update the desktop and MIME databases);
#   - Depends names the package of every library the program links and nothing else;
#   - lintian finds no error and no warning.
#
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR VERSION
# Exit 77 (skipped) when a tool is missing, after every check that can run without it passed.
set -uo pipefail
cpack=$1 build=$2 source=$3 version=$4

fail()
{
    echo "FAIL: $*" >&2
    echo "the package and its files are kept in $work" >&2
    trap - EXIT
    exit 1
}
work=$(mktemp -d "${TMPDIR:-/tmp}/halvren-package.XXXXXX") || { echo "FAIL: no temporary folder" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT

missing=()
have() { command -v "$1" >/dev/null || { missing+=("$1 (Debian: $2)"); return 1; }; }

# --- the AppStream listing -------------------------------------------------------------------------
metainfo=$source/data/halvren.metainfo.xml
if have xmllint libxml2-utils; then
    xml() { xmllint --xpath "$1" "$metainfo" 2>/dev/null; }
    newest=$(xml 'string(/component/releases/release[1]/@version)')
    [[ $newest == "$version" ]] ||
        fail "the newest release in the metainfo is '$newest', the project's version $version"
    launchable=$(xml 'string(/component/launchable[@type="desktop-id"])')
    [[ -f $source/data/$launchable ]] && ! grep -qx 'NoDisplay=true' "$source/data/$launchable" ||
        fail "the metainfo launches '$launchable', not a desktop entry of the menu in data/"
    [[ $(xml 'count(/component/content_rating[starts-with(@type, "oars-")])') == 1 ]] ||
        fail "the metainfo has no OARS content rating"
    categories=$(xml '/component/categories/category/text()' | sort)
    entry_categories=$(sed -n 's/^Categories=//p' "$source/data/$launchable" | tr ';' '\n' | sed '/^$/d' | sort)
    [[ -n $categories && $categories == "$entry_categories" ]] ||
        fail "the metainfo's categories"$'\n'"$categories"$'\n'"are not the desktop entry's:"$'\n'"$entry_categories"
    types=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$source/data/halvren.xml" |
        sed 's/.*="\(.*\)"/\1/' | sort)
    provided=$(xml '/component/provides/mediatype/text()' | sort)
    [[ -n $types && $provided == "$types" ]] ||
        fail "the metainfo provides the media types"$'\n'"$provided"$'\n'"not those of data/halvren.xml:"$'\n'"$types"
    # The default screenshot: one of the README's pictures, at the size the file has.
    image=$(xml 'string(/component/screenshots/screenshot[@type="default"]/image[@type="source"])')
    picture=docs/pictures/${image##*/}
    grep -qF "($picture)" "$source/README.md" ||
        fail "the screenshot '$image' is not one of the README's pictures"
    size=$(xml 'string(/component/screenshots/screenshot[@type="default"]/image/@width)')x$(
        xml 'string(/component/screenshots/screenshot[@type="default"]/image/@height)')
    ihdr=$(od -An -tu1 -j16 -N8 "$source/$picture" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
    [[ $size == "$ihdr" ]] || fail "the screenshot is said to be $size, $picture is $ihdr"
fi
if have appstreamcli appstream; then
    # Every issue fails but one: the ID is the program's name, not a reversed domain name, as
    # the project has no domain of its own (the metainfo's comment says more).
    report=$(appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $report"
    echo "$report"
fi

# --- the package ------------------------------------------------------------------------------------
for tool in dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev file:file readelf:binutils; do
    have "${tool%%:*}" "${tool#*:}" || true
done
if ((${#missing[@]} > 0)); then
    echo "SKIP: missing ${missing[*]}; every check that can run without them passed"
    exit 77
fi
(cd "$work" && "$cpack" --config "$build/CPackConfig.cmake" -B "$work/cpack") >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(cat "$work/cpack.log")"
deb=$work/cpack/halvren_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || fail "no $(basename "$deb"): $(ls "$work/cpack")"

# Exactly these files, root's, with the modes Debian gives them; every folder 0755.
expected="-rwxr-xr-x root/root ./usr/bin/halvren
-rw-r--r-- root/root ./usr/lib/halvren/halvren-media.so
-rw-r--r-- root/root ./usr/share/applications/halvren-open.desktop
-rw-r--r-- root/root ./usr/share/applications/halvren.desktop
-rw-r--r-- root/root ./usr/share/doc/halvren/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/halvren/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/halvren.png
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/halvren.svg
-rw-r--r-- root/root ./usr/share/man/man1/halvren.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/halvren.metainfo.xml
-rw-r--r-- root/root ./usr/share/mime/packages/halvren.xml"
listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c failed"
# (The module's folder is /usr/lib/halvren, or /usr/lib/<multiarch>/halvren when the build was
# configured for the prefix /usr.)
actual=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" |
    sed 's|\./usr/lib/[^/]*-linux-[^/]*/|./usr/lib/|' | sort -k3)
[[ $actual == "$expected" ]] || fail "the package holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"
folders=$(awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root" || $6 !~ /^\.\/usr\//)' <<<"$listing")
[[ -z $folders ]] || fail "folders that are not root's 0755 under /usr: $folders"
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -vxE '\./|\./(control|md5sums)')
[[ -z $scripts ]] || fail "the package has maintainer scripts or other control files: $scripts"

dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
usr=$work/root/usr
out=$("$usr/bin/halvren" --version) || fail "the packaged program does not run"
[[ $out == "Halvren $version" ]] || fail "the packaged program says '$out', not 'Halvren $version'"
[[ $(file -b "$usr/bin/halvren") == *", stripped"* ]] || fail "the packaged program is not stripped"
zcat "$usr/share/man/man1/halvren.1.gz" | cmp -s - "$source/data/halvren.1" ||
    fail "the packaged man page is not data/halvren.1"
cmp -s "$usr/share/doc/halvren/copyright" "$source/packaging/copyright" ||
    fail "the packaged copyright file is not packaging/copyright"
head=$(zcat "$usr/share/doc/halvren/changelog.gz" | head -1)
[[ $head == "halvren ($version) unstable; urgency=medium" ]] ||
    fail "the changelog starts with '$head', not with version $version"

# The packaged program finds its media module where the package puts it: a mesh is read.
out=$("$usr/bin/halvren" --check "$source/examples/vase.hvx" 2>&1) ||
    fail "the packaged program cannot read the shipped examples: $out"

# Depends: for each library the program or its module needs, the package that holds it, found by
# dpkg -S apart from dpkg-shlibdeps; each entry's first choice one of them, and none left out.
paths=()
for elf in "$usr/bin/halvren" "$usr"/lib/*/halvren/halvren-media.so; do
    libraries=$(ldd "$elf") || fail "ldd failed on $elf"
    for soname in $(readelf -d "$elf" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(awk -v lib="$soname" '$1 == lib && $2 == "=>" { print $3 }' <<<"$libraries")
        [[ -n $path ]] || fail "ldd does not find $soname for $elf"
        paths+=("${path#/usr}")
    done
done
((${#paths[@]} > 0)) || fail "readelf finds no library that the packaged program needs"
mapfile -t paths < <(printf '%s\n' "${paths[@]}" | sort -u)
# One dpkg -S for all: each library is in /lib or /usr/lib, which are one folder on Debian 12.
held=$(dpkg -S "${paths[@]/#/*}" 2>/dev/null)
owners=()
for path in "${paths[@]}"; do
    owner=$(awk -F': ' -v a="$path" -v b="/usr$path" '$2 == a || $2 == b { sub(/:.*/, "", $1); print $1; exit }' <<<"$held")
    [[ -n $owner ]] || fail "no installed package holds $path"
    owners+=("$owner")
done
owners=$(printf '%s\n' "${owners[@]}" | sort -u)
depends=$(dpkg-deb -f "$deb" Depends)
first=$(sed 's/, /\n/g' <<<"$depends" | awk '{ print $1 }' | sort -u)
[[ $first == "$owners" ]] ||
    fail "Depends: $depends"$'\n'"names first:"$'\n'"$first"$'\n'"the program's libraries are in:"$'\n'"$owners"
for package in 'libwxgtk3\.2-[0-9]' 'libwxgtk-gl3\.2-[0-9]' 'lib(opengl0|gl1)' 'libglu1(-mesa)?' 'libegl1'; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends names no $package: $depends"
done
for field in Maintainer Description Section; do
    [[ -n $(dpkg-deb -f "$deb" "$field") ]] || fail "the package has no $field"
done

# --- lintian -----------------------------------------------------------------------------------------
if have lintian lintian; then
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
    status=$?
    report=$(grep -vx 'running with root privileges is not recommended!' "$work/lintian.log")
    ((status == 0)) && [[ -z $report ]] || fail "lintian (exit $status):"$'\n'"$report"
fi
if ((${#missing[@]} > 0)); then
    echo "SKIP: missing ${missing[*]}; every other check passed"
    exit 77
fi
echo "PASS: $(basename "$deb"): the files under /usr, Depends from the program's libraries;" \
    "lintian and appstreamcli accept the package and its listing"
