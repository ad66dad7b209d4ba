#!/usr/bin/env bash
# The start-up chain in the real program from a fresh user folder, driven by an
# input script: the language question answered with English, the logo and the
# opening story skipped by the mouse, a name typed when the main menu asks for
# one, the Sound, Gameplay and Controls pages reached through "Options..." (a
# click on the sound volume's left arrow, the cheats check box, Move up bound to
# K by hovering its row), back to the main menu, Escape and Y: exit 0 after a
# clean shutdown. Then the settings file holds defaultLanguage=0, the profiles
# file holds the player as the current profile, and the configuration record
# holds the in-game help on and the three changed values.
# A second run from that folder: Ctrl+X on the main menu does nothing, and
# Ctrl+Alt+X ends the program through the fatal-error path: status 255,
# "Crash requested." in the log and the crash log in the user folder.
# Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
e2e_workspace
export U3_APP_DATA_PATH="$work/user"
mkdir -p "$work/user"
user="$work/user/3.51"

# The option rows: "Options..." at (0, -150) on the main menu; on the options
# page Gameplay (0, 100), Controls (0, 50), Sound (0, -50); each page's Back at
# (-300, -250). The sound volume's left arrow lies 104 units left of its centre
# (64, 50); the cheats box is at (0, -50); player 1's Move up row at (-254, 150).
{
  script_language
  script_new_player Zed
  for at in "0 -150" "0 -50" "-40 50" "-300 -250" "0 100" "0 -50" "-300 -250" "0 50"; do
    script_click $at 4
  done
  printf 'pointer -254 150\nframes 4\nkey K\nframes 4\n'
  script_click -300 -250 4
  script_click -300 -250 4
  printf 'key ESCAPE\nframes 4\nkey Y\nframes 100\n'
} >"$work/first.txt"
run_to_end "the first run" "$work/first.txt" 240
tr -d '\r' <"$user/Qmxdemo.cfg" | grep -qx "defaultLanguage=0" || fail "the settings file holds no defaultLanguage=0"
python3 - "$user/Qmxdemo.pro" "$user/Qmxdemo.hst" <<'PY' || fail "the player's files do not hold what the run chose"
import struct, sys, zlib
pro = open(sys.argv[1], 'rb').read()
image = zlib.decompress(pro[64:])
current = struct.unpack_from('<i', image, 68)[0]
name = image[72 + 224 * current:72 + 224 * current + 16].split(b'\0')[0]
ok = True
def check(what, got, want):
    global ok
    if got != want:
        print(f"{what}: {got!r}, expected {want!r}")
        ok = False
check("current profile's name", name, b'Zed')
hst = open(sys.argv[2], 'rb').read()
i = lambda o: struct.unpack_from('<i', hst, o)[0]
check("inGameHelp", hst[765], 1)
check("soundVolume", i(748), 23)
check("allowCheats", hst[764], 1)
check("Move up of player 1", i(848 + 4 * 4), 0x25)
sys.exit(0 if ok else 1)
PY

# The second run: the language is known and the profile exists, so the main
# menu comes after the logo and the story with nothing over it.
{
  script_opening
  printf 'down LCONTROL\nframes 2\nkey X\nframes 4\nup LCONTROL\nframes 10\nkey F9\nframes 10\n'
  printf 'down LCONTROL\ndown LALT\nframes 2\nkey X\nframes 30\n'
} >"$work/second.txt"
play_to_end "the second run" "$work/second.txt" 120
[ $rc -eq 255 ] || fail "Ctrl+Alt+X: the program exited with $rc, not 255"
grep -q "Crash requested." "$log" || fail "no \"Crash requested.\" in the log"
[ -s "$user/crash.Qmxdemo.log" ] || fail "no crash log in the user folder"
shopt -s nullglob
shots=("$user/"*.bmp)
[ ${#shots[@]} -eq 1 ] || fail "Ctrl+X ended the program before F9 (${#shots[@]} pictures)"
echo "startup_chain: all checks passed"
