#!/usr/bin/env bash
# The real window on a private X display, driven with xdotool: its place, size and border, the
# English face and the CD's items, a panel button's pressed and released look, the save's warning
# box, the wireless pane, a drag, the close button, and the message box of a CD without its index
# file. Screenshots go to the artifacts.
# window_xvfb.sh <folder with setup and Plugin.dll> <sample CD> <artifacts folder>
set -euo pipefail
bin=$1 cd_root=$2 artifacts=$3
mkdir -p "$artifacts"

work=$(mktemp -d)
xvfb=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# An X client that stalls fails its call instead of hanging the whole test.
for tool in xdotool xwininfo xprop xclip import xdpyinfo; do
  eval "$tool() { timeout 10 $tool \"\$@\"; }"
done
# The visible windows of setup; nothing when the search stalls, so that the caller tries again.
setup_windows() { timeout 2 xdotool search --onlyvisible --name '^setup$' 2>/dev/null || true; }
check() {  # check <what> <expected> <actual>
  [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
  echo "ok: $1 = $3"
}

# A display of our own, on a number the server picks; no TCP, no socket file (the number it picks
# may be that of a display in another network namespace, whose file it would replace), and no
# reset (which refuses connections for a moment) each time its last client leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "no connection to $DISPLAY: $(cat "$work/xvfb.log")"
# The single-instance mutex lives here, apart from any wizard the user runs.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# So is every temporary file of the wizard.
export TMPDIR="$work/tmp"
mkdir "$TMPDIR"

# A CD root with the program beside its folders, as on the medium.
make_cd() {  # make_cd <folder>
  mkdir -p "$1"
  cp -r "$cd_root"/. "$1"/
  cp "$bin/setup" "$bin/Plugin.dll" "$1"/
}

# Starts setup in a CD root and waits for its first visible window of that size.
start() {  # start <cd folder> <width>x<height>
  (cd "$1" && exec ./setup >"$work/setup.out" 2>&1) &
  app=$!
  for _ in $(seq 100); do
    for id in $(setup_windows); do
      if [ "$(window_size "$id")" = "$2" ]; then win=$id; return; fi
    done
    kill -0 "$app" 2>/dev/null || fail "setup ended early: $(cat "$work/setup.out")"
    sleep 0.1
  done
  fail "no $2 window of setup"
}

window_size() { xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
window_place() { xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print x "," y}'; }

# The colour of one pixel of the screen, as "r g b" from 0 to 255.
pixel() {  # pixel <x> <y>
  local hex
  hex=$(import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1)
  echo "$((16#${hex:1:2})) $((16#${hex:3:2})) $((16#${hex:5:2}))"
}

# The text of an input field: click into it, select all, copy, read the clipboard.
field_text() {  # field_text <x> <y>
  xdotool mousemove "$1" "$2" click 1
  sleep 0.2
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null || true
}

wait_gone() {  # the program ends and its exit code is 0
  for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "setup still runs"
  local rc=0
  wait "$app" || rc=$?
  app=
  [ "$rc" = 0 ] || cat "$work/setup.out" >&2
  check "exit code" 0 "$rc"
}

# --- The window on the sample CD ------------------------------------------------------------
make_cd "$work/cd"
start "$work/cd" 493x249
check "place (centred on the desktop)" "265,259" "$(window_place "$win")"
decorations=$(xprop -id "$win" _MOTIF_WM_HINTS | sed -n 's/.*= *\(.*\)/\1/p' | cut -d, -f3 | tr -d ' ')
check "window decorations (none)" "0x0" "$decorations"
sleep 0.5
import -window "$win" "$artifacts/window.png"

X=265 Y=259
# The blue accent of the English face in its lower left bar (the built-in picture is green).
read -r r g b < <(pixel $((X + 140)) $((Y + 180)))
[ "$b" -gt 180 ] && [ "$r" -lt 100 ] || fail "English face: accent pixel is $r $g $b"
echo "ok: English face (accent $r $g $b)"

# The item list holds the CD's English items, the first one chosen. The field lies at
# 10,25 in Panel1 at 0,31 in Pn_Settings at 169,32.
combo_x=$((X + 169 + 10 + 60)) combo_y=$((Y + 32 + 31 + 25 + 11))
check "chosen item" "ADSL line with PPPoE login" "$(field_text $combo_x $combo_y)"
xdotool mousemove $((X + 169 + 10 + 300)) $combo_y click 1  # the list's arrow
sleep 0.3
xdotool key Down Down Return
sleep 0.3
check "second item" "ADSL line with PPPoA login" "$(field_text $combo_x $combo_y)"

# The save button (left 95 once the USB driver button is hidden): lowered while pressed, raised
# after a release outside it, which clicks nothing. Its bevel lies inside a one-pixel frame.
save_x=$((X + 169 + 95)) save_y=$((Y + 32 + 137))
xdotool mousemove $((save_x + 40)) $((save_y + 10)) mousedown 1
sleep 0.3
check "pressed bevel" "160 160 160" "$(pixel $((save_x + 1)) $((save_y + 1)))"
import -window "$win" "$artifacts/window-pressed.png"
xdotool mousemove $((save_x + 40)) $((save_y + 60)) mouseup 1
sleep 0.3
check "released bevel" "255 255 255" "$(pixel $((save_x + 1)) $((save_y + 1)))"

# A click on it with no user name: the warning box, captioned from msg.ini.
xdotool mousemove $((save_x + 40)) $((save_y + 10)) click 1
box=
for _ in $(seq 50); do
  box=$(timeout 2 xdotool search --onlyvisible --name '^Invalid Username:$' 2>/dev/null | head -1 || true)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no box captioned 'Invalid Username:'"
echo "ok: box 'Invalid Username:' $(window_size "$box")"
import -window "$box" "$artifacts/warning-box.png"
eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
xdotool mousemove $((BOX_X + BOX_WIDTH / 2)) $((BOX_Y + BOX_HEIGHT / 2)) key Return
sleep 0.3

# "Wireless" opens the wireless pane, its network name field showing index.ini's default.
xdotool mousemove $((X + 169 + 10 + 48)) $((Y + 32 + 5 + 13)) click 1
sleep 0.3
check "network name" "HomeGateway" "$(field_text $((X + 170 + 22 + 103 + 60)) $((Y + 32 + 35 + 19 + 10)))"

# A drag on the background picture moves the window with the pointer.
xdotool mousemove $((X + 60)) $((Y + 100)) mousedown 1
for _ in 1 2 3 4 5; do
  xdotool mousemove_relative -- 10 6
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
check "place after the drag" "315,289" "$(window_place "$win")"
X=315 Y=289

# The "X" ends the program.
xdotool mousemove $((X + 467 + 8)) $((Y + 7 + 8)) click 1
wait_gone

# --- A CD without English\index.ini: the message box, then the end -------------------------
make_cd "$work/broken"
rm "$work/broken/English/index.ini"
(cd "$work/broken" && exec ./setup >"$work/setup.out" 2>&1) &
app=$!
box=
for _ in $(seq 100); do
  box=$(setup_windows | head -1)
  [ -n "$box" ] && break
  kill -0 "$app" 2>/dev/null || fail "setup ended early: $(cat "$work/setup.out")"
  sleep 0.1
done
[ -n "$box" ] || fail "no message box"
size=$(window_size "$box")
[ "$size" != "493x249" ] || fail "the window came before the message box"
sleep 0.3
import -window "$box" "$artifacts/message-box.png"
echo "ok: message box $size"
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))  # the pointer's window has the keyboard
xdotool key Return
wait_gone
