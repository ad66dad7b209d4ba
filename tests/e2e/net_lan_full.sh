#!/usr/bin/env bash
# A full local-network game: gamedrive hosts on UDP 23006 for one player and
# is that player itself. A copy of the program, in folders of its own and
# driven by an input script, chooses "In-house multiplayer" with the search
# aimed at the loopback's broadcast address (QMXDEMO_LAN_ADDRESS), which the
# host answers with "Server is full." every second. The network screen shows
# "CLIENT failure: Server is full." once, in the picture taken while the
# search goes on; after its 5 s the copy tries to host, finds the port taken
# and stops. The picture is taken in the frame after the second refusal was
# logged: the search's 5 s run on the screen's clock, which moves at most
# half a second a frame, so the search is still on then however slowly the
# machine runs (a count of frames would come after its end on a slow one).
# Needs QMXDEMO, QMX_BINARY_DIR and QMX_DATA_DIR.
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
  echo "wait 20 > CLIENT failure: Server is full."
  # The next request is refused too: the picture at once.
  echo "wait 20 reportFailure(): CLIENT failure: Server is full."
  echo "key F9"
  echo "wait 20 > Stop."
  echo "frames 10"
} >"$work/guest.txt"

start_lan_host --max-players 1 --name Host --seconds 600

run_guest_script
kill -KILL "$hostpid"
wait "$hostpid" 2>/dev/null

glog="$work/guest/run/Qmxdemo.log"
expect_status "$glog" "Creating local client..." "Waiting for our local client to connect..." \
  "CLIENT failure: Server is full." "No replies. Creating server..." "Port 23006 is in use" "Stop."
shown=$(grep -c "> CLIENT failure: " "$glog")
refused=$(grep -c "NetHost::reportFailure(): CLIENT failure: Server is full." "$glog")
[ "$shown" -eq 1 ] || fail "$shown failure lines on the screen instead of 1"
[ "$refused" -ge 3 ] || fail "the host refused $refused requests, fewer than 3"

# The picture: the status lines stand one under the other, centred below
# the top; the failure is the third, and no fourth line follows it yet. A
# row of text has many light pixels where the stars have a few.
shopt -s nullglob
shots=("$work/guest/user/3.51/"*.bmp)
[ ${#shots[@]} -eq 1 ] || fail "${#shots[@]} pictures instead of 1"
python3 - "${shots[0]}" <<'PY' || fail "the picture does not show three status lines"
import sys
from bmp import load
w, h, pixel = load(sys.argv[1])
bands = []
for y in range(h // 3):
    if sum(1 for x in range(w // 4, w * 3 // 4) if min(pixel(x, y)) > 180) < 10:
        continue
    if bands and y <= bands[-1][1] + 4:
        bands[-1][1] = y
    else:
        bands.append([y, y])
print("status lines at rows:", bands)
sys.exit(0 if len(bands) == 3 else 1)
PY
echo "net_lan_full: all checks passed"
