#!/usr/bin/env bash
# The program as a user starts it, on an X server of its own with no window
# manager: one main window shows; a second start with a file exits 0 within
# five seconds and shows no second main window; a polite close (what a window
# manager's close box sends) ends the first with 0. The desktop asks for
# double-size fonts (Xft.dpi 192), and the main window still has its size in
# pixels. Usage: single_instance.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
"$xwin" dpi 192 || fail "cannot set the desktop's font resolution"

start=$(date +%s%N)
timeout 60 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
echo "start-up: $(( ($(date +%s%N) - start) / 1000000 )) ms until the main window showed"

[ "$("$xwin" shown)" = 1 ] || fail "$("$xwin" shown) top-level windows show, not 1"
size=$("$xwin" size "$title")
# A first start fills the 1920 x 1080 screen's free area less a caption
# (1920 x 1057), and the frame model's sizing frame (4) and caption (23)
# come off that.
[ "$size" = "1912 1026" ] || fail "the main window is $size pixels, not 1912 1026 (is the desktop's scale applied?)"

# The running one opens the handed file in a document window of its own
# frame, which is no top-level window.
"$xwin" white "$root/x.png" 40 30 || fail "cannot write the test page"
timeout 5 "$kovrin" "$root/x.png"
rc=$?
[ "$rc" = 0 ] || fail "the second start exited with $rc"
[ "$("$xwin" count "$title")" = 1 ] || fail "a second main window appeared"
[ "$("$xwin" shown)" = 1 ] || fail "the second start showed a window"

"$xwin" close "$title" || fail "the main window went before it was closed"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
echo "smoke: passed"
