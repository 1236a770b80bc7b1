#!/usr/bin/env bash
# A preference kept: on a new canvas with a stroke, File > Settings... with
# "Save Thumbnail Auto" ticked and OK, then Save As out.kvp, writes the
# thumbnail _thumb_/out.png beside it; after a polite close config.xml
# holds "ThumbSave" true.
# Usage: preferences.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
prefs="Environment Settings"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++" "$root/docs"
white_canvas_config

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
new_canvas
"$xwin" drag "$title" 150 280 400 290 || fail "cannot drag across the canvas"
sleep 1

# Settings... shares its mnemonic with Shortcut Settings...: E marks it, Enter runs it.
"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" e || fail "cannot mark Settings"
sleep 0.5
"$xwin" key "$title" Return || fail "cannot choose Settings"
"$xwin" wait "$prefs" 15 || fail "Settings showed no dialog"
sleep 1
# "Save Thumbnail Auto", the first box of the first page.
"$xwin" click "$prefs" 16 37 || fail "cannot tick Save Thumbnail Auto"
sleep 0.5
# OK sits at the lower right, left of Cancel.
read -r pw ph <<<"$("$xwin" size "$prefs")"
"$xwin" click "$prefs" $((pw - 148)) $((ph - 45)) || fail "cannot press OK"
sleep 1

save_as "$root/docs/out.kvp"
wait_file "$root/docs/_thumb_/out.png" || fail "no thumbnail: $(ls -R "$root/docs")"

"$xwin" close "$title" || fail "the main window went before it was closed"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
grep -q '<ThumbSave type="bool" value="true"/>' "$XDG_CONFIG_HOME/kovrin++/config.xml" ||
  fail "config.xml does not keep ThumbSave: $(grep ThumbSave "$XDG_CONFIG_HOME/kovrin++/config.xml")"
echo "smoke: passed"
