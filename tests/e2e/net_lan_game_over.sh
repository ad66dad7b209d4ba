#!/usr/bin/env bash
# A local-network game played to its end on a guest: gamedrive hosts on UDP
# 23006 with --game-over (the game is lost as soon as the guest plays). A copy
# of the program, in folders of its own and driven by an input script,
# chooses "In-house multiplayer" with the search aimed at the loopback's
# broadcast address (QMXDEMO_LAN_ADDRESS), clicks the opening story away and
# plays until the game is over. After "Game over." its network screen shows
# its status lines, "Try again" and Cancel, in F9 pictures 0.6 s and 2 s
# later (the game-over transition had covered the screen, and closes again
# within a second when it is left half open); Cancel goes back to the
# game-type menu, whose Next button the third picture shows. Needs QMXDEMO,
# QMX_BINARY_DIR and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/netplay.bash"
e2e_scratch
hostpid=
fail() { fail_guest_of_lan_host "$@"; }
export QMXDEMO_LAN_ADDRESS=127.255.255.255

make_copy "$work/guest" Guest "" 2
{
  network_game_script 0
  echo "wait 60 > Play!"
  story_clicks
  echo "wait 60 > Game over."
  # The pointer away from the buttons, which the pictures look at.
  echo "pointer 0 -150"
  echo "frames 40"
  echo "key F9"
  echo "frames 90"
  echo "key F9"
  script_click -300 -250 60
  echo "key F9"
  echo "frames 10"
} >"$work/guest.txt"

start_lan_host --max-players 2 --seconds 600 --end-after-leaves 1 --game-over

run_guest_script
# The guest left: the host ends by itself.
wait "$hostpid" || fail "the host ended with status $?"
hostpid=

glog="$work/guest/run/Qmxdemo.log"
expect_status "$glog" "Creating local client..." "Waiting for our local client to connect..." "Play!" \
  "Game over." "Stop."
grep -q "No replies" "$glog" && fail "the guest did not find the host"
# Cancel closed the network screen: its reset when it stopped, and again as
# it went.
resets=$(sed -n '/> Stop\./,$p' "$glog" | grep -c "ContextNetManager::reset(): Resetting...")
[ "$resets" -eq 2 ] || fail "$resets resets after the stop instead of 2"

shopt -s nullglob
shots=("$work/guest/user/3.51/"*.bmp)
[ ${#shots[@]} -eq 3 ] || fail "${#shots[@]} pictures instead of 3"
if [ -n "${QMX_KEEP_PICTURES:-}" ]; then mkdir -p "$QMX_KEEP_PICTURES" && cp "${shots[@]}" "$QMX_KEEP_PICTURES"/; fi
python3 - "${shots[@]}" <<'PY' || fail "the pictures do not show the network screen, then the game-type menu"
import sys
from bmp import load

def view(path):
    """The brightest channel of the picture, and a counter of the light
    pixels in a box of the 800 x 600 view (x right, y up from the centre):
    text and the buttons' captions and rims; a star here and there."""
    w, h, pixel = load(path)
    def light(x0, y0, x1, y1):
        n = 0
        for vy in range(y0, y1):
            for vx in range(x0, x1):
                n += max(pixel(w // 2 + vx * w // 800, h // 2 - vy * h // 600)) > 150
        return n
    brightest = max(max(pixel(x, y)) for y in range(0, h, 2) for x in range(0, w, 2))
    return brightest, light

for name, path in (("0.6 s after the game over", sys.argv[1]), ("2 s after it", sys.argv[2])):
    brightest, light = view(path)
    lines, cancel, again, nxt = (light(-200, 80, 200, 280), light(-360, -265, -240, -235),
                                 light(-120, -265, 120, -235), light(240, -265, 360, -235))
    print(f"{name}: brightest {brightest}, status lines {lines}, Cancel {cancel}, Try again {again}, Next {nxt}")
    if brightest < 150 or lines < 500 or cancel < 100 or again < 100 or nxt > 30:
        sys.exit(f"{name}: not the network screen")
brightest, light = view(sys.argv[3])
nxt = light(240, -265, 360, -235)
print(f"after Cancel: brightest {brightest}, Next {nxt}")
sys.exit(0 if nxt >= 100 else "after Cancel: no Next button")
PY
echo "net_lan_game_over: all checks passed"
