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
# menu_walk_web.sh walks the screens that talk to the web server and switches
# the language between starts.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
. "$lib/menu_walk.bash"
e2e_workspace
cd "$work/run"

# Buttons (800 x 600 view, origin at the centre): main menu Save the World
# (0, -50), Hall of Fame (0, -100), Options (0, -150), Credits (0, -200), the
# greeting (0, 40); bottom row Back or Cancel (-300, -250), Help (0, -250),
# Next (300, -250) and, on the controls page, Player 2 (222, -250); Start
# Game's wingman (-200, 75); the solo menu's career panel title (222, 164)
# and in it Medals (222, 100), Statistics (222, 50), Unlockables (222, 0); a
# medal at (0, -60); option hub Gameplay (0, 100), Controls (0, 50), Graphics
# (0, 0), Sound (0, -50), Network Wizard (0, -100), Language (0, -150) and its
# dialog's OK (0, -42).
shots_per_walk=24
{
  script_opening 30 "key F9"
  printf 'type Pilot\nframes 2\nkey F9\nkey RETURN\nframes 30\nkey F9\n'
  # The quit question, left with "n".
  printf 'key ESCAPE\nframes 10\nkey F9\ntype n\nframes 10\n'
  # Start Game, its Help and back; the solo menu, its career panel, the
  # medals (one hovered), statistics and unlockables.
  shown_at 0 -50
  shown_at 0 -250
  script_click -300 -250
  shown_at 300 -250
  shown_at 222 164
  shown_at 222 100
  printf 'pointer 0 -60\nframes 30\nkey F9\n'
  script_click -300 -250
  shown_at 222 50
  script_click -300 -250
  shown_at 222 0
  script_click -300 -250
  script_click -300 -250
  # The wingman's game settings.
  script_click -200 75 4
  shown_at 300 -250
  script_click -300 -250
  script_click -300 -250
  # Options: Gameplay, Controls (and the second player's), Graphics, Sound,
  # the Network Wizard's first page, the language dialog.
  shown_at 0 -150
  shown_at 0 100
  script_click -300 -250
  shown_at 0 50
  shown_at 222 -250
  printf 'key ESCAPE\nframes 20\n'
  script_click -300 -250
  shown_at 0 0
  script_click -300 -250
  shown_at 0 -50
  script_click -300 -250
  shown_at 0 -100
  printf 'key ESCAPE\nframes 20\n'
  shown_at 0 -150
  script_click 0 -42
  script_click -300 -250
  # The Credits after several seconds, the Hall of Fame, the Players list.
  shown_at 0 -200 300
  printf 'key ESCAPE\nframes 30\n'
  shown_at 0 -100 30
  printf 'key ESCAPE\nframes 30\n'
  shown_at 0 40
} >"$work/walk.txt"

# The Japanese edition (one language, its glyphs in an archive of their own):
# the main menu once a player is named.
{
  script_new_player Pilot
  echo "key F9"
} >"$work/walk-ja.txt"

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
