#!/usr/bin/env bash
# Drawing, erasing and merging from the menus by keys: `kovrin two.kvp` (a
# white page under a transparent active layer); a stroke; Tool > Brush >
# Eraser and a drag across the stroke; Tool > Brush > Brush and a second
# stroke; View > Zoom In; Edit > Merge Layer and Enter; File > Save As
# m.png. In the saved picture the first stroke is cut in two where it was
# erased and the second is whole.
# Usage: menu_road.sh KOVRIN KV_XWIN KV_MAKE_PAGE
kovrin=$1
xwin=$2
make_page=$3
title="kovrin+ (64bit)"
question="kovrin+"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
"$make_page" "$root" || fail "cannot write the two-layer page"

timeout 120 "$kovrin" "$root/two.kvp" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2

start=$("$xwin" dark "$title")
"$xwin" drag "$title" 150 280 400 285 || fail "cannot draw the first stroke"
sleep 1
one=$("$xwin" dark "$title")
[ "$one" -gt $((start + 1000)) ] || fail "the first drag drew nothing ($start, then $one dark pixels)"

# Alt+T is Filter's key too: the Tool menu is one to the right of Color.
menu c Right Return Down Return
"$xwin" drag "$title" 275 240 275 320 || fail "cannot drag the eraser"
sleep 1
erased=$("$xwin" dark "$title")
[ "$erased" -lt "$one" ] || fail "the eraser took nothing away ($one, then $erased dark pixels)"

menu c Right Return Return
"$xwin" drag "$title" 150 350 400 355 || fail "cannot draw the second stroke"
sleep 1
two=$("$xwin" dark "$title")
[ "$two" -gt $((erased + 1000)) ] || fail "the brush drew nothing after the eraser ($erased, then $two)"

menu v Return
zoomed=$("$xwin" dark "$title")
echo "dark pixels: $start, $one (stroke), $erased (erased), $two (second stroke), $zoomed (zoomed in)" >&2
[ "$zoomed" -gt "$two" ] || fail "Zoom In showed the strokes no larger ($two, then $zoomed)"

# Merge Layer is the last item the Edit menu allows here: Up reaches it.
menu e Up Return
"$xwin" wait "Merge Layers" 10 || fail "Merge Layer showed no dialog"
sleep 1
"$xwin" key "Merge Layers" Return || fail "cannot answer the merge dialog"
sleep 1
[ "$("$xwin" count "Merge Layers")" = 0 ] || fail "Enter left the merge dialog open"
sleep 1

save_as "$root/m.png"
runs=$("$xwin" runs "$root/m.png") || fail "cannot read m.png"
echo "dark runs on the strokes' middle rows: $runs" >&2
[ "$runs" = "2 1 " ] || fail "m.png does not hold the cut first stroke and the whole second one (runs: $runs)"

close_answering_no
echo "smoke: passed"
