#!/usr/bin/env bash
# What a player gains is on disk when it is gained, not at a clean exit: a
# program killed with SIGKILL (no exit code runs) leaves a profiles file and a
# record that hold it.
#   1. The real program from a fresh user folder: the main menu asks for a
#      name, "Zed" is typed; the program is killed: Qmxdemo.pro holds Zed as
#      the current player.
#   2. gamedrive plays Zed's solo game from stage 118 to its end, shooting
#      every enemy as it comes (what the real program would take minutes to
#      draw), and is killed once the game is over: Qmxdemo.hst holds Zed's
#      hall-of-fame entry, Qmxdemo.pro Zed and the entry's place.
#   3. The real program reads both back: Zed is the current player, nothing
#      is repaired or kept aside as damaged.
# Needs QMXDEMO, QMX_DATA_DIR and QMX_BINARY_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace 60
GAMEDRIVE="$QMX_BINARY_DIR/tools/gamedrive/gamedrive"
english_user
cd "$work/run"

# The profiles file's players, current player and last hall-of-fame rank,
# after checking its signature: "current NAME rank R players A,B".
profiles() {
  python3 - "$user/Qmxdemo.pro" <<'PY'
import struct, sys
from profiles_file import image, name
image = image(open(sys.argv[1], 'rb').read())
rank, current = struct.unpack_from('<i', image, 0)[0], struct.unpack_from('<i', image, 68)[0]
names = [name(image, i).decode('latin-1') for i in range(10)]
print(f"current {names[current]} rank {rank} players {','.join(n for n in names if n)}")
PY
}

# Kills the program in `pid` with SIGKILL and expects it to die of it.
kill_hard() {  # label
  kill -9 "$pid"
  wait "$pid"
  local rc=$?
  pid=
  [ $rc -eq 137 ] || fail "$1: the program ended with $rc, not by SIGKILL"
}

# ---- 1. a new player, then SIGKILL ----
script_new_player Zed 10 >"$work/name.txt"
play_script "naming" "$work/name.txt"
grep -q "Changing profile to 'Zed'" "$log" || fail "naming: no player was named"
kill_hard "naming"
got=$(profiles) || fail "naming: Qmxdemo.pro is not a signed profiles file"
[ "$got" = "current Zed rank -1 players Zed" ] || fail "naming: Qmxdemo.pro holds '$got'"

# ---- 2. a game to its end, then SIGKILL ----
"$GAMEDRIVE" solo --name Zed --from-stage 118 --instant-kill --hold >"$work/drive.out" 2>"$work/drive.err" &
pid=$!
wait_for_line "$work/drive.out" "^held$" 120 || { cat "$work/drive.err"; fail "game: gamedrive did not finish the game"; }
kill_hard "game"
grep "^gamedrive:" "$work/drive.err" && fail "game: the game did not end as won"
# Zed's entry in the hall of fame, and its place as the profiles file has it.
place=$(python3 - "$user/Qmxdemo.hst" <<'PY'
import struct, sys
b = open(sys.argv[1], 'rb').read()
assert len(b) == 932, len(b)
entries = [(b[o:o + 16].split(b'\0')[0], *struct.unpack_from('<iii', b, o + 16)) for o in range(88, 728, 64)]
places = [i for i, e in enumerate(entries) if e[0] == b'Zed']
assert len(places) == 1, entries
name, score, stage, difficulty = entries[places[0]]
assert stage >= 118 and score > 0, entries[places[0]]
assert [e[1] for e in entries] == sorted((e[1] for e in entries), reverse=True), entries
print(places[0])
PY
) || fail "game: Qmxdemo.hst does not hold one entry of Zed's"
got=$(profiles) || fail "game: Qmxdemo.pro is not a signed profiles file"
[ "$got" = "current Zed rank $place players Zed" ] || fail "game: Qmxdemo.pro holds '$got', Zed's entry is place $place"

# ---- 3. the program reads both back ----
run_once "$log" "reading back" "Global initialization complete at t="
grep -q "Changing profile to 'Zed'" "$log" || fail "reading back: Zed is not the current player"
grep -q "Configuration::load()\|ProfileManager::load()" "$log" && fail "reading back: a file needed repairs"
ls "$user"/*.damaged >/dev/null 2>&1 && fail "reading back: a file was kept as damaged"
echo "player_files_kill: all checks passed"
