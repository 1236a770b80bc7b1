#!/usr/bin/env bash
# Turning a stroke from the menus by keys: on a new white canvas a stroke,
# Save As a.png; Ctrl+T (Select > Transform) shows the strip, its turn-right
# button six times turns the stroke upright, Ctrl+T again and Enter apply
# it, Save As b.png: the stroke stands upright; Edit > Undo, Save As c.png:
# byte for byte a.png. A transform turned and then declined (Ctrl+T, No)
# and a mesh transform begun and declined (Ctrl+Shift+T twice, No) leave the
# picture as it was.
# Usage: transform.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"
# The strip's turn-right button shows this 16 x 16 picture in #303030.
turn_right="                /            #   /     #####  ##  /   #     ###### / #          ##  /"
turn_right+=" #          #   /#               /#               /#               /#               /"
turn_right+=" #              / #              /   #            /    #####       /                "

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
white_canvas_config

# The span of dark rows of a saved picture.
dark_span() {
  local width height first last
  read -r width height first last <<<"$("$xwin" darkrows "$1")" || fail "$1 is no PNG"
  [ "$first" -ge 0 ] || fail "$1 holds no stroke"
  echo $((last - first + 1))
}

timeout 150 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
new_canvas

start=$("$xwin" dark "$title")
"$xwin" drag "$title" 150 280 400 285 || fail "cannot draw the stroke"
sleep 1
[ "$("$xwin" dark "$title")" -gt $((start + 1000)) ] || fail "the drag drew nothing"
mkdir -p "$root/docs"
save_as "$root/docs/a.png"
flat=$(dark_span "$root/docs/a.png")
[ "$flat" -lt 40 ] || fail "a.png's stroke spans $flat rows: it is not the flat stroke drawn"

# Ctrl+T: the strip shows its buttons.
"$xwin" key "$title" Control_L+t || fail "cannot press Ctrl+T"
sleep 2
read -r bx by <<<"$("$xwin" find "$title" 303030 "$turn_right")" || fail "Ctrl+T showed no transform strip"
echo "turn-right button at $bx $by" >&2
for _ in 1 2 3 4 5 6; do
  "$xwin" click "$title" "$bx" "$by" || fail "cannot click the turn-right button"
  sleep 0.5
done
# The item again asks whether to apply: Enter answers Yes.
"$xwin" key "$title" Control_L+t || fail "cannot press Ctrl+T to apply"
"$xwin" wait "$question" 10 || fail "applying asked nothing"
sleep 1
"$xwin" key "$question" Return || fail "cannot answer the question"
sleep 2
[ "$("$xwin" count "$question")" = 0 ] || fail "Enter left the question open"
"$xwin" find "$title" 303030 "$turn_right" >/dev/null && fail "the strip still shows after applying"
save_as "$root/docs/b.png"
upright=$(dark_span "$root/docs/b.png")
echo "dark rows: $flat before the transform, $upright after" >&2
[ "$upright" -gt 150 ] || fail "b.png's stroke spans $upright rows: it was not turned upright"

menu e Return
save_as "$root/docs/c.png"
cmp -s "$root/docs/a.png" "$root/docs/c.png" || fail "after Undo c.png differs from a.png"

# Turned, then declined: the stroke stays where it was.
"$xwin" key "$title" Control_L+t || fail "cannot press Ctrl+T"
sleep 2
read -r bx by <<<"$("$xwin" find "$title" 303030 "$turn_right")" || fail "Ctrl+T showed no transform strip"
"$xwin" click "$title" "$bx" "$by" || fail "cannot click the turn-right button"
sleep 0.5
"$xwin" key "$title" Control_L+t || fail "cannot press Ctrl+T to end"
"$xwin" wait "$question" 10 || fail "ending asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer No"
sleep 2
# A mesh transform begun and declined: its strip shows, then goes.
"$xwin" grab "$title" "$root/before_mesh.png" || fail "cannot grab the window"
"$xwin" key "$title" Control_L+Shift_L+t || fail "cannot press Ctrl+Shift+T"
sleep 2
"$xwin" grab "$title" "$root/mesh.png" || fail "cannot grab the window"
cmp -s "$root/before_mesh.png" "$root/mesh.png" && fail "Ctrl+Shift+T showed no mesh strip"
"$xwin" key "$title" Control_L+Shift_L+t || fail "cannot press Ctrl+Shift+T to end"
"$xwin" wait "$question" 10 || fail "ending the mesh asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer No"
sleep 2
"$xwin" grab "$title" "$root/after_mesh.png" || fail "cannot grab the window"
cmp -s "$root/before_mesh.png" "$root/after_mesh.png" || fail "the mesh strip did not go, or the canvas changed"
save_as "$root/docs/d.png"
cmp -s "$root/docs/a.png" "$root/docs/d.png" || fail "a declined transform changed the picture (d.png differs from a.png)"

close_answering_no
echo "smoke: passed"
