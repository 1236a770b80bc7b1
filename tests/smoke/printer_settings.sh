#!/usr/bin/env bash
# Printing from the menus where no printer is installed: on a new 400 x 300
# canvas with a stroke, File > Printer Settings... and Enter keep the print
# dialog's own choice, a PDF file in the home folder; File > Print... and
# Enter on the print options then write the page into that file.
# Usage: printer_settings.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"
options="Print Option"
printer="Print"

# With a printer installed the dialog would choose it, and the page would print.
if command -v lpstat >/dev/null 2>&1 && [ -n "$(lpstat -e 2>/dev/null)" ]; then
  echo "smoke: skipped, a printer is installed" >&2
  exit 0
fi
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
mkdir -p "$XDG_CONFIG_HOME/kovrin++" "$root/docs"
white_canvas_config
unset KOVRIN_PRINTER_PDF
export HOME="$root/home"
mkdir -p "$HOME"
pdf="$HOME/print.pdf"

timeout 90 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
sleep 2
new_canvas
"$xwin" drag "$title" 150 280 400 290 || fail "cannot drag across the canvas"
sleep 1

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" r || fail "cannot choose Printer Settings"
"$xwin" wait "$printer" 15 || fail "Printer Settings showed no print dialog"
sleep 1
"$xwin" key "$printer" Return || fail "cannot answer the print dialog"
sleep 1
[ ! -e "$pdf" ] || fail "Printer Settings printed"

"$xwin" key "$title" Alt_L+f || fail "cannot open the File menu"
sleep 1
"$xwin" key "$title" p || fail "cannot choose Print"
"$xwin" wait "$options" 15 || fail "Print showed no options"
sleep 1
"$xwin" key "$options" Return || fail "cannot answer the print options"
wait_file "$pdf" || fail "printing wrote no PDF"
head -c 5 "$pdf" | grep -q "%PDF-" || fail "the printed file is no PDF"
echo "print.pdf: $(stat -c %s "$pdf") bytes" >&2

"$xwin" close "$title" || fail "the main window went before it was closed"
sleep 1
# The drawing was never saved: No lets it go.
"$xwin" wait "$question" 10 || fail "closing the drawn-on canvas asked nothing"
"$xwin" key "$question" n || fail "cannot answer the question"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
echo "smoke: passed"
