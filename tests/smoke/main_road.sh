#!/usr/bin/env bash
# The main road from the menus: with "NewWindow" set to a white 400 x 300
# pixel canvas at 300 dpi, Alt+F, N and Enter make the canvas; two drags draw
# two strokes; Edit > Undo takes the second one back; File > Quit asks before
# the drawing is lost, and No ends the program with 0.
# Usage: main_road.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"
dialog="画像の新規作成"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++"
cat > "$XDG_CONFIG_HOME/kovrin++/config.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Config>
<NewWindow>
<UnitX type="num" value="0"/>
<UnitY type="num" value="0"/>
<Width type="num" value="400"/>
<Height type="num" value="300"/>
<Dpi type="num" value="300"/>
<Layer type="num" value="2"/>
<Alpha type="num" value="1"/>
<ColorR type="num" value="255"/>
<ColorG type="num" value="255"/>
<ColorB type="num" value="255"/>
</NewWindow>
</Config>
EOF

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
empty=$("$xwin" whites "$title")

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" n || fail "cannot choose New"
"$xwin" wait "$dialog" 10 || fail "New showed no dialog"
sleep 1
"$xwin" key "$dialog" Return || fail "cannot answer the dialog"
sleep 2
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

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" q || fail "cannot choose Quit"
"$xwin" wait "$question" 10 || fail "quitting with a drawn-on canvas asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer the question"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after answering No"
echo "smoke: passed"
