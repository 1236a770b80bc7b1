#!/usr/bin/env bash
# Printing from the menus: on a new 400 x 300 canvas
# with a stroke, File > Print... and Enter on the print options write the
# page into the PDF file KOVRIN_PRINTER_PDF names; closing the drawn-on page
# then asks, and No ends the program with 0.
# Usage: print.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
options="Print Option"
question="kovrin+"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++" "$root/docs"
white_canvas_config
export KOVRIN_PRINTER_PDF="$root/docs/page.pdf"

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
new_canvas
"$xwin" drag "$title" 150 280 400 290 || fail "cannot drag across the canvas"
sleep 1

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" p || fail "cannot choose Print"
"$xwin" wait "$options" 15 || fail "Print showed no options"
sleep 1
"$xwin" key "$options" Return || fail "cannot answer the print options"
# The job writes the file as it goes: wait until it stops growing.
last=-1
for _ in $(seq 120); do
  size=$(stat -c %s "$KOVRIN_PRINTER_PDF" 2>/dev/null || echo 0)
  [ "$size" -gt 0 ] && [ "$size" = "$last" ] && break
  last=$size
  sleep 1
done
[ -s "$KOVRIN_PRINTER_PDF" ] || fail "printing wrote no PDF"
head -c 5 "$KOVRIN_PRINTER_PDF" | grep -q "%PDF-" || fail "the printed file is no PDF"
size=$(stat -c %s "$KOVRIN_PRINTER_PDF")
echo "page.pdf: $size bytes" >&2
[ "$size" -gt 1000 ] || fail "the printed PDF holds no page ($size bytes)"

# The drawn-on page asks before it closes; No ends the program.
"$xwin" close "$title" || fail "the main window went before it was closed"
"$xwin" wait "$question" 20 || fail "closing the drawn-on page asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer the question"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after answering No"

echo "smoke: passed"
