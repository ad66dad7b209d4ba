#!/usr/bin/env bash
# A walk through the front-end screens of the real program from a fresh user
# folder, driven by an input script, once in English and once in German, with
# an F9 picture of each screen: the logo, a new player named, the main menu,
# the quit question (left with "n"), Start Game, its Help page, the solo menu
# with the career panel opened, the medals (one hovered), statistics and
# unlockables, the wingman's game settings, Options with Gameplay, Controls
# (and the second player's), Graphics, Sound, the Network Wizard's first page
# (left with Escape), the language dialog, the Credits after several seconds,
# the Hall of Fame and the Players list. Then the Japanese edition's main
# menu. The program must live through it (under the sanitizer build a finding
# ends it), take every picture and close cleanly with -U3stop. Needs QMXDEMO
# and QMX_DATA_DIR; with QMX_MENU_WALK_PICTURES naming a folder, the pictures
# are copied there (language number, then the order taken) to be looked at.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
e2e_workspace
cd "$work/run"

# Buttons (800 x 600 view, origin at the centre): main menu Save the World
# (0, -50), Hall of Fame (0, -100), Options (0, -150), Credits (0, -200), the
# greeting (0, 40); bottom row Back or Cancel (-300, -250), Help (0, -250),
# Next (300, -250) and, on the controls page, Player 2 (222, -250); Start
# Game's wingman (-200, 105); the solo menu's career panel title (222, 164)
# and in it Medals (222, 100), Statistics (222, 50), Unlockables (222, 0); a
# medal at (0, -60); option hub Gameplay (0, 100), Controls (0, 50), Graphics
# (0, 0), Sound (0, -50), Network Wizard (0, -100), Language (0, -150) and its
# dialog's OK (0, -42).
shots_per_walk=24
cat >"$work/walk.txt" <<'EOF'
wait 120 bTFACTORSupport:
frames 20
key F9
click
frames 4
click
frames 30
type Pilot
frames 2
key F9
key RETURN
frames 30
key F9
key ESCAPE
frames 10
key F9
type n
frames 10
pointer 0 -50
frames 2
click
frames 20
key F9
pointer 0 -250
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 300 -250
frames 2
click
frames 20
key F9
pointer 222 164
frames 2
click
frames 20
key F9
pointer 222 100
frames 2
click
frames 20
key F9
pointer 0 -60
frames 30
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 222 50
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 222 0
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer -200 105
frames 2
click
frames 4
pointer 300 -250
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 -150
frames 2
click
frames 20
key F9
pointer 0 100
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 0 50
frames 2
click
frames 20
key F9
pointer 222 -250
frames 2
click
frames 20
key F9
key ESCAPE
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 0
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 0 -50
frames 2
click
frames 20
key F9
pointer -300 -250
frames 2
click
frames 20
pointer 0 -100
frames 2
click
frames 20
key F9
key ESCAPE
frames 20
pointer 0 -150
frames 2
click
frames 20
key F9
pointer 0 -42
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 -200
frames 2
click
frames 300
key F9
key ESCAPE
frames 30
pointer 0 -100
frames 2
click
frames 30
key F9
key ESCAPE
frames 30
pointer 0 40
frames 2
click
frames 20
key F9
EOF

# The Japanese edition (one language, its glyphs in an archive of their own):
# the main menu once a player is named.
cat >"$work/walk-ja.txt" <<'EOF'
wait 120 bTFACTORSupport:
frames 20
click
frames 4
click
frames 30
type Pilot
key RETURN
frames 30
key F9
EOF

# Plays a script into the program and waits for its end; then stops the
# program with -U3stop and expects a clean exit.
walk() {  # label, script
  rm -f "$log"
  QMXDEMO_INPUT_SCRIPT="$2" "$QMXDEMO" &
  pid=$!
  wait_for_line "$log" "Input script finished." 300 || fail "$1: the walk did not finish"
  grep -q "Input script: line" "$log" && fail "$1: the script stopped early"
  grep -q "Changing profile to 'Pilot'" "$log" || fail "$1: no player was named"
  timeout 20 "$QMXDEMO" -U3stop || fail "$1: -U3stop did not exit 0"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq 0 ] || fail "$1: the program exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "$1: no clean exit in the log"
}

# Every F9 gave a picture (a screen the walk did not reach would have sent its
# clicks elsewhere, and a button that ends the program would have cut the walk
# short); they are copied out, in the order taken, when asked.
pictures() {  # label, user data folder, count, prefix
  local shots
  mapfile -t shots < <(cd "$2/3.51" && ls -- *.bmp 2>/dev/null | awk '{ t = $NF; sub(/\.bmp$/, "", t); print t "\t" $0 }' |
    sort -n | cut -f2-)
  if [ -n "${QMX_MENU_WALK_PICTURES:-}" ]; then
    mkdir -p "$QMX_MENU_WALK_PICTURES"
    local n=0 f
    for f in "${shots[@]}"; do
      n=$((n + 1))
      cp "$2/3.51/$f" "$QMX_MENU_WALK_PICTURES/$4-$(printf %02d $n).bmp"
    done
  fi
  [ ${#shots[@]} -eq "$3" ] || fail "$1: ${#shots[@]} pictures instead of $3"
}

for language in 0 2; do
  export U3_APP_DATA_PATH="$work/user-$language"
  mkdir -p "$U3_APP_DATA_PATH/3.51"
  printf '[Kez]\r\ndefaultLanguage=%d\r\n' "$language" >"$U3_APP_DATA_PATH/3.51/Qmxdemo.cfg"
  walk "language $language" "$work/walk.txt"
  pictures "language $language" "$U3_APP_DATA_PATH" $shots_per_walk "$language"
done

export U3_APP_DATA_PATH="$work/user-ja"
printf '[Language]\r\nbMultilanguage=No\r\nsingleLanguage=5\r\n\r\n[Edition]\r\nbHoliday=No\r\n' >Qmxdemo.cfg.static
walk "Japanese edition" "$work/walk-ja.txt"
grep -q "Single language mode (5)." "$log" || fail "Japanese edition: not in Japanese"
pictures "Japanese edition" "$U3_APP_DATA_PATH" 1 5
echo "menu_walk: all checks passed"
