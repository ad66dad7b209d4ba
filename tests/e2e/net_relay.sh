#!/usr/bin/env bash
# Two processes exchange 3,000 numbered messages of random sizes each way
# through the UDP relay at 20% loss, 5% duplication, reordering, delay and 1%
# corruption of the checksummed part (the last 4 bytes of a datagram: payload
# or, for an empty one, its checksum; the header fields before them carry no
# checksum on this wire, so a flipped bit there cannot be detected and is not
# what this test is about); every message must arrive exactly once
# and in order (the hash of what one side sent equals the hash of what the
# other received), the corruption warning must be logged, and the statistics
# must show resends and out-of-order arrivals. It runs with two relay seeds,
# one of which loses the first ACCEPT; then a host whose first peer vanishes
# must complete the exchange with a second one. Needs QMX_BINARY_DIR.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
drive="$QMX_BINARY_DIR/tools/netdrive/netdrive"
relay="$QMX_BINARY_DIR/tools/netrelay/netrelay"
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in host.out join.out relay.out ghost.out; do echo "--- $f"; cat "$work/$f" 2>/dev/null; done
  exit 1
}
# Waits for a program (pid $2) to write its port file; gives up when it ends.
wait_file() {
  for _ in $(seq 1 600); do
    [ -s "$1" ] && return 0
    kill -0 "$2" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Three thousand messages each way meet every kind of damage the relay does
# many times over. The limits only end a run that went wrong: a busy machine
# (or the sanitizer build, several times slower) may leave a side without a
# turn for seconds, which is no fault of the exchange.
count=3000 timeout=400 peer_timeout=20
cd "$work"

# One exchange through a relay with the given seed.
relay_run() {
  local seed=$1
  rm -f host.* join.* relay.*
  "$drive" host --bind 127.0.0.2:0 --port-file host.port --count $count --seed 11 --max-size 1500 \
    --log host.log --timeout $timeout --peer-timeout $peer_timeout > host.out 2>&1 &
  hostpid=$!; pids+=($hostpid)
  wait_file host.port $hostpid || fail "host did not start"
  "$relay" --listen 127.0.0.2:0 --to 127.0.0.2:$(cat host.port) --port-file relay.port --seed $seed \
    --loss 0.2 --dup 0.05 --reorder 0.1 --reorder-ms 10 --delay-ms 1 --jitter-ms 2 \
    --corrupt 0.01 --corrupt-tail 4 > relay.out 2>&1 &
  relaypid=$!; pids+=($relaypid)
  wait_file relay.port $relaypid || fail "relay did not start"
  "$drive" join --bind 127.0.0.2:0 --server 127.0.0.2:$(cat relay.port) --name Joe --count $count --seed 12 \
    --max-size 1500 --log join.log --timeout $timeout --peer-timeout $peer_timeout > join.out 2>&1
  joinrc=$?
  wait $hostpid; hostrc=$?
  kill $relaypid 2>/dev/null; wait $relaypid 2>/dev/null

  [ $joinrc -eq 0 ] || fail "seed $seed: joining side did not receive every message in order"
  [ $hostrc -eq 0 ] || fail "seed $seed: hosting side did not receive every message in order"
  check_hashes $count
  grep -q "WARNING: received corrupt packet contents" host.log join.log || fail "seed $seed: no corruption warning in the logs"
  for f in host.out join.out; do
    resends=$(sed -n 's/.* resends=\([0-9]*\).*/\1/p' $f)
    ooo=$(sed -n 's/.* outOfOrder=\([0-9]*\).*/\1/p' $f)
    [ "${resends:-0}" -gt 0 ] || fail "seed $seed: $f shows no resends"
    [ "${ooo:-0}" -gt 0 ] || fail "seed $seed: $f shows no out-of-order arrivals"
  done
  echo "== relay seed $seed ($SECONDS s)"
  cat host.out join.out relay.out
}

# What one side sent is what the other received.
check_hashes() {
  hash() { grep "^$2 $1 hash" "$3" | awk '{print $4}'; }
  hs=$(hash $1 sent host.out); hr=$(hash $1 received host.out)
  js=$(hash $1 sent join.out); jr=$(hash $1 received join.out)
  [ -n "$hs" ] && [ "$hs" = "$jr" ] || fail "host sent $hs, join received $jr"
  [ -n "$js" ] && [ "$js" = "$hr" ] || fail "join sent $js, host received $hr"
}

# Seed 5 lets the handshake through; seed 11 loses the first ACCEPT, which the
# host sends again when the joining side repeats its request.
relay_run 5
relay_run 11
grep -q "Sending ACCEPT again" host.log || fail "seed 11: the first ACCEPT was not sent again"

# A host whose peer vanishes without a word waits for the next one and starts
# again from the first message.
rm -f host.* join.* ghost.*
"$drive" host --bind 127.0.0.2:0 --port-file host.port --count 50 --seed 11 --max-size 200 \
  --log host.log --timeout 60 --peer-timeout 1 > host.out 2>&1 &
hostpid=$!; pids+=($hostpid)
wait_file host.port $hostpid || fail "host did not start"
"$drive" join --bind 127.0.0.2:0 --server 127.0.0.2:$(cat host.port) --name Ghost --count 1000000 --per-tick 1 \
  --tick-ms 200 --timeout 60 > ghost.out 2>&1 &
ghostpid=$!; pids+=($ghostpid)
wait_for_line ghost.out "connected to" 30 || fail "the first peer did not connect"
sleep 0.2
kill -KILL $ghostpid; wait $ghostpid 2>/dev/null
wait_for_line host.out "waiting for a new peer" 30 || fail "the host did not wait for a new peer"
"$drive" join --bind 127.0.0.2:0 --server 127.0.0.2:$(cat host.port) --name Joe --count 50 --seed 12 \
  --max-size 200 --log join.log --timeout 60 --peer-timeout 1 > join.out 2>&1
joinrc=$?
wait $hostpid; hostrc=$?
[ $joinrc -eq 0 ] && [ $hostrc -eq 0 ] || fail "the second peer did not complete its exchange with the host"
check_hashes 50
echo "== second peer"
cat host.out join.out
echo "PASS"
