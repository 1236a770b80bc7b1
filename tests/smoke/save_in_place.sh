#!/usr/bin/env bash
# Saving in place as a user does: `kovrin page.png` (then page.kvp, then
# page.kvi), a drag across the page, a polite close answered Yes by key:
# the document is written over its file and the program ends with 0; started
# again on the file, the page shows the stroke and closing asks nothing.
# Usage: save_in_place.sh KOVRIN KV_XWIN KV_MAKE_PAGE
kovrin=$1
xwin=$2
make_page=$3
title="kovrin+ (64bit)"
question="kovrin+"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
"$xwin" white "$root/page.png" 400 300 || fail "cannot write the test page"
"$make_page" "$root" || fail "cannot write the kvp and kvi pages"

for kind in png kvp kvi; do
  page="$root/page.$kind"
  start_program "$page"
  before=$("$xwin" dark "$title")
  "$xwin" drag "$title" 150 300 400 320 || fail "cannot drag across the $kind page"
  sleep 1
  "$xwin" close "$title" || fail "the main window went before it was closed"
  "$xwin" wait "$question" 10 || fail "closing the drawn-on $kind page asked nothing"
  sleep 1
  "$xwin" key "$question" y || fail "cannot answer the question"
  finish_program "after saving the $kind page"

  start_program "$page"
  after=$("$xwin" dark "$title")
  echo "$kind: $before dark pixels before the drag, $after after saving and opening again" >&2
  [ "$after" -gt $((before + 1000)) ] || fail "the saved $kind page lost its stroke ($before, then $after)"
  "$xwin" close "$title" || fail "the main window went before it was closed"
  finish_program "after closing the saved $kind page untouched"
done

echo "smoke: passed"
