#!/usr/bin/env bash
# The real window on a private X display, driven with xdotool: its place, size and border, its
# taskbar entry, the English face and the CD's items, a panel button's pressed and released look,
# the save's warning box, the wireless pane, a drag, boxes centred over the moved window, the
# password field's mask and the selections it leaves alone, a scrolled field's left edge, plain
# and selected, the close button, the message box of a CD without its index file, the drop-down
# lists opened by mouse and by key, with their scroll bar, and boxes of long texts on the screen.
# Screenshots go to the artifacts.
# window_xvfb.sh <folder with setup and Plugin.dll> <sample CD> <artifacts folder>
# Run through the build's in-private-runtime, which keeps the wizard's single-instance lock apart.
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
# The server compiles its keymap into /var/lib/xkb/server-<number>.xkm, made exclusively, and
# displays of other tests have the same number: this one gets the folder to itself.
if [ -d /var/lib/xkb ]; then mount -t tmpfs -o mode=755 tmpfs /var/lib/xkb; fi
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -nolisten unix -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "no connection to $DISPLAY: $(cat "$work/xvfb.log")"
# So is every temporary file of the wizard.
export TMPDIR="$work/tmp"
mkdir -m 700 "$TMPDIR"
# And the toolkit's preferences file, which it keeps under the home folder.
export HOME="$work"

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

# Checks a pixel until it shows the colour, for a while: the program draws in its own time.
check_pixel() {  # check_pixel <what> <expected "r g b"> <x> <y>
  local seen
  for _ in $(seq 30); do
    seen=$(pixel "$3" "$4")
    [ "$seen" = "$2" ] && break
    sleep 0.1
  done
  check "$1" "$2" "$seen"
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
# Listed in the taskbar under the program's title, though it has no frame: mapped with no state,
# which no client but the window manager may write once the window is mapped.
check "window state" "_NET_WM_STATE:  not found." "$(xprop -id "$win" _NET_WM_STATE)"
check "title" '"setup"' "$(xprop -id "$win" _NET_WM_NAME | sed -n 's/.*= *//p')"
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
check_pixel "pressed bevel" "160 160 160" $((save_x + 1)) $((save_y + 1))
import -window "$win" "$artifacts/window-pressed.png"
xdotool mousemove $((save_x + 40)) $((save_y + 60)) mouseup 1
sleep 0.3
check_pixel "released bevel" "255 255 255" $((save_x + 1)) $((save_y + 1))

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

# --- Boxes over the moved window: centred on it --------------------------------------------
# The first box of setup's other than its window, once it shows; then its centre is checked.
box_of_setup() {  # box_of_setup <name pattern>
  box=
  for _ in $(seq 50); do
    for id in $(timeout 2 xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      [ "$id" != "$win" ] && box=$id && return
    done
    sleep 0.1
  done
  fail "no box named '$1'"
}
check_centred() {  # check_centred <what>
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
  check "$1 centred over the window" "$((X + 493 / 2)),$((Y + 249 / 2))" \
    "$((BOX_X + BOX_WIDTH / 2)),$((BOX_Y + BOX_HEIGHT / 2))"
  xdotool mousemove $((BOX_X + BOX_WIDTH / 2)) $((BOX_Y + BOX_HEIGHT / 2)) key Return
  sleep 0.3
}
# The wireless pane's refusal of a 32-character network name (the simple dialog, no owner).
xdotool mousemove $((X + 170 + 22 + 103 + 60)) $((Y + 32 + 35 + 19 + 10)) click 1
xdotool key ctrl+a
xdotool type "$(printf 'n%.0s' $(seq 32))"
xdotool mousemove $((X + 170 + 114 + 40)) $((Y + 32 + 130 + 13)) click 1
box_of_setup '^setup$'
import -window "$box" "$artifacts/moved-message.png"
check_centred "simple dialog"
# Back to the settings with the default name; then the save's warning box (owner: the window).
xdotool mousemove $((X + 170 + 22 + 103 + 60)) $((Y + 32 + 35 + 19 + 10)) click 1
xdotool key ctrl+a
xdotool type HomeGateway
xdotool mousemove $((X + 170 + 114 + 40)) $((Y + 32 + 130 + 13)) click 1
sleep 0.3
xdotool mousemove $((X + 169 + 95 + 40)) $((Y + 32 + 137 + 10)) click 1
box_of_setup '^Invalid Username:$'
check_centred "warning box"

# --- The password field: one "*" for each character, and nothing given away ---------------
# Copies and cuts leave the clipboard as it was and delete nothing, and a selection by the mouse
# is not offered as the primary selection: also after the user name's text was dragged away,
# which leaves the toolkit ready to drag from the next field pressed.
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
xdotool type '******'
xdotool key ctrl+a
xdotool mousemove $((X + 169 + 10 + 10)) $((Y + 32 + 31 + 77 + 11)) mousedown 1 sleep 0.1 \
  mousemove $((X + 169 + 10 + 40)) $((Y + 32 + 31 + 77 + 11)) sleep 0.1 mousemove $((X + 60)) $((Y + 100)) \
  sleep 0.1 mouseup 1
xdotool mousemove $((X + 169 + 192 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
xdotool type 'Secre'
printf 'copied before' | xclip -selection clipboard >/dev/null 2>&1
printf 'selected before' | xclip -selection primary >/dev/null 2>&1
xdotool mousemove $((X + 169 + 192 + 10)) $((Y + 32 + 31 + 77 + 11)) mousedown 1 \
  mousemove $((X + 169 + 192 + 110)) $((Y + 32 + 31 + 77 + 11)) mouseup 1
# A selection extended by Shift and a drag.
xdotool keydown shift mousemove $((X + 169 + 192 + 30)) $((Y + 32 + 31 + 77 + 11)) mousedown 1 sleep 0.1 \
  mousemove $((X + 169 + 192 + 40)) $((Y + 32 + 31 + 77 + 11)) sleep 0.1 \
  mousemove $((X + 169 + 192 + 60)) $((Y + 32 + 31 + 77 + 11)) sleep 0.1 mouseup 1 keyup shift
xdotool click --repeat 2 1
# The letter typed after the copies and cuts makes the sixth: once it shows, the window has had
# those keys too, and the selections are read.
xdotool key ctrl+a ctrl+c ctrl+Insert ctrl+x shift+Delete End t
# Its text looks exactly as six asterisks typed into the plain user-name field; each field's
# text area lies inside its 2-pixel edge, Ed_Username at 10,77 and Ed_Password at 192,77 in
# Panel1. The focus then goes to the item list, so that no caret shows in either field.
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 25 + 11)) click 1
crop() { convert "$artifacts/password.png" -crop "118x19+$1+$((32 + 31 + 77 + 2))" +repage "$work/$2.png"; }
# Until both texts are drawn: the masked field's pixels other than its info colour, and those
# unlike the plain field's.
for _ in $(seq 30); do
  import -window "$win" "$artifacts/password.png"
  crop $((169 + 10 + 2)) plain
  crop $((169 + 192 + 2)) masked
  inked=$(convert "$work/masked.png" -fill white +opaque '#FFFFE1' -fill black -opaque '#FFFFE1' \
    -format '%[fx:round(w*h*mean)]' info:)
  differing=$(compare -metric AE "$work/plain.png" "$work/masked.png" null: 2>&1 || true)
  [ "$inked" -gt 50 ] && [ "$differing" = 0 ] && break
  sleep 0.1
done
check "pixels unlike six asterisks in a plain field" 0 "$differing"
[ "$inked" -gt 50 ] || fail "the password field shows no text ($inked pixels of text)"
echo "ok: the password field shows its mask ($inked pixels of text)"
check "clipboard after copies and cuts in the password field" "copied before" "$(xclip -o -selection clipboard)"
check "primary selection after selecting in the password field" "selected before" "$(xclip -o -selection primary)"

# A user name longer than its field scrolls; what is left of its first whole character stays
# empty (the column inside the field's edge in the info colour), no character cut in half.
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
xdotool key ctrl+a
xdotool type 'Wwwwmmmm.demo.user@example.org.long'
for _ in $(seq 30); do
  import -window "$win" "$artifacts/scrolled-field.png"
  cut=$(convert "$artifacts/scrolled-field.png" -crop "1x19+$((169 + 10 + 2))+$((32 + 31 + 77 + 2))" +repage \
    -fill white +opaque '#FFFFE1' -fill black -opaque '#FFFFE1' -format '%[fx:round(w*h*mean)]' info:)
  right=$(convert "$artifacts/scrolled-field.png" -crop "8x19+$((169 + 10 + 167 - 12))+$((32 + 31 + 77 + 2))" +repage \
    -fill white +opaque '#FFFFE1' -fill black -opaque '#FFFFE1' -format '%[fx:round(w*h*mean)]' info:)
  [ "$right" -gt 0 ] && [ "$cut" = 0 ] && break
  sleep 0.1
done
[ "$right" -gt 0 ] || fail "the scrolled user name shows no text at its end"
check "pixels of a cut character at the scrolled field's left edge" 0 "$cut"
# A double-click there selects the one long word, the cut character with it: what covers that
# character takes the selection's colour only in the rows of the selection's band.
xdotool key ctrl+a
xdotool type "$(printf 'Wm%.0s' $(seq 16))"
xdotool mousemove $((X + 169 + 10 + 3)) $((Y + 32 + 31 + 77 + 11)) click --repeat 2 1
# Which rows of a column in the field's text area show the selection's colour, as 0 and 1.
selected_rows() {  # selected_rows <picture> <width> <x>
  convert "$1" -crop "${2}x19+$3+$((32 + 31 + 77 + 2))" +repage -fill white -opaque '#000080' \
    -fill black +opaque white -scale '1x19!' -depth 8 txt:- |
    awk 'NR > 1 { printf "%d", $0 !~ /#000000/ }'
}
for _ in $(seq 30); do
  import -window "$win" "$artifacts/selected-edge.png"
  cover=$(selected_rows "$artifacts/selected-edge.png" 1 $((169 + 10 + 2)))
  band=$(selected_rows "$artifacts/selected-edge.png" 120 $((169 + 10 + 2 + 20)))
  [ "${cover#*1}" != "$cover" ] && [ "${band#*1}" != "$band" ] && break
  sleep 0.1
done
[ "${band#*1}" != "$band" ] || fail "no selection in the user name after the double-click"
check "rows of the selection's colour at the field's left edge (those of its band)" "$band" "$cover"
# So it does once the caret has moved back: after End and thirty times Left in a name of wide
# letters and blanks, with the focus on the item list and so no caret drawn, the first letter
# inside the field's edge is as wide in ink as the next one.
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
xdotool key ctrl+a
xdotool type "$(printf 'W %.0s' $(seq 30))"
xdotool key End $(printf 'Left %.0s' $(seq 30))
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 25 + 11)) click 1
# The widths of the runs of columns with ink in a field's text area 163 pixels wide, from its
# left edge at x, y in the window.
ink_runs() {  # ink_runs <picture> <x> <y>
  convert "$1" -crop "163x19+$2+$3" +repage \
    -fill white +opaque '#FFFFE1' -fill black -opaque '#FFFFE1' -scale '163x1!' -depth 8 txt:- |
    awk 'NR > 1 { if ($0 ~ /#000000/) { if (n) print n; n = 0 } else n++ } END { if (n) print n }'
}
# Checks until the first letter's ink is as wide as the next one's.
check_first_letter() {  # check_first_letter <what> <picture> <x> <y>
  for _ in $(seq 30); do
    import -window "$win" "$2"
    read -r first second _ <<<"$(ink_runs "$2" "$3" "$4" | tr '\n' ' ')"
    [ -n "$second" ] && [ "$first" = "$second" ] && break
    sleep 0.1
  done
  [ -n "$second" ] || fail "$1: fewer than two letters"
  check "$1: ink width of the first letter (that of the next)" "$second" "$first"
}
check_first_letter "user name after End and Left" "$artifacts/scrolled-back.png" $((169 + 10 + 2)) $((32 + 31 + 77 + 2))
# So does the item list's field, typed into likewise (at 10,25 in Panel1).
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 25 + 11)) click 1
xdotool key ctrl+a
xdotool type "$(printf 'W %.0s' $(seq 40))"
xdotool key End $(printf 'Left %.0s' $(seq 30))
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
check_first_letter "item list's field after End and Left" "$artifacts/scrolled-item.png" $((169 + 10 + 2)) \
  $((32 + 31 + 25 + 2))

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

# --- The drop-down lists: under their field, above it at the screen's bottom edge -----------
make_cd "$work/lists"
start "$work/lists" 493x249
X=265 Y=259

# The open list: the viewable window beside the form, as "x y w h"; nothing while none is open.
open_list() {
  local id info
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    [ "$((id))" = "$win" ] && continue
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    case $info in *IsViewable*) ;; *) continue ;; esac
    awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
         END {if (w > 1) print x, y, w, h}' <<<"$info"
  done
}
wait_list() {  # wait_list open|closed
  for _ in $(seq 30); do
    if [ -n "$(open_list)" ]; then [ "$1" = open ] && return; else [ "$1" = closed ] && return; fi
    sleep 0.1
  done
  fail "the list is not $1"
}
info_colour="255 255 225" marked_colour="0 120 215"
show_list() {  # show_list <x> <y> <screenshot>: a click on the arrow there; the list's lx ly lw lh
  xdotool mousemove "$1" "$2" click 1
  wait_list open
  read -r lx ly lw lh < <(open_list)
  import -window root "$artifacts/$3"
}
check_width() {  # check_width <list> <field width>: the open list is at least as wide as its field
  [ "$lw" -ge "$2" ] || fail "$1: $lw pixels wide, the field $2"
  echo "ok: $1 width $lw"
}

# The item list: the field at 10,25 in Panel1 at 0,31 in Pn_Settings at 169,32, 308 x 23.
field_x=$((X + 179)) field_y=$((Y + 88))
show_list $((field_x + 300)) $((field_y + 11)) list-under-field.png  # the arrow
check "item list: place (under the field)" "$field_x,$((field_y + 23))" "$lx,$ly"
check_width "item list" 308
check "item list: height (two items of 15 pixels and the frame)" 32 "$lh"
# The chosen first item is marked, the second is not; Down moves the mark, Escape closes.
check_pixel "first item marked" "$marked_colour" $((lx + lw - 4)) $((ly + 1 + 7))
check_pixel "second item unmarked" "$info_colour" $((lx + lw - 4)) $((ly + 1 + 15 + 7))
xdotool key Down
sleep 0.2
check_pixel "Down marks the second item" "$marked_colour" $((lx + lw - 4)) $((ly + 1 + 15 + 7))
xdotool key Escape
wait_list closed
check "Escape chooses nothing" "ADSL line with PPPoE login" "$(field_text $((field_x + 60)) $((field_y + 11)))"
# A press outside the list closes it and reaches nothing else.
xdotool mousemove $((field_x + 300)) $((field_y + 11)) click 1
wait_list open
xdotool mousemove $((X + 60)) $((Y + 100)) click 1
wait_list closed
check "place after the press outside the list" "265,259" "$(window_place "$win")"
# The field has the focus again: F4 and Alt+Down open the list, Escape and Alt+Up close it.
xdotool key F4
wait_list open
xdotool key Escape
wait_list closed
xdotool key alt+Down
wait_list open
xdotool key alt+Up
wait_list closed
check "closing by key chooses nothing" "ADSL line with PPPoE login" "$(field_text $((field_x + 60)) $((field_y + 11)))"

# The channel list, with the window dragged near the screen's bottom edge: there it opens
# above its field (94 x 21 at 102,48 in GroupBox1 at 22,35 in Pn_WirelessSetting at 170,32).
xdotool mousemove $((X + 169 + 10 + 48)) $((Y + 32 + 5 + 13)) click 1  # "Wireless"
sleep 0.3
xdotool mousemove $((X + 60)) $((Y + 100)) mousedown 1
for _ in 1 2 3 4 5 6 7; do
  xdotool mousemove_relative -- 0 50
  sleep 0.05
done
xdotool mouseup 1
sleep 0.3
check "place near the bottom edge" "265,609" "$(window_place "$win")"
X=265 Y=609
field_x=$((X + 294)) field_y=$((Y + 115))
show_list $((field_x + 85)) $((field_y + 10)) list-above-field.png
check "channel list: place (above the field)" "$field_x,$field_y" "$lx,$((ly + lh))"
check_width "channel list" 94
check "channel list: height (eight items of 13 pixels and the frame)" 106 "$lh"
# At its first drawing the scroll bar's thumb takes 8/13 of the track between the two 17-pixel
# arrows; the rest of the track is the trough, counted in a column right of the arrows' glyphs.
track=$((lh - 2 - 2 * 17))
trough=$(convert "$artifacts/list-above-field.png" -crop "1x${track}+$((lx + lw - 5))+$((ly + 1 + 17))" +repage \
  -depth 8 txt:- | grep -c '#959595' || true)
thumb=$((track - trough))
[ $((thumb - track * 8 / 13)) -ge -2 ] && [ $((thumb - track * 8 / 13)) -le 2 ] ||
  fail "channel list: thumb $thumb pixels of a $track-pixel track"
echo "ok: channel list thumb $thumb of $track pixels"
[ "$ly" -ge 0 ] && [ $((ly + lh)) -le 768 ] && [ $((lx + lw)) -le 1024 ] || fail "channel list off the screen"
# The index file's channel 6 is marked (left of the scroll bar); a click on the third item
# chooses "3".
check_pixel "channel 6 marked" "$marked_colour" $((lx + 70)) $((ly + 1 + 5 * 13 + 6))
check_pixel "channel 5 unmarked" "$info_colour" $((lx + 70)) $((ly + 1 + 4 * 13 + 6))
xdotool mousemove $((lx + 20)) $((ly + 1 + 2 * 13 + 6)) click 1
wait_list closed
check "chosen channel" "3" "$(field_text $((field_x + 30)) $((field_y + 10)))"

xdotool mousemove $((X + 467 + 8)) $((Y + 7 + 8)) click 1
wait_gone

# --- Boxes of long texts: on the screen, the text wrapped, the caption cut -------------------
make_cd "$work/long"
caption=$(printf 'Long caption %.0s' $(seq 30) | cut -c1-300)
# Words, then a run without blank that has to break inside; and a text of wide letters that
# takes more lines at the usual width than the screen holds.
text="$(printf 'A long text in words. %.0s' $(seq 20) | cut -c1-400)$(printf 'x%.0s' $(seq 200))"
wide=$(printf 'WMW MWM %.0s' $(seq 256) | cut -c1-2047)
printf '[EN]\nUname_wrong=%s\nUname_hint=%s\nUname_size=%s\nBytes=%s\n' "$caption" "$text" "$wide" "$wide" \
  >"$work/long/msg.ini"
start "$work/long" 493x249
X=265 Y=259
# Each box lies within the 1024 x 768 screen, and a click on its OK closes it.
check_on_screen() {  # check_on_screen <what>
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
  [ "$BOX_X" -ge 0 ] && [ "$BOX_Y" -ge 0 ] && [ $((BOX_X + BOX_WIDTH)) -le 1024 ] &&
    [ $((BOX_Y + BOX_HEIGHT)) -le 768 ] ||
    fail "$1: ${BOX_WIDTH}x$BOX_HEIGHT at $BOX_X,$BOX_Y, off the screen"
  echo "ok: $1 on the screen, ${BOX_WIDTH}x$BOX_HEIGHT at $BOX_X,$BOX_Y"
  xdotool mousemove $((BOX_X + BOX_WIDTH / 2)) $((BOX_Y + BOX_HEIGHT - 12 - 11)) click 1
  for _ in $(seq 30); do
    [ -z "$(timeout 2 xdotool search --onlyvisible --name '^Long caption' 2>/dev/null)" ] && return
    sleep 0.1
  done
  fail "$1: a click on OK left the box"
}
# No user name: the long caption over the wrapped text.
xdotool mousemove $((X + 169 + 95 + 40)) $((Y + 32 + 137 + 10)) click 1
box_of_setup '^Long caption'
import -window root "$artifacts/long-caption-box.png"
name=$(xdotool getwindowname "$box")
[ "${name%...}" != "$name" ] && [ "${caption#"${name%...}"}" != "$caption" ] ||
  fail "caption shown: '$name'"
echo "ok: caption cut to ${#name} characters"
check_on_screen "box with a long caption and text"
# A user name of 64 characters: the text of 4,098 wide letters and blanks.
xdotool mousemove $((X + 169 + 10 + 60)) $((Y + 32 + 31 + 77 + 11)) click 1
xdotool type "$(printf 'u%.0s' $(seq 64))"
xdotool mousemove $((X + 169 + 95 + 40)) $((Y + 32 + 137 + 10)) click 1
box_of_setup '^Long caption'
import -window root "$artifacts/long-text-box.png"
check_on_screen "box with a text taller than the screen at the usual width"

xdotool mousemove $((X + 467 + 8)) $((Y + 7 + 8)) click 1
wait_gone
