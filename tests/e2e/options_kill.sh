#!/usr/bin/env bash
# An option is on disk as soon as it is changed, and a closed terminal or
# Ctrl+C ends the program through its clean exit:
#   1. From a user folder with one player: Options, Sound, the sound slider's
#      left arrow and "In-game music"; the program is killed with SIGKILL while
#      the page is open: Qmxdemo.hst holds sound volume 23 and in-game music
#      off.
#   2. The program started again ends on SIGHUP with exit 0 and "Done. Clean
#      exit." in its log; the record still holds both changes.
#   3. Started as from a terminal (SIGINT at its default), it ends on Ctrl+C
#      at the main menu the same way.
# Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace 60
english_player Pilot
cd "$work/run"

# The sound volume and the in-game music switch as the record on disk has them.
sound() {
  python3 - "$user/Qmxdemo.hst" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert len(b) == 932, len(b)
print(f"volume {struct.unpack_from('<i', b, 748)[0]} music {b[756]}")
PY
}

# ---- 1. two changes on the Sound page, then SIGKILL ----
{
  script_opening
  script_click 0 -150   # "Options..." on the main menu
  script_click 0 -50    # "Sound" on the hub
  script_click -40 50   # the sound slider's left arrow
  script_click -39 -50  # "In-game music"
} >"$work/options.txt"
play_script "options" "$work/options.txt"
kill -9 "$pid"
wait "$pid"
rc=$?
pid=
[ $rc -eq 137 ] || fail "options: the program ended with $rc, not by SIGKILL"
got=$(sound) || fail "options: Qmxdemo.hst is not a record"
[ "$got" = "volume 23 music 0" ] || fail "options: Qmxdemo.hst holds '$got'"

# ---- 2. a closed terminal ----
rm -f "$log"
"$QMXDEMO" &
pid=$!
wait_for_line "$log" "Entering game loop." 60 || fail "hang-up: the program never entered the game loop"
kill -HUP "$pid"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || fail "hang-up: the program exited with $rc"
grep -q "Done. Clean exit." "$log" || fail "hang-up: no clean exit in the log"
got=$(sound) || fail "hang-up: Qmxdemo.hst is not a record"
[ "$got" = "volume 23 music 0" ] || fail "hang-up: Qmxdemo.hst holds '$got'"

# ---- 3. Ctrl+C at the main menu ----
script_opening >"$work/opening.txt"
rm -f "$log"
(cd "$work/run" && QMXDEMO_INPUT_SCRIPT="$work/opening.txt" exec env --default-signal=INT "$QMXDEMO") &
pid=$!
wait_for_line "$log" "Input script finished." 300 || fail "Ctrl+C: the opening did not finish"
grep -q "Input script: line" "$log" && fail "Ctrl+C: the opening stopped early"
kill -INT "$pid"
wait "$pid"
rc=$?
pid=
[ $rc -eq 0 ] || fail "Ctrl+C: the program exited with $rc"
tail -n 1 "$log" | grep -q $'\tKez::~Kez(): Done. Clean exit.\r$' || fail "Ctrl+C: the log does not end with a clean exit"
got=$(sound) || fail "Ctrl+C: Qmxdemo.hst is not a record"
[ "$got" = "volume 23 music 0" ] || fail "Ctrl+C: Qmxdemo.hst holds '$got'"
echo "options_kill: all checks passed"
