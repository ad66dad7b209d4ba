#!/usr/bin/env bash
# Every machine of a game builds the same wave: the same objects under the same
# ids at every wave start.
#   gamedrive solo --players 2 (one process, driven clock, enemies shot down as
#   they arrive) through stage 6: at every wave start the server (S), the first
#   client (C) and the second local player's client (C2) print the same line
#   "wave STAGE K H".
#   gamedrive join to a gamedrive host (two processes on loopback sockets, the
#   host shooting enemies down as they arrive): every wave line the join prints
#   is the host's line of that stage, and the join printed one at least.
. "$(dirname "${BASH_SOURCE[0]}")/lib/gamedrive.bash"
make_folders solo host alice

# ---- two local players ----
run_in solo solo --players 2 --until-stage 6 --instant-kill || fail "gamedrive solo exited with $?"
python3 - "$work/solo/out.txt" <<'PY' || fail "the wave lines of S, C and C2 differ"
import sys
lines = {}
for l in open(sys.argv[1]):
    f = l.split()
    if len(f) == 5 and f[1] == "wave":
        lines.setdefault(f[2], {})[f[0]] = tuple(f[2:])
stages = sorted(lines, key=int)
if stages[:6] != [str(s) for s in range(6)]:
    sys.exit(f"wave starts seen: {stages}")
for s in stages:
    roles = lines[s]
    if set(roles) != {"S", "C", "C2"} or len(set(roles.values())) != 1:
        sys.exit(f"stage {s}: {roles}")
PY

# ---- a join to a host ----
# The host has no player of its own: the game starts when Alice comes, and its
# first wave starts some 20 s later. Alice skips the story as a player would.
start_host --max-players 2 --seconds 120 --end-after-leaves 1 --instant-kill
run_in alice join --server "$server" --name Alice --bind 127.0.0.2 --seconds 40 --accept-within 60 --skip-story
alicerc=$?
wait $hostpid; hostrc=$?
[ $hostrc -eq 0 ] || fail "host exit status $hostrc"
[ $alicerc -eq 0 ] || fail "Alice's exit status $alicerc"
grep '^S wave ' "$work/host/out.txt" | cut -d' ' -f3- | sort -u >"$work/host_waves.txt"
grep '^C wave ' "$work/alice/out.txt" | cut -d' ' -f3- | sort -u >"$work/alice_waves.txt"
[ -s "$work/alice_waves.txt" ] || fail "Alice printed no wave line"
extra=$(comm -13 "$work/host_waves.txt" "$work/alice_waves.txt")
[ -z "$extra" ] || fail "Alice's wave lines that are not the host's: $extra"
echo "gamedrive_waves: all checks passed"
