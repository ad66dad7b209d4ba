#!/usr/bin/env bash
# Two processes exchange 10,000 numbered messages of random sizes each way
# through the UDP relay at 20% loss, 5% duplication, reordering, delay and 1%
# corruption of the checksummed part (the last 4 bytes of a datagram: payload
# or, for an empty one, its checksum; the header fields before them carry no
# checksum on this wire, so a flipped bit there cannot be detected and is not
# what this test is about); every message must arrive exactly once
# and in order (the hash of what one side sent equals the hash of what the
# other received), the corruption warning must be logged, and the statistics
# must show resends and out-of-order arrivals. Needs QMX_BINARY_DIR.
# The sanitizer build runs several times slower, usually beside other heavy
# tests: there both ends exchange fewer messages, may stay silent longer
# before dropping each other, and get more time overall; everything checked
# stays the same.
set -u
drive="$QMX_BINARY_DIR/tools/netdrive/netdrive"
relay="$QMX_BINARY_DIR/tools/netrelay/netrelay"
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in host.out join.out relay.out; do echo "--- $f"; cat "$work/$f" 2>/dev/null; done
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

count=10000 timeout=100 peer_timeout=5
if grep -q '^QMX_SANITIZE:BOOL=ON' "$QMX_BINARY_DIR/CMakeCache.txt" 2>/dev/null; then
  count=3000 timeout=400 peer_timeout=20
fi
cd "$work"
"$drive" host --bind 127.0.0.2:0 --port-file host.port --count $count --seed 11 --max-size 1500 \
  --log host.log --timeout $timeout --peer-timeout $peer_timeout > host.out 2>&1 &
hostpid=$!; pids+=($hostpid)
wait_file host.port $hostpid || fail "host did not start"
"$relay" --listen 127.0.0.2:0 --to 127.0.0.2:$(cat host.port) --port-file relay.port --seed 5 \
  --loss 0.2 --dup 0.05 --reorder 0.1 --reorder-ms 10 --delay-ms 1 --jitter-ms 2 \
  --corrupt 0.01 --corrupt-tail 4 > relay.out 2>&1 &
relaypid=$!; pids+=($relaypid)
wait_file relay.port $relaypid || fail "relay did not start"
"$drive" join --bind 127.0.0.2:0 --server 127.0.0.2:$(cat relay.port) --name Joe --count $count --seed 12 \
  --max-size 1500 --log join.log --timeout $timeout --peer-timeout $peer_timeout > join.out 2>&1
joinrc=$?
wait $hostpid; hostrc=$?
kill $relaypid 2>/dev/null; wait $relaypid 2>/dev/null

[ $joinrc -eq 0 ] || fail "joining side did not receive every message in order"
[ $hostrc -eq 0 ] || fail "hosting side did not receive every message in order"
hash() { grep "^$2 $count hash" "$1" | awk '{print $4}'; }
hs=$(hash host.out sent); hr=$(hash host.out received); js=$(hash join.out sent); jr=$(hash join.out received)
[ -n "$hs" ] && [ "$hs" = "$jr" ] || fail "host sent $hs, join received $jr"
[ -n "$js" ] && [ "$js" = "$hr" ] || fail "join sent $js, host received $hr"
grep -q "WARNING: received corrupt packet contents" host.log join.log || fail "no corruption warning in the logs"
for f in host.out join.out; do
  resends=$(sed -n 's/.* resends=\([0-9]*\).*/\1/p' $f)
  ooo=$(sed -n 's/.* outOfOrder=\([0-9]*\).*/\1/p' $f)
  [ "${resends:-0}" -gt 0 ] || fail "$f shows no resends"
  [ "${ooo:-0}" -gt 0 ] || fail "$f shows no out-of-order arrivals"
done
cat host.out join.out relay.out
echo "PASS"
