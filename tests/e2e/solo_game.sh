#!/usr/bin/env bash
# A solo game in the real program, driven by an input script from a user folder
# with one player (the main menu asks for no name):
#   by keys 'S' (Save the World), 'N' (Next on the game-type menu with the solo
#   entry chosen), 'N' (Next on the solo menu): the net manager starts the game
#   ("Starting net manager for gametype 0, bFriendsGame=0", "...bDoNotMatch=0",
#   "State=6", "State=7", "> Play!" in this order); the opening story break is clicked
#   away; F9 takes a picture that shows the player's panel at the top-left
#   corner; Escape opens the pause; a click on "Quit game" ends the game ("> User
#   requested exit.", "State=8", "> Stop.", "Resetting...", "Reset OK."); then
#   Escape closes the game-type menu, Escape and 'Y' end the program: exit 0
#   after a clean shutdown, before the script ran out.
# A second run plays back a damaged recording from the game-type menu
# ('P', 'N'): "> Playback finished." and state 8; Cancel returns to the
# game-type menu and the program ends as before, with exit 0.
# Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace 60
english_player Pilot

# These whole log messages (after the time column) in this order, others
# between them.
expect_in_order() {  # label, message...
  local label=$1
  shift
  python3 - "$log" "$@" <<'PY' || fail "$label: the log lines are not as expected"
import sys
messages = [l.rstrip("\r").split("\t", 1)[-1] for l in open(sys.argv[1], encoding="latin-1").read().split("\n")]
at = 0
for line in sys.argv[2:]:
    try:
        at = messages.index(line, at) + 1
    except ValueError:
        sys.exit(f"missing, or out of order: {line!r}")
PY
}

# The logo and the opening story are skipped by a click each. The pause drops
# a press in its first 0.75 s (the program's frames are 0.01 s long here, so
# 100 frames are enough). "Quit game" stands at (0, -25) on the pause.
{
  script_opening
  printf 'type S\nframes 10\ntype N\nframes 10\ntype N\nwait 60 > Play!\nframes 50\n'
  printf '# The opening story break goes a scene a click.\n'
  printf 'click\nframes 20\nclick\nframes 20\nclick\nframes 20\nclick\nframes 200\n'
  printf 'key F9\nframes 10\nkey ESCAPE\nframes 100\n'
  script_click 0 -25 0
  printf 'wait 20 Reset OK.\nframes 20\n'
  script_leave_menus
} >"$work/solo.txt"
run_to_end "solo game" "$work/solo.txt" 300
# The F9 picture of the game: the first player's panel, framed in its light
# blue, spans the top-left corner; the top-right corner, where a second
# player's would stand, has none of that colour.
shopt -s nullglob
shots=("$user/"*.bmp)
[ ${#shots[@]} -eq 1 ] || fail "solo game: ${#shots[@]} pictures instead of 1"
python3 - "${shots[0]}" <<'PY' || fail "solo game: no player panel at the top-left corner"
import sys
from bmp import load
w, h, pixel = load(sys.argv[1])
def framed(x0, x1):
    return sum(1 for x in range(x0, x1) for y in range(0, 40)
               if all(abs(a - b) <= 24 for a, b in zip(pixel(x, y), (192, 128, 80))))
left, right = framed(0, 300), framed(w - 300, w)
print(f"panel frame pixels: {left} at the top left, {right} at the top right")
sys.exit(0 if left >= 200 and right < 20 else 1)
PY
expect_in_order "solo game" \
  "ContextStartGame::tickContents(): Starting net manager for gametype 0, bFriendsGame=0" \
  "ContextNetManager::ContextNetManager(): Starting net manager for gametype 0, bFriendsGame=0, bDoNotMatch=0" \
  "ContextNetManager::onStateChange(): State=6" \
  "ContextNetManager::onStateChange(): State=7" \
  "MessageViewer::addMessage(): > Play!" \
  "MessageViewer::addMessage(): > User requested exit." \
  "ContextNetManager::onStateChange(): State=8" \
  "MessageViewer::addMessage(): > Stop." \
  "ContextNetManager::reset(): Resetting..." \
  "ContextNetManager::reset(): Reset OK." \
  "Kez::~Kez(): Done. Clean exit."

# ---- a damaged recording: the right header, then a record whose length is
# far beyond any message, and a few stray bytes ----
python3 - "$user/crash.Qmxdemo.net" <<'PY'
import struct, sys
head = b"Qmxdemo".ljust(32, b"\0") + b"3.51".ljust(16, b"\0") + struct.pack("<I", 7)
open(sys.argv[1], "wb").write(head + struct.pack("<dI", 0.5, 0x7FFFFFF0) + b"\1\2\3")
PY
# Playback is the game-type menu's last entry ('P'); Cancel stands at
# (-300, -250) on the net manager.
{
  script_opening
  printf 'type S\nframes 10\ntype P\nframes 4\ntype N\nwait 60 > Playback finished.\nframes 20\n'
  script_click -300 -250
  script_leave_menus
} >"$work/playback.txt"
run_to_end "playback" "$work/playback.txt" 300
expect_in_order "playback" \
  "ContextStartGame::tickContents(): Starting net manager for gametype 4, bFriendsGame=0" \
  "ContextNetManager::ContextNetManager(): Starting net manager for gametype 4, bFriendsGame=0, bDoNotMatch=0" \
  "MessageViewer::addMessage(): > Playback finished." \
  "ContextNetManager::onStateChange(): State=8" \
  "ContextNetManager::reset(): Resetting..." \
  "ContextNetManager::reset(): Reset OK." \
  "Kez::~Kez(): Done. Clean exit."

echo "solo_game: all checks passed"
