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
cat >"$work/first.txt" <<'EOF'
wait 60 Loading resources...
wait 120 Device validation:
frames 10
pointer 0 150
frames 2
click
wait 120 bTFACTORSupport:
frames 20
click
frames 4
click
frames 30
type Zed
key RETURN
frames 30
pointer 0 -150
frames 2
click
frames 4
pointer 0 -50
frames 2
click
frames 4
pointer -40 50
frames 2
click
frames 4
pointer -300 -250
frames 2
click
frames 4
pointer 0 100
frames 2
click
frames 4
pointer 0 -50
frames 2
click
frames 4
pointer -300 -250
frames 2
click
frames 4
pointer 0 50
frames 2
click
frames 4
pointer -254 150
frames 4
key K
frames 4
pointer -300 -250
frames 2
click
frames 4
pointer -300 -250
frames 2
click
frames 4
key ESCAPE
frames 4
key Y
frames 100
EOF
play_to_end "the first run" "$work/first.txt" 240
[ $rc -eq 0 ] || fail "the first run exited with $rc"
grep -q "Done. Clean exit." "$log" || fail "no clean exit in the first run's log"
grep -q "Input script finished." "$log" && fail "the program outlived its script: Y did not end it"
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
cat >"$work/second.txt" <<'EOF'
wait 60 bTFACTORSupport:
frames 20
click
frames 4
click
frames 30
down LCONTROL
frames 2
key X
frames 4
up LCONTROL
frames 10
key F9
frames 10
down LCONTROL
down LALT
frames 2
key X
frames 30
EOF
play_to_end "the second run" "$work/second.txt" 120
[ $rc -eq 255 ] || fail "Ctrl+Alt+X: the program exited with $rc, not 255"
grep -q "Crash requested." "$log" || fail "no \"Crash requested.\" in the log"
[ -s "$user/crash.Qmxdemo.log" ] || fail "no crash log in the user folder"
shopt -s nullglob
shots=("$user/"*.bmp)
[ ${#shots[@]} -eq 1 ] || fail "Ctrl+X ended the program before F9 (${#shots[@]} pictures)"
echo "startup_chain: all checks passed"
