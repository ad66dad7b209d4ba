#!/usr/bin/env bash
# Two copies of the program on one machine, each in folders of its own and
# driven by an input script, play a local-network game with the search aimed
# at the loopback's broadcast address (QMXDEMO_LAN_ADDRESS=127.255.255.255,
# which never leaves the machine): the first finds nobody, logs "No replies.
# Creating server..." and listens on UDP 23006; the second's search is
# answered by it and joins; both show "Play!". On the second, the chat key,
# "hello" typed at once (its first keys while the chat key is still down)
# and Return give "Chat message: hello" in the host's log; Escape on
# an open line and Return on an empty one send nothing; a t typed into a
# line and held past the Return that sends it ("got") is a letter there and
# opens no new line when let go: an "x" and Return typed after it send
# nothing. Needs QMXDEMO and QMX_DATA_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
. "$(dirname "${BASH_SOURCE[0]}")/lib/netplay.bash"
e2e_scratch
fail() {
  echo "FAIL: $*"
  for c in host guest; do echo "--- $c"; tail -n 40 "$work/$c/run/Qmxdemo.log" 2>/dev/null; done
  exit 1
}
export QMXDEMO_LAN_ADDRESS=127.255.255.255

make_copy "$work/host" Host "" 2
make_copy "$work/guest" Guest "" 2

# "In-house multiplayer" is the third entry, at y = 0. Both click the
# opening story away.
{ network_game_script 0; echo "wait 60 > Play!"; story_clicks; echo "frames 3000"; } >"$work/host.txt"
{
  network_game_script 0
  echo "wait 60 > Play!"
  story_clicks
  cat <<'EOF'
frames 100
# The chat key (T) opens the line when it is let go; "hello" is typed at
# once, its first keys while T is still down: the line holds them all.
down T
type he
up T
type llo
frames 4
key RETURN
frames 20
# Escape closes a line without sending it; Return on an empty line too.
key T
frames 4
type nope
frames 4
key ESCAPE
frames 20
key T
frames 4
key RETURN
frames 20
# A t typed into a line, held past the Return that sends the line: a
# letter of the line and nothing more, so no line is open afterwards and
# the x and Return after it do not chat.
key T
frames 4
type go
down T
down RETURN
up RETURN
frames 3
up T
frames 20
type x
key RETURN
frames 40
EOF
} >"$work/guest.txt"

start_copy "$work/host" "$work/host.txt" hostpid
wait_for_line "$work/host/run/Qmxdemo.log" "No replies. Creating server..." 120 ||
  fail "the first copy never became the host"
grep -q "Bound to address: 0.0.0.0:23006." "$work/host/run/Qmxdemo.log" || fail "the host does not listen on 23006"
start_copy "$work/guest" "$work/guest.txt" guestpid
wait_for_line "$work/guest/run/Qmxdemo.log" "Input script finished." 300 || fail "the guest's script did not finish"
wait_for_line "$work/host/run/Qmxdemo.log" "Chat message: hello" 20 || fail "the host got no chat message"
# Whatever else the guest sent came before it left; the host's whole log
# is counted once both have stopped.
stop_copy "$work/guest" "$guestpid" guest
stop_copy "$work/host" "$hostpid" host

expect_status "$work/host/run/Qmxdemo.log" "Creating local client..." "No replies. Creating server..." \
  "Waiting for remote client..." "Creating local client..." "Play!"
expect_status "$work/guest/run/Qmxdemo.log" "Creating local client..." "Play!"
grep -q "No replies" "$work/guest/run/Qmxdemo.log" && fail "the guest did not find the host"
chats=$(grep -c "Chat message: " "$work/host/run/Qmxdemo.log")
[ "$chats" -eq 2 ] || fail "$chats chat messages on the host instead of 2"
grep -aq "Chat message: hello.\?$" "$work/host/run/Qmxdemo.log" || fail "the first chat message is not 'hello'"
grep -aq "Chat message: got.\?$" "$work/host/run/Qmxdemo.log" || fail "the second chat message is not 'got'"
echo "net_lan_chat: all checks passed"
