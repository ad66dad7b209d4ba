#!/usr/bin/env bash
# The rest of the walk through the front-end screens (menu_walk.sh has the
# menus): the screens that talk to the web server, and the language switched
# at each start. One fresh user folder, its runs one after the other against
# the web stand-in (answering a master-server address), each driven by an
# input script with an F9 picture of each screen:
#   the language question (English), a new player, the Network Wizard from
#   Options with its connection test, speed test and, when the speed test
#   passes, its configuration page and map;
#   the error report at the next start (a crash log left behind), the Hall of
#   Fame's score upload and reset, the career upload, the Players list with a
#   player added and deleted, the language dialog;
#   three more starts, each answering the language question with another
#   language: French with the options pages each opened and left and the
#   Credits for several seconds, Italian with the Hall of Fame, Spanish with
#   Start Game; the language dialog between them.
# The program must live through each run (under the sanitizer build a
# finding ends it), take every picture and close cleanly with -U3stop. Needs
# QMXDEMO, QMX_WEB_STANDIN and QMX_DATA_DIR; with QMX_MENU_WALK_PICTURES
# naming a folder, the pictures are copied there to be looked at. The
# connection test binds the local-network port for a moment.
set -u
lib="$(cd "$(dirname "${BASH_SOURCE[0]}")/lib" && pwd)"
. "$lib/common.bash"
. "$lib/menu_walk.bash"
web_workspace

# Buttons as in menu_walk.sh; besides them the Hall of Fame's "Upload
# scores" (0, 175) and "Reset scores" (256, 175), its OK (0, -250); the
# career panel's "Upload career" (222, -50); the Players list's Add
# (-136, -128), Delete (0, -128) and Done (136, -128); the wizard's map point
# (128, 64).
export U3_APP_DATA_PATH="$work/user-web"
web="$U3_APP_DATA_PATH/3.51"
start_web web --body "127.0.0.1:27900"

# The first start: the language question (English), a new player, then the
# Network Wizard from Options: its first page, the connection test (Next),
# the speed test (Next); when that passes, the configuration page (Next) and
# the map (a click, Finish). The speed test measures this machine in real
# time, so its verdict may keep Next disabled: the clicks then find nothing
# and the pictures show the speed test's page again.
{
  script_language
  echo "key F9"
  script_new_player Pilot
  shown_at 0 -150
  shown_at 0 -100
  script_click 300 -250 0
  printf 'wait 60 > Done.\nframes 10\nkey F9\n'
  script_click 300 -250 0
  printf 'wait 60 > Average frames per second:\nframes 10\nkey F9\n'
  shown_at 300 -250
  shown_at 300 -250
  shown_at 128 64 4
  shown_at 300 -250
} >"$work/wizard.txt"
walk "the network wizard" "$work/wizard.txt"
grep -q "MessageViewer::addMessage(): > Success." "$log" && echo "menu_walk_web: the speed test passed" ||
  echo "menu_walk_web: the speed test did not pass: the configuration page and the map were not reached"
pictures "the network wizard" "$U3_APP_DATA_PATH" 9 web1

# The network set up whatever the speed test said, and a crash left behind.
python3 - "$web" <<'PY' || fail "could not seed the user folder"
import sys
user = sys.argv[1]
hst = bytearray(open(user + "/Qmxdemo.hst", "rb").read())
hst[799] = 1                                  # the network is set up
open(user + "/Qmxdemo.hst", "wb").write(hst)
open(user + "/crash.Qmxdemo.log", "wb").write(b"the log of a crashed run\n" * 4)
PY

# The next start: the error report (Next, Finish); the Hall of Fame's score
# upload (Next, Finish) and its reset question (OK); the career upload from
# the solo menu's career panel (Next, Finish); the Players list with a player
# added (the new-player page) and deleted again; the language dialog.
{
  printf 'wait 120 bTFACTORSupport:\nframes 10\nkey F9\n'
  script_click 300 -250 0
  printf 'wait 60 > Done\nframes 10\nkey F9\n'
  script_click 300 -250
  printf 'click\nframes 4\nclick\nframes 30\nkey F9\n'
  shown_at 0 -100 10
  shown_at 0 175 10
  script_click 300 -250 0
  printf 'wait 60 > Done.\nframes 10\nkey F9\n'
  script_click 300 -250 10
  shown_at 256 175 10
  script_click 0 -250 10
  printf 'type S\nframes 10\ntype N\nframes 10\n'
  script_click 222 164 10
  shown_at 222 -50 10
  script_click 300 -250 0
  printf 'wait 60 > Done.\nframes 10\nkey F9\n'
  script_click 300 -250 10
  script_click -300 -250
  script_click -300 -250
  shown_at 0 40
  shown_at -136 -128
  printf 'type Second\nframes 2\nkey F9\nkey RETURN\nframes 20\nkey F9\n'
  shown_at 0 40
  shown_at 0 -128
  script_click 136 -128
  script_click 0 -150
  shown_at 0 -150
  script_click 0 -42
  script_click -300 -250
} >"$work/uploads.txt"
walk "the uploads" "$work/uploads.txt"
pictures "the uploads" "$U3_APP_DATA_PATH" 16 web2
[ -e "$web/crash.Qmxdemo.log" ] && fail "the uploads: the error report left the crash log"
requests=("$work/web/"request-*.bin)
[ ${#requests[@]} -eq 4 ] || fail "the uploads: ${#requests[@]} requests to the stand-in instead of 4"

# Each next start asks the language again: French, with the credits path
# (every options page opened and left with Back, back to the menu, the
# Credits for several seconds), then the language dialog; the fourth
# language with the Hall of Fame, then the dialog; the fifth with Start Game.
for language in 1 3 4; do
  {
    script_language $language
    script_opening
    echo "key F9"
    case $language in
      1)
        script_click 0 -150
        for page in "0 100" "0 50" "0 0" "0 -50"; do
          script_click $page
          script_click -300 -250
        done
        script_click -300 -250
        shown_at 0 -200 400
        printf 'key ESCAPE\nframes 30\n' ;;
      3)
        shown_at 0 -100 30
        printf 'key ESCAPE\nframes 30\n' ;;
      4)
        shown_at 0 -50 ;;
    esac
    if [ $language != 4 ]; then
      script_click 0 -150
      shown_at 0 -150
      script_click 0 -42
      script_click -300 -250
    fi
  } >"$work/language-$language.txt"
  walk "language $language chosen" "$work/language-$language.txt"
  pictures "language $language chosen" "$U3_APP_DATA_PATH" $((language == 4 ? 2 : 3)) "web-language$language"
done
echo "menu_walk_web: all checks passed"
