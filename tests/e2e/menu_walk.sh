#!/usr/bin/env bash
# A walk through the menu screens of the real program from a fresh user folder,
# driven by an input script, once in English and once in German: the logo and
# the story clicked away, a new player named, Options with Gameplay, Controls,
# Graphics and Sound each opened and left with Back, the language dialog, Back
# to the main menu, the Credits for several seconds, the Hall of Fame, the
# Players list. The program must live through it (under the sanitizer build a
# finding ends it) and close cleanly with -U3stop. Needs QMXDEMO and
# QMX_DATA_DIR.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
e2e_workspace
cd "$work/run"

# Buttons (800 x 600 view, origin at the centre): main menu Hall of Fame
# (0, -100), Options (0, -150), Credits (0, -200); option hub Gameplay
# (0, 100), Controls (0, 50), Graphics (0, 0), Sound (0, -50), Language
# (0, -150) and its dialog's OK (0, -42); Back at (-300, -250) on every page.
cat >"$work/walk.txt" <<'EOF'
wait 120 bTFACTORSupport:
frames 20
click
frames 4
click
frames 30
type Pilot
key RETURN
frames 30
pointer 0 -150
frames 2
click
frames 20
pointer 0 100
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 50
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 0
frames 2
click
frames 20
pointer -300 -250
frames 2
click
frames 20
pointer 0 -50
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
frames 600
key ESCAPE
frames 30
pointer 0 -100
frames 2
click
frames 30
key ESCAPE
frames 30
EOF

for language in 0 2; do
  export U3_APP_DATA_PATH="$work/user-$language"
  mkdir -p "$U3_APP_DATA_PATH/3.51"
  printf '[Kez]\r\ndefaultLanguage=%d\r\n' "$language" >"$U3_APP_DATA_PATH/3.51/Qmxdemo.cfg"
  rm -f "$log"
  QMXDEMO_INPUT_SCRIPT="$work/walk.txt" "$QMXDEMO" &
  pid=$!
  wait_for_line "$log" "Input script finished." 300 || fail "language $language: the walk did not finish"
  grep -q "Input script: line" "$log" && fail "language $language: the script stopped early"
  grep -q "Changing profile to 'Pilot'" "$log" || fail "language $language: no player was named"
  timeout 20 "$QMXDEMO" -U3stop || fail "language $language: -U3stop did not exit 0"
  wait "$pid"
  rc=$?
  pid=
  [ $rc -eq 0 ] || fail "language $language: the program exited with $rc"
  grep -q "Done. Clean exit." "$log" || fail "language $language: no clean exit in the log"
done
echo "menu_walk: all checks passed"
