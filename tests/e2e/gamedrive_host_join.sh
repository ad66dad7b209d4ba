#!/usr/bin/env bash
# gamedrive host and two gamedrive joins in separate processes on loopback
# sockets, the second joining late: each client's world near its end (the hash
# of the ids and classes of its registered objects: the 7th field of a tick
# line, the 6th of a final line) is one the host had after one of its network
# ticks; the host's log has each player's join and leave; a joining
# client's ship held right and up goes to the corner of its area on the host
# and never leaves the area. A join nobody accepts ends with exit status 1.
# SIGINT or SIGTERM ends a host at once with its last line.
# The joins may wait long for their acceptance and the host lasts until both
# have come and gone: a busy machine starts slowly. Each join skips the
# story breaks by fire, as a player would.
. "$(dirname "${BASH_SOURCE[0]}")/lib/gamedrive.bash"
make_folders host alice bob nobody

start_host --max-players 4 --name Host --seconds 180 --end-after-leaves 2

run_in alice join --server "$server" --name Alice --bind 127.0.0.2 --seconds 9 --accept-within 60 --input right@2-7,up@2-7 --skip-story &
alicepid=$!; pids+=($alicepid)
# Bob comes once Alice's ship flies on the host, however long her start and
# acceptance take.
wait_for_host '^S ship Alice ' "Alice's ship"
run_in bob join --server "$server" --name Bob --bind 127.0.0.2 --seconds 4 --accept-within 60 --skip-story
bobrc=$?
wait $alicepid; alicerc=$?
wait $hostpid; hostrc=$?
[ $hostrc -eq 0 ] || fail "host exit status $hostrc"
[ $alicerc -eq 0 ] || fail "Alice's exit status $alicerc"
[ $bobrc -eq 0 ] || fail "Bob's exit status $bobrc"

# Each client's world near its end is one the host printed: its final world or
# one of its last 50 ticks. A client that stops while a departure is still
# on its way (a busy machine delays the host's next message) may end between
# two of the host's worlds, so the final one alone cannot be required.
grep '^S tick ' "$work/host/out.txt" | awk '{print $7}' | sort -u >"$work/host_worlds.txt"
for f in alice bob; do
  final=$(grep '^C final ' "$work/$f/out.txt" | awk '{print $6}')
  [ -n "$final" ] || fail "$f printed no final line"
  grep -q "^C tick " "$work/$f/out.txt" || fail "$f printed no tick"
  { echo "$final"; grep '^C tick ' "$work/$f/out.txt" | tail -n 50 | awk '{print $7}'; } | sort -u >"$work/${f}_worlds.txt"
  [ -n "$(comm -12 "$work/host_worlds.txt" "$work/${f}_worlds.txt")" ] ||
    fail "$f's final world $final and its last 50 are none of the host's"
done
grep -q '^S final objects ' "$work/host/out.txt" || fail "the host printed no final line"

# The host's log has the joins and leaves.
log=$(ls "$work"/host/*.log "$work"/host/3.51/*.log 2>/dev/null | head -n 1)
[ -n "$log" ] || fail "the host wrote no log"
for name in Alice Bob; do
  grep -q "Player '$name' joined." "$log" || fail "no join of $name in the host's log"
  grep -q "Player '$name' left." "$log" || fail "no leave of $name in the host's log"
done

# Alice held right and up: on the host her ship reaches the corner and stays in the area.
grep '^S ship Alice ' "$work/host/out.txt" >"$work/alice_on_host.txt"
[ -s "$work/alice_on_host.txt" ] || fail "the host printed no ship of Alice"
awk '{ if ($4 < -380 || $4 > 380 || $5 < -210 || $5 > 240) bad = 1 }
     END { exit bad }' "$work/alice_on_host.txt" || fail "Alice's ship left its area on the host"
grep -q '^S ship Alice 380.00 240.00 3$' "$work/alice_on_host.txt" || fail "Alice's ship never reached (380, 240) flying"
grep -q nan "$work/host/out.txt" && fail "a value is not a number"

# A join that nobody accepts.
run_in nobody join --server 127.0.0.2:9 --name Nemo --bind 127.0.0.2 --seconds 1
rc=$?
[ $rc -eq 1 ] || fail "an unanswered join ended with $rc, not 1"
grep -q "never accepted" "$work/nobody/err.txt" || fail "an unanswered join does not say so"
# Ctrl+C and a stop request each end a host that would play for minutes at
# once, cleanly: status 0 and its usual last line.
stopped=()
for sig in INT TERM; do
  make_folders "sig$sig"
  # Started straight (not through run_in), so that $! is gamedrive itself.
  (cd "$work/sig$sig" && U3_APP_DATA_PATH="$work/sig$sig" exec "$GAMEDRIVE" host --bind 127.0.0.2:0 \
    --seconds 180 >out.txt 2>err.txt) &
  stopped+=($!); pids+=($!)
done
i=0
for sig in INT TERM; do
  pid=${stopped[$i]}; i=$((i + 1))
  for _ in $(seq 1 600); do
    grep -q '^S tick ' "$work/sig$sig/out.txt" 2>/dev/null && break
    kill -0 "$pid" 2>/dev/null || fail "the host to stop by SIG$sig ended before playing"
    sleep 0.1
  done
  kill -"$sig" "$pid"
  # At once, unlike the 180 s it would play: a minute leaves room for a
  # busy machine.
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the host played on after SIG$sig"
  wait "$pid"; rc=$?
  [ $rc -eq 0 ] || fail "the host stopped by SIG$sig ended with $rc"
  tail -n 1 "$work/sig$sig/out.txt" | grep -q '^S final objects ' || fail "the host stopped by SIG$sig printed no final line"
done
echo "gamedrive host/join: ok"
