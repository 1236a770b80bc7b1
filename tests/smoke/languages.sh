#!/usr/bin/env bash
# The program in each interface language: started with LangIndex 1
# (Japanese), 2 (English) and 3 (Simplified Chinese) in config.xml, it makes
# a canvas through File > New..., opens and cancels File > Settings...,
# Rasterize > New Image... and Print... (the PDF printer), each dialog
# captioned in the language, ends with 0 after a polite close and keeps the
# LangIndex in config.xml.
# Usage: languages.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"
dialog="画像の新規作成"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
config="$XDG_CONFIG_HOME/kovrin++/config.xml"
export KOVRIN_PRINTER_PDF="$root/page.pdf"

# Polls until no window titled $1 shows, for at most $2 seconds.
wait_gone() {
  local i
  for i in $(seq $(($2 * 10))); do
    [ "$("$xwin" count "$1")" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}

# Opens the File menu, presses the keys $2... and waits for the window $1.
# A menu that missed a key on a loaded machine is shut with Escape and the
# path tried once more, so no fixed pause decides the outcome.
from_file_menu() {
  local want=$1 try key
  shift
  for try in 1 2; do
    "$xwin" key "$title" Alt_L+f || return 1
    sleep 0.5
    for key in "$@"; do
      "$xwin" key "$title" "$key" || return 1
      sleep 0.3
    done
    "$xwin" wait "$want" 10 && return 0
    "$xwin" key "$title" Escape
    "$xwin" key "$title" Escape
    "$xwin" key "$title" Escape
    sleep 0.5
  done
  return 1
}

# Cancels the dialog $1 as a close box does and waits until it has gone.
cancel() {
  "$xwin" close "$1" || fail "$lang: the dialog \"$1\" went before it was closed"
  wait_gone "$1" 10 || fail "$lang: the dialog \"$1\" stays after a close"
}

for lang in 1 2 3; do
  case "$lang" in
    1) prefs="環境設定"; raster="ラスタライズオプション"; options="印刷オプション" ;;
    2) prefs="Environment Settings"; raster="Rasterize Option"; options="Print Option" ;;
    3) prefs="首选项"; raster="栅格化选项"; options="打印选项" ;;
  esac
  rm -rf "$XDG_CONFIG_HOME/kovrin++"
  mkdir -p "$XDG_CONFIG_HOME/kovrin++"
  white_canvas_config "<MainWindow>
<LangIndex type=\"num\" value=\"$lang\"/>
</MainWindow>
"

  timeout 120 "$kovrin" &
  app_pid=$!
  "$xwin" wait "$title" 30 || fail "$lang: no window \"$title\" within 30 s"
  sleep 1
  from_file_menu "$dialog" n || fail "$lang: New showed no dialog"
  "$xwin" key "$dialog" Return || fail "$lang: cannot answer the New dialog"
  wait_gone "$dialog" 10 || fail "$lang: the New dialog stays after Enter"
  sleep 1

  # Settings... shares its mnemonic with Shortcut Settings...: E marks it, Enter runs it.
  from_file_menu "$prefs" e Return || fail "$lang: Settings showed no dialog \"$prefs\""
  cancel "$prefs"
  from_file_menu "$raster" i n || fail "$lang: Rasterize > New Image showed no options"
  cancel "$raster"
  from_file_menu "$options" p || fail "$lang: Print showed no options"
  cancel "$options"
  [ -e "$KOVRIN_PRINTER_PDF" ] && fail "$lang: a cancelled print wrote a PDF"

  "$xwin" close "$title" || fail "$lang: the main window went before it was closed"
  wait "$app_pid"
  rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "$lang: the program ended with $rc after a polite close"
  grep -q "<LangIndex type=\"num\" value=\"$lang\"/>" "$config" ||
    fail "$lang: config.xml does not keep LangIndex: $(grep LangIndex "$config")"
done
echo "smoke: passed"
