# Sourced by the smoke scripts: a fresh root with XDG_CONFIG_HOME,
# XDG_RUNTIME_DIR and TMPDIR in it, an Xvfb of its own (DISPLAY set), fail,
# start_program and finish_program, the menu and Save As walks by keys, and a
# clean-up at exit that kills the program ($app_pid) and the server. Expects
# $xwin (the kv_xwin client) and, for the walks, $title (the main window's).
set -uo pipefail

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

# Waits up to $2 seconds (default 30) for the file $1 to exist and hold bytes:
# the program writes a file aside and renames it, so a file that shows is whole.
# A loaded machine may need far longer than a fixed pause to save a page.
wait_file() {
  local i
  for i in $(seq $((${2:-30} * 10))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Opens a top menu of the main window by its key and walks it: each further
# argument is a key.
menu() {
  "$xwin" key "$title" "Alt_L+$1" || fail "cannot open the menu $1"
  sleep 1
  shift
  for k in "$@"; do
    "$xwin" key "$title" "$k" || fail "cannot press $k in the menu"
    sleep 0.5
  done
  sleep 1
}

# File > New by keys and Enter in its dialog: the canvas config.xml describes.
new_canvas() {
  menu f n
  "$xwin" wait "画像の新規作成" 10 || fail "New showed no dialog"
  sleep 1
  "$xwin" key "画像の新規作成" Return || fail "cannot answer the dialog"
  sleep 2
}

# File > Save As by keys: the dialog takes the typed path and Enter; fails
# unless the file was written within 15 s (a loaded machine saves slowly).
save_as() {
  menu f a
  "$xwin" wait "Save As" 15 || fail "Save As showed no dialog"
  sleep 1
  # On a loaded machine the first keys can reach the dialog before its name
  # box takes them: while the dialog still shows without the file, type again.
  local try
  for try in 1 2 3; do
    "$xwin" key "Save As" Control_L+a || fail "cannot select the proposed name"
    "$xwin" type "Save As" "$1" || fail "cannot type the path"
    "$xwin" key "Save As" Return || fail "cannot press Enter"
    wait_file "$1" 10 && break
    [ "$("$xwin" count "Save As")" = 0 ] && break
  done
  wait_file "$1" || fail "Save As wrote no $1"
  # The next keys go to the main window only once the dialog has gone.
  for _ in $(seq 30); do
    [ "$("$xwin" count "Save As")" = 0 ] && break
    sleep 0.5
  done
  sleep 1
}

# Writes config.xml with the new-canvas settings the smoke tests start from
# (a white 400 x 300 canvas at 300 dpi, first layer 32-bit); an argument is
# XML put before them (a <MainWindow> element, say).
white_canvas_config() {
  mkdir -p "$XDG_CONFIG_HOME/kovrin++"
  cat > "$XDG_CONFIG_HOME/kovrin++/config.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Config>
${1:-}<NewWindow>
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
}

# Starts the program ($kovrin) with the arguments and waits until its main
# window ($title) shows and has settled.
start_program() {
  timeout 60 "$kovrin" "$@" &
  app_pid=$!
  "$xwin" wait "$title" 30 || fail "no window \"$title\" within 30 s"
  sleep 2
}

# Waits for the program to end, which must be with 0; the argument says when.
finish_program() {
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "the program ended with $rc $1"
}

# Closes the main window politely, answers No if the program asks to save
# ($question: the question's title), and waits for it to end with 0.
close_answering_no() {
  "$xwin" close "$title" || fail "the main window went before it was closed"
  sleep 1
  [ "$("$xwin" count "$question")" = 0 ] || "$xwin" key "$question" n
  finish_program "after a polite close"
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
