#!/usr/bin/env bash
# The settings folder as a user meets it: a first start makes
# $XDG_CONFIG_HOME/kovrin++ with its four subfolders and shows the main
# window; a polite close exits 0 and leaves config.xml with every setting of
# the main window and label.xml with the six palette labels in order; a
# second start and close leave both files byte for byte the same (a window
# that crept, or a key that moved, would change them).
# Usage: settings.sh KOVRIN KV_XWIN
kovrin=$1
xwin=$2
title="kovrin+ (64bit)"

source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"
settings="$XDG_CONFIG_HOME/kovrin++"

# One start, shown, then closed politely; it must end with 0.
run_once() {
  timeout 60 "$kovrin" &
  app_pid=$!
  "$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
  "$xwin" close "$title" || fail "the main window went before it was closed"
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "the program ended with $rc after a polite close"
}

run_once
for sub in "" template autosave autosave_backup icc_profile; do
  [ -d "$settings/$sub" ] || fail "no folder kovrin++/$sub after the first start"
done
[ -s "$settings/config.xml" ] || fail "no config.xml after a close"
[ -s "$settings/label.xml" ] || fail "no label.xml after a close"

keys="Left Top Width Height WindowState MouseCoordinates FileLock FileLockUser
ChildLeft ChildTop ChildWidth ChildHeight GridShow PixelGridUnit PixelGrid GridPixelX GridPixelY
GridCmX GridCmY GridUnit GridSubdiv RulerShow BrushsizeShow SkipGrid FitZoom LayerPreview SelectAnts
SelectColor SelectColorAlpha SelectColorValue QuickMaskAlpha QuickMaskColor LastOpenIndex TabletAPI
TabletMode TailMode TabletHQ SensitiveStylus FrameMarginX FrameMarginY FrameMarginUnit LangIndex
JpegQuality TransformFilter MeshFilter TransformCenter ThumbSave ThumbFolder ThumbFolderName ThumbWidth
TextSave AutoBackup AutoBackupFolderName NaviHQ DisplayFullPath AutoSave FontCaution LayerPreviewPos
LayerPreviewPercent ViewRotDeg ZoomCenter DragZoomType DragZoomDir RightSpoit MultiTouchRotate
UndoLayerVisible LastOpenFile LastSaveFile TabNavi TabLayer TabObject TabBrush TabBrushControl TabColor
TabPalette TabToolbar TabControl TabAlign TabProject TabUndo UseMonitorProfile"
for i in $(seq 14); do keys="$keys LayerName$i"; done
for i in $(seq 10); do keys="$keys RecentFont$i"; done
for key in $keys; do
  grep -q "<$key type=" "$settings/config.xml" || fail "config.xml has no key $key"
done
order=$(grep -o '<\(__\|[A-E]\) type="str"' "$settings/label.xml" | cut -d' ' -f1 | tr -d '<' | tr '\n' ' ')
[ "$order" = "__ A B C D E " ] || fail "label.xml holds the labels \"$order\", not \"__ A B C D E \""

cp "$settings/config.xml" "$root/config.first"
cp "$settings/label.xml" "$root/label.first"
run_once
cmp -s "$settings/config.xml" "$root/config.first" || fail "config.xml changed at a second start: $(diff "$root/config.first" "$settings/config.xml")"
cmp -s "$settings/label.xml" "$root/label.first" || fail "label.xml changed at a second start"
echo "smoke: passed"
