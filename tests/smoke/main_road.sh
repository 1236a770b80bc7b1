#!/usr/bin/env bash
# The main road from the menus: with "NewWindow" set to a white 400 x 300
# pixel canvas at 300 dpi, Alt+F, N and Enter make the canvas; two drags draw
# two strokes; Edit > Undo takes the second one back; Save As out.png holds
# only the first stroke; Save As out.kvi, then out.kvp; Quit ends with 0
# unasked; both files reopen with the stroke and out.kvp heads the recent
# files; an autosave folder left behind is offered at start and reopens.
# Usage: main_road.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++"
white_canvas_config

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
empty=$("$xwin" whites "$title")

new_canvas
canvas=$("$xwin" whites "$title")
echo "white pixels: $empty before New, $canvas after" >&2
# The white 400 x 300 canvas at 100 %, less its grid lines.
[ "$canvas" -gt $((empty + 100000)) ] || fail "New made no white canvas ($empty white pixels before, $canvas after)"

start=$("$xwin" dark "$title")
"$xwin" drag "$title" 150 280 400 290 || fail "cannot drag across the canvas"
sleep 1
one=$("$xwin" dark "$title")
"$xwin" drag "$title" 150 340 400 350 || fail "cannot drag across the canvas"
sleep 1
two=$("$xwin" dark "$title")
echo "dark pixels: $start, $one after the first stroke, $two after the second" >&2
[ "$one" -gt $((start + 1000)) ] || fail "the first drag drew nothing"
[ "$two" -gt $((one + 1000)) ] || fail "the second drag drew nothing"

"$xwin" key "$title" Alt_L+e || fail "cannot open the Edit menu"
sleep 1
"$xwin" key "$title" Return || fail "cannot choose Undo"
sleep 1
undone=$("$xwin" dark "$title")
echo "dark pixels after Undo: $undone" >&2
[ "$undone" -lt $((two - 1000)) ] || fail "Undo took nothing back ($two dark pixels before, $undone after)"
[ "$undone" -gt $((start + 1000)) ] || fail "Undo took the first stroke back too"

mkdir -p "$root/docs"
save_as "$root/docs/out.png"
read -r width height first last <<<"$("$xwin" darkrows "$root/docs/out.png")" || fail "out.png is no PNG"
echo "out.png: $width x $height, dark rows $first to $last" >&2
[ "$width" = 400 ] && [ "$height" = 300 ] || fail "out.png is $width x $height, not 400 x 300"
[ "$first" -ge 0 ] || fail "out.png holds no stroke"
# The strokes lie 60 rows apart: only the first one's band is dark.
[ $((last - first)) -lt 40 ] || fail "out.png is dark from row $first to $last: the undone stroke is there"
save_as "$root/docs/out.kvi"
wait_file "$root/docs/out.kvibin" || fail "Save As out.kvi wrote no out.kvibin"
save_as "$root/docs/out.kvp"

# Saved: Quit asks nothing.
"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" q || fail "cannot choose Quit"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "Quit after saving did not end the program (did it ask?)"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after Quit"

# Both saved documents reopen from the command line with the stroke; the
# one opened last heads the recent files.
for doc in out.kvi out.kvp; do
  timeout 60 "$kovrin" "$root/docs/$doc" &
  app_pid=$!
  "$xwin" wait "$title" 30 || fail "no window \"$title\" with $doc within 30 s"
  sleep 3
  shown=$("$xwin" dark "$title")
  echo "dark pixels with $doc: $shown" >&2
  [ "$shown" -gt $((start + 1000)) ] || fail "$doc shows no stroke ($shown dark pixels)"
  "$xwin" close "$title" || fail "the main window went before it was closed"
  wait "$app_pid"
  rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "the program ended with $rc after closing $doc"
done
grep -q "<MRUFiles0 [^>]*value=\"$root/docs/out.kvp\"" "$XDG_CONFIG_HOME/kovrin++/config.xml" ||
  fail "config.xml does not list out.kvp first: $(grep MRUFiles "$XDG_CONFIG_HOME/kovrin++/config.xml")"

# A run that ended without closing left an autosave folder: the next start
# offers it, reopens it under the document's path, and asks before closing it.
autosave="$XDG_CONFIG_HOME/kovrin++/autosave/12345"
mkdir -p "$autosave"
cp "$root/docs/out.kvp" "$autosave/auto_save.kvp"
cat > "$autosave/auto_save_path.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Kovrin path="$root/docs/lost.kvp"/>
XML
timeout 60 "$kovrin" &
app_pid=$!
"$xwin" wait "$question" 30 || fail "the autosave folder was not offered"
sleep 1
"$xwin" key "$question" y || fail "cannot answer the offer"
sleep 3
shown=$("$xwin" dark "$title")
echo "dark pixels with the recovered document: $shown" >&2
[ "$shown" -gt $((start + 1000)) ] || fail "the recovered document shows no stroke ($shown dark pixels)"
"$xwin" close "$title" || fail "the main window went before it was closed"
"$xwin" wait "$question" 10 || fail "closing the recovered document asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer the question"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after closing the recovered document"
echo "smoke: passed"
