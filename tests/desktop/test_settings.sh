#!/usr/bin/env bash
# The settings file as a user keeps it, through the real program: started with a document, the
# program puts it on the recent-file list of $XDG_CONFIG_HOME/Halvren/Halvren.conf. A file with
# one byte that is not UTF-8 stays byte for byte as it was, with one warning; a file that is a
# symbolic link into a folder of dotfiles stays a link, and its target keeps the user's lines
# and gains the entry; two instances running at once keep each other's recent files.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$(halvren_binary "${1:-}") || exit 1
desktop_start
conf_dir=$XDG_CONFIG_HOME/Halvren
conf=$conf_dir/Halvren.conf
mkdir -p "$conf_dir" "$DESKTOP_TMP/docs" "$DESKTOP_TMP/dotfiles"
for doc in a b c; do
    : >"$DESKTOP_TMP/docs/$doc.hvn"
done

# start_with NAME DOC: the program with the document DOC; sets PID and WID.
start_with()
{
    PID=$(desktop_launch "$1" "$bin" "$DESKTOP_TMP/docs/$2") || fail "could not start $bin"
    WID=$(wait_for_window "^$2 - Halvren\$" 30) ||
        fail "no window titled '$2 - Halvren': $(cat "$DESKTOP_TMP/$1.err")"
    wait_until 20 is_fullscreen "$WID" || fail "the window of $2 did not turn full screen"
}

# quit PID WID: Esc in that window; the program must end with 0.
quit()
{
    HALVREN_PID=$1 HALVREN_WID=$2
    halvren_quit_with_esc
}

# --- one byte that is not UTF-8 -----------------------------------------------------------------
printf '# my notes\n[Other]\nname=caf\xe9\n' >"$conf"
cp "$conf" "$DESKTOP_TMP/conf.before"
start_with broken a.hvn
quit "$PID" "$WID"
cmp -s "$conf" "$DESKTOP_TMP/conf.before" || fail "the settings file was changed: $(cat -A "$conf")"
[[ $(ls -A "$conf_dir") == Halvren.conf ]] || fail "files beside the settings: $(ls -A "$conf_dir")"
warnings=$(grep -c "Halvren.conf" "$DESKTOP_TMP/broken.err")
[[ $warnings == 1 ]] || fail "$warnings warnings about the settings: $(cat "$DESKTOP_TMP/broken.err")"
grep -q "cannot be read (it is not UTF-8 text); the file is left as it is" \
    "$DESKTOP_TMP/broken.err" || fail "the warning does not say why: $(cat "$DESKTOP_TMP/broken.err")"

# --- a symbolic link to a file of dotfiles -----------------------------------------------------
printf '# shared between machines\n[Other]\nk=v\n' >"$DESKTOP_TMP/dotfiles/halvren.conf"
rm -f "$conf"
ln -s ../../dotfiles/halvren.conf "$conf"
start_with linked a.hvn
quit "$PID" "$WID"
[[ -L $conf ]] || fail "the settings file is no longer a link"
target=$DESKTOP_TMP/dotfiles/halvren.conf
grep -q '^# shared between machines$' "$target" && grep -q '^k=v$' "$target" ||
    fail "the user's lines are gone: $(cat "$target")"
grep -qx "File1=$DESKTOP_TMP/docs/a.hvn" "$target" || fail "no recent file in: $(cat "$target")"
[[ $(ls -A "$conf_dir") == Halvren.conf && $(ls -A "$DESKTOP_TMP/dotfiles") == halvren.conf ]] ||
    fail "files left beside the settings: $(ls -A "$conf_dir" "$DESKTOP_TMP/dotfiles")"

# --- two instances at once ---------------------------------------------------------------------
rm -f "$conf"
start_with first b.hvn
first_pid=$PID first_wid=$WID
start_with second c.hvn
quit "$PID" "$WID"
# The first ends after the second stored its document, with its own list older than the file.
quit "$first_pid" "$first_wid"
grep -qx "File1=$DESKTOP_TMP/docs/c.hvn" "$conf" && grep -qx "File2=$DESKTOP_TMP/docs/b.hvn" "$conf" ||
    fail "the recent files of both are not kept: $(cat "$conf")"
echo "PASS: a settings file that is not UTF-8 was left as it was with one warning; a linked one" \
    "stayed a link and kept the user's lines; two instances kept each other's recent files"
