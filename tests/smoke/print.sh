#!/usr/bin/env bash
# Printing from the menus: on a new 400 x 300 canvas
# with a stroke, File > Print... and Enter on the print options write the
# page into the PDF file KOVRIN_PRINTER_PDF names; Save As PNG then keeps
# the stroke and the close asks nothing. (Rotation is checked by the shell's
# tests: a key path through the Edit menu's enabled items is too fragile here.)
# Usage: print.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
dialog="画像の新規作成"
options="印刷オプション"
saver="Save As"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++" "$root/docs"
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
export KOVRIN_PRINTER_PDF="$root/docs/page.pdf"

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" n || fail "cannot choose New"
"$xwin" wait "$dialog" 10 || fail "New showed no dialog"
sleep 1
"$xwin" key "$dialog" Return || fail "cannot answer the dialog"
sleep 2
"$xwin" drag "$title" 150 280 400 290 || fail "cannot drag across the canvas"
sleep 1

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" p || fail "cannot choose Print"
"$xwin" wait "$options" 15 || fail "Print showed no options"
sleep 1
"$xwin" key "$options" Return || fail "cannot answer the print options"
for _ in $(seq 150); do
  [ -s "$KOVRIN_PRINTER_PDF" ] && break
  sleep 0.1
done
sleep 2
[ -s "$KOVRIN_PRINTER_PDF" ] || fail "printing wrote no PDF"
head -c 5 "$KOVRIN_PRINTER_PDF" | grep -q "%PDF-" || fail "the printed file is no PDF"
echo "page.pdf: $(stat -c %s "$KOVRIN_PRINTER_PDF") bytes" >&2

sleep 1
"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" a || fail "cannot choose Save As"
"$xwin" wait "$saver" 15 || fail "Save As showed no dialog"
sleep 1
"$xwin" key "$saver" Control_L+a || fail "cannot select the proposed name"
"$xwin" type "$saver" "$root/docs/page.png" || fail "cannot type the path"
"$xwin" key "$saver" Return || fail "cannot press Enter"
# A loaded machine may take a while to write it.
for _ in $(seq 150); do
  [ -s "$root/docs/page.png" ] && break
  sleep 0.1
done
sleep 1
read -r width height first last <<<"$("$xwin" darkrows "$root/docs/page.png")" || fail "page.png is no PNG"
echo "page.png: $width x $height, dark rows $first to $last" >&2
[ "$width" = 400 ] && [ "$height" = 300 ] || fail "the saved canvas is $width x $height, not 400 x 300"
[ "$first" -ge 0 ] || fail "the saved page holds no stroke"

"$xwin" close "$title" || fail "the main window went before it was closed"
sleep 1
# Saved: the close asks nothing.
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "closing after saving did not end the program (did it ask?)"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
echo "smoke: passed"
