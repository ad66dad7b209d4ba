#!/usr/bin/env bash
# Two copies of the program on one machine, each in folders of its own and
# driven by an input script, start an "Internet multiplayer" game and are
# matched through the master-server stand-in: both reach "Play!", the first
# registrant with "Game will be hosted on this computer.", the other with
# "Game is hosted remotely.". The stand-in logs both registrations and, with
# maximum players 3, the host's heartbeats in play (hosting flag, two
# players). When the host quits, the guest shows the quit text and "Stop.".
# The host's first heartbeat in play is due a second of its game clock after
# its own client joined, at any frame rate; the script waits for it with a
# limit that only ends a run that went wrong. Needs QMXDEMO,
# QMX_MASTER_STANDIN and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/netplay.bash"
e2e_scratch
fail() {
  echo "FAIL: $*"
  echo "--- master"; cat "$work/master.log" 2>/dev/null
  for c in first second; do echo "--- $c"; tail -n 40 "$work/$c/run/Qmxdemo.log" 2>/dev/null; done
  exit 1
}

"$QMX_MASTER_STANDIN" --interval 5 --log "$work/master.log" --seconds 500 >"$work/master.out" &
pids+=($!)
wait_for_line "$work/master.out" "^port " 20 || fail "the master stand-in reported no port"
master="127.0.0.1:$(sed -n 's/^port //p' "$work/master.out")"

make_copy "$work/first" First "$master" 3
make_copy "$work/second" Second "$master" 3

# "Internet multiplayer" is the fifth entry, at y = -150.
{ network_game_script -150; echo "wait 60 > Play!"; story_clicks; echo "frames 4000"; } >"$work/first.txt"
{ network_game_script -150; echo "wait 60 > Play!"; story_clicks; echo "frames 4000"; } >"$work/second.txt"

start_copy "$work/first" "$work/first.txt" firstpid
wait_for_line "$work/master.log" "^registered " 120 || fail "the first copy did not register"
start_copy "$work/second" "$work/second.txt" secondpid
wait_for_line "$work/master.log" "^match " 120 || fail "no match"
wait_for_line "$work/first/run/Qmxdemo.log" "> Play!" 60 || fail "the host did not play"
wait_for_line "$work/second/run/Qmxdemo.log" "> Play!" 60 || fail "the guest did not play"
wait_for_line "$work/master.log" "^heartbeat from .* hosting=1 reply=0 " 120 ||
  fail "no heartbeat of the host in play"
# Its game began with both players connected: a guest the host dropped
# since (no word from it for 5 s) would show here as one player.
beat=$(grep -m 1 "^heartbeat from .* hosting=1 reply=0 " "$work/master.log")
case "$beat" in
  *" players=2 max=3 "*) ;;
  *) fail "the host's first heartbeat in play does not count two players: $beat" ;;
esac

expect_status "$work/first/run/Qmxdemo.log" "Registering..." "Sucessful registration!" "Waiting for match..." \
  "Matched with: 127.0.0.1:" "Game will be hosted on this computer." "Waiting for remote client..." \
  "Creating local client..." "Play!"
expect_status "$work/second/run/Qmxdemo.log" "Registering..." "Sucessful registration!" "Waiting for match..." \
  "Matched with: 127.0.0.1:" "Game is hosted remotely." "Creating local client..." "Play!"
regs=$(grep -c "^heartbeat from .* reply=1 .* name=Qmxdemo version=3.51 .* max=3 keyword=$" "$work/master.log")
[ "$regs" -eq 2 ] || fail "$regs registrations instead of 2"
grep -q "^match .* host=1 " "$work/master.log" || fail "nobody was told to host"
grep -q "^match .* host=0 " "$work/master.log" || fail "nobody was told to join"

# The host quits: the guest's game ends with the quit text, then "Stop.".
stop_copy "$work/first" "$firstpid" first
wait_for_line "$work/second/run/Qmxdemo.log" "> Stop." 60 || fail "the guest did not stop"
python3 - "$work/second/run/Qmxdemo.log" <<'PY' || fail "the guest's quit text is missing"
import sys
lines = [l.split("\t", 1)[-1].rstrip("\r\n") for l in open(sys.argv[1], encoding="latin-1")]
play = max(i for i, l in enumerate(lines) if l.endswith("> Play!"))
status = [l for l in lines[play + 1:] if "MessageViewer::addMessage(): > " in l]
if len(status) < 2 or not status[-1].endswith("> Stop."):
    sys.exit(f"after Play!: {status}")
print("quit text:", status[-2])
PY
grep -q "^goodbye from " "$work/master.log" || fail "the host said no goodbye"
stop_copy "$work/second" "$secondpid" second
echo "net_internet_match: all checks passed"
