#!/usr/bin/env bash
# The Open dialog as a user meets it, with file locks on: a double click on
# the frame's empty area opens it; typing a JPEG's path and Enter shows the
# picture in a document window; the file beside it, "x.jpg.lock", holds the
# user's name in UTF-16 (12 bytes for "tester") and lock.xml lists it; a
# polite close removes both and ends the program with 0.
# Usage: open_dialog.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
dialog="Open"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
settings="$XDG_CONFIG_HOME/kovrin++"
mkdir -p "$settings" "$root/docs"
cat > "$settings/config.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Config>
<MainWindow>
<FileLock type="bool" value="true"/>
<FileLockUser type="str" value="tester"/>
</MainWindow>
</Config>
XML
# An orange picture: no part of the frame has that colour.
"$xwin" jpeg "$root/docs/x.jpg" 300 200 E08020 || fail "cannot write the test picture"

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
before=$("$xwin" colour "$title" E08020)
# The frame's empty area, well below the menu bar and the tool strips.
"$xwin" dblclick "$title" 640 500 || fail "cannot double-click the frame"
"$xwin" wait "$dialog" 15 || fail "a double click on the empty frame opened no dialog"
sleep 1
"$xwin" type "$dialog" "$root/docs/x.jpg" || fail "cannot type the path"
"$xwin" key "$dialog" Return || fail "cannot press Enter"
sleep 3
after=$("$xwin" colour "$title" E08020)
echo "picture pixels: $before before, $after after" >&2
[ "$after" -gt $((before + 30000)) ] || fail "the picture does not show ($after pixels of its colour)"

lock="$root/docs/x.jpg.lock"
[ -f "$lock" ] || fail "no lock file beside the picture"
[ "$(stat -c %s "$lock")" = 12 ] || fail "the lock file holds $(stat -c %s "$lock") bytes, not 12"
[ "$(od -An -c "$lock" | tr -d ' \n')" = 't\0e\0s\0t\0e\0r\0' ] || fail "the lock file does not name tester"
grep -q "x.jpg.lock" "$settings/lock.xml" || fail "lock.xml does not list the lock"

"$xwin" close "$title" || fail "the main window went before it was closed"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
[ ! -e "$lock" ] || fail "the lock file is still there after the close"
[ ! -e "$settings/lock.xml" ] || fail "lock.xml is still there after the close"
echo "smoke: passed"
