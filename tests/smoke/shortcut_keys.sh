#!/usr/bin/env bash
# The command keys as a user meets them. With no shortcut.xml, `kovrin
# page.png`: a drag draws a stroke, Ctrl+Z takes it back, and a polite close
# asks nothing, ends with 0 and writes kovrin++/shortcut.xml with the default
# keys, byte for byte the golden file of the shortcut.xml fuzz corpus. Then
# shortcut.xml is edited to hold only Undo on F5: at the next start Ctrl+Z
# leaves a stroke, F5 takes it back, and the close keeps that one key.
# Usage: shortcut_keys.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
question="kovrin+"
golden="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/fuzz/corpus/shortcut_xml/golden.xml"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
settings="$XDG_CONFIG_HOME/kovrin++"
"$xwin" white "$root/page.png" 400 300 || fail "cannot write the test page"

# A stroke across the page: the window's dark pixels before it and after it.
stroke() {
  before=$("$xwin" dark "$title")
  "$xwin" drag "$title" 150 300 400 320 || fail "cannot drag across the page"
  sleep 1
  after=$("$xwin" dark "$title")
  [ "$after" -gt $((before + 1000)) ] || fail "the drag drew nothing ($before dark pixels before, $after after)"
}

# Presses a key: the window's dark pixels after it.
press() {
  "$xwin" key "$title" "$1" || fail "cannot press $1"
  sleep 1
  dark=$("$xwin" dark "$title")
}

# A polite close that must end the program with 0 without asking: every
# change was taken back.
close_unasked() {
  "$xwin" close "$title" || fail "the main window went before it was closed"
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    if [ "$("$xwin" count "$question")" != 0 ]; then
      fail "closing asked a question $1"
    fi
    sleep 0.1
  done
  finish_program "$1"
}

# First start: no shortcut.xml, the default keys.
[ ! -e "$settings/shortcut.xml" ] || fail "shortcut.xml exists before the first start"
start_program "$root/page.png"
stroke
press Control_L+z
undone=$dark
echo "dark pixels: $before, $after after the stroke, $undone after Ctrl+Z" >&2
[ "$undone" -lt $((after - 1000)) ] || fail "Ctrl+Z took nothing back ($after dark pixels before, $undone after)"
close_unasked "after the stroke was undone"
[ -s "$settings/shortcut.xml" ] || fail "the close wrote no shortcut.xml"
cmp -s "$settings/shortcut.xml" "$golden" ||
  fail "shortcut.xml differs from the default keys: $(diff "$golden" "$settings/shortcut.xml" | head -20)"

# Second start: Undo on F5 and no other key.
cat > "$settings/shortcut.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Shortcut>
    <Action id="EditUndo" key="F5" ctrl="false" shift="false" alt="false"/>
</Shortcut>
EOF
cp "$settings/shortcut.xml" "$root/edited.xml"
start_program "$root/page.png"
stroke
press Control_L+z
kept=$dark
press F5
undone=$dark
echo "dark pixels: $before, $after after the stroke, $kept after Ctrl+Z, $undone after F5" >&2
[ "$kept" -gt $((after - 1000)) ] || fail "Ctrl+Z still undoes with Undo moved to F5 ($after dark pixels before, $kept after)"
[ "$undone" -lt $((kept - 1000)) ] || fail "F5 took nothing back ($kept dark pixels before, $undone after)"
close_unasked "with Undo on F5"
cmp -s "$settings/shortcut.xml" "$root/edited.xml" ||
  fail "the close did not keep the one key: $(cat "$settings/shortcut.xml")"

echo "smoke: passed"
