#!/usr/bin/env bash
# A document as a user opens it: `kovrin page.png` shows the page in a
# document window inside the main window; opened and closed politely without
# a change, it asks nothing and the program ends with 0. A mouse drag across
# the page draws a dark line; closing then asks, and No ends the program with 0.
# Usage: document_window.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
"$xwin" white "$root/page.png" 400 300 || fail "cannot write the test page"

# Opened and closed untouched: the page shows, and no question comes.
start_program "$root/page.png"
whites=$("$xwin" whites "$title")
# The 400 x 300 page at 100 %, less its grid lines.
[ "$whites" -gt 100000 ] || fail "the page does not show ($whites white pixels)"
"$xwin" close "$title" || fail "the main window went before it was closed"
finish_program "after closing an untouched document"

# A drag with the left button draws with the pen: the window gains dark
# pixels along the stroke, and the closing asks before the drawing is lost.
start_program "$root/page.png"
before=$("$xwin" dark "$title")
"$xwin" drag "$title" 150 300 400 320 || fail "cannot drag across the page"
sleep 1
after=$("$xwin" dark "$title")
echo "dark pixels: $before before the drag, $after after" >&2
# A 250 pixel stroke of the default pen, several pixels wide: more than the
# status texts that change as the mouse moves could add.
[ "$after" -gt $((before + 1000)) ] || fail "the drag drew nothing ($before dark pixels before, $after after)"
"$xwin" close "$title" || fail "the main window went before it was closed"
"$xwin" wait "$question" 10 || fail "closing a drawn-on document asked nothing"
sleep 1
"$xwin" key "$question" n || fail "cannot answer the question"
finish_program "after answering No"

echo "smoke: passed"
