#!/usr/bin/env bash
# The program as a user starts it, on an X server of its own with no window
# manager: one main window shows; a second start with a file exits 0 within
# five seconds and shows no second main window; a polite close (what a window
# manager's close box sends) ends the first with 0. The desktop asks for
# double-size fonts (Xft.dpi 192), and the main window still has its size in
# pixels. Usage: single_instance.sh KOVRIN KV_XWIN
set -uo pipefail
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"

root=$(mktemp -d "${TMPDIR:-/tmp}/kovrin-smoke-XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() {
  echo "smoke: $*" >&2
  exit 1
}

mkdir -p "$root/config" "$root/run" "$root/tmp"
chmod 700 "$root/run"
export XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/run" TMPDIR="$root/tmp"
export QT_QPA_PLATFORM=xcb
# No desktop bus: the program must not reach the session of whoever runs the
# tests. (Without this, Qt tries to start a session bus, and libdbus leaks a
# buffer of that failed attempt, which the sanitizer build reports at exit.)
export DBUS_SESSION_BUS_ADDRESS=disabled:

# -displayfd lets the server take a free display itself: parallel runs never race.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$root/display" 2>"$root/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$root/display" ] && break
  sleep 0.05
done
[ -s "$root/display" ] || fail "Xvfb did not start: $(cat "$root/xvfb.log")"
export DISPLAY=":$(head -n1 "$root/display")"
"$xwin" dpi 192 || fail "cannot set the desktop's font resolution"

start=$(date +%s%N)
timeout 60 "$kovrin" &
app_pid=$!
"$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
echo "start-up: $(( ($(date +%s%N) - start) / 1000000 )) ms until the main window showed"

[ "$("$xwin" shown)" = 1 ] || fail "$("$xwin" shown) top-level windows show, not 1"
size=$("$xwin" size "$title")
# 1280 x 800 with the frame model's sizing frame (4) and caption (23) taken off.
[ "$size" = "1272 769" ] || fail "the main window is $size pixels, not 1272 769 (is the desktop's scale applied?)"

timeout 5 "$kovrin" /tmp/x.kvp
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
