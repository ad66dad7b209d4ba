#!/usr/bin/env bash
# enemylab: sixteen zorblets on planet 12 for two players, built by the server
# and in lockstep: each has 1200 hit points on the server and both clients,
# 1134 after a hit of 100 (kind 2), the eggs and every shared draw are alike
# on every role, each kill scores 2100 and food drops; four players at
# difficulty 2 deal 13 with the same hit; pictures of the rows; a kind that is
# not built is refused; variants ramming three players' ships stay alike.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"

check() {
  python3 - "$@" <<'PY'
import sys
path, players, hp0, dealt = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
roles = ["S"] + ["C%d" % (i + 1) for i in range(players)]
lines = [l.split() for l in open(path)]
by = {r: [l for l in lines if l[0] == r] for r in roles}
for r in roles:
    ev = by[r]
    spawned = [l[3] for l in ev if l[2] == "spawn" and l[4] == "_1fba92f5"]
    assert len(spawned) == 16, (r, len(spawned))
    first = {}
    for l in ev:
        if l[2] == "pos" and l[3] not in first: first[l[3]] = int(l[8])
    assert all(first[i] == hp0 for i in spawned), (r, first)
    hits = [l for l in ev if l[2] == "hit" and abs(float(l[1]) - 1.0) < 0.05]
    assert len(hits) == 16 and all(int(l[4]) == dealt and int(l[5]) == hp0 - dealt for l in hits), (r, hits[:3])
    killed = [l for l in ev if l[2] == "destroyed"]
    assert len(killed) == 16, (r, len(killed))
    # The kill's points come in the kill's frame (a streak bonus may follow).
    before = [int(l[4]) for l in ev if l[2] == "score" and l[3] == "0" and float(l[1]) < 15.9]
    after = [int(l[4]) for l in ev if l[2] == "score" and l[3] == "0" and 15.9 <= float(l[1]) < 16.1]
    assert after and after[0] - before[-1] == 16 * 2100, (r, after, before[-1])
    loot = [l for l in ev if l[2] == "loot"]
    assert any(l[4] == "_e75f9eea" for l in loot), (r, "no food")
shots = {r: [l[3] for l in by[r] if l[2] == "shot"] for r in roles}
assert shots["S"] and all(shots[r] == shots["S"] for r in roles), shots
draws = {r: [" ".join(l[3:]) for l in by[r] if l[2] == "draw"] for r in roles}
assert draws["S"] and all(draws[r] == draws["S"] for r in roles), [len(d) for d in draws.values()]
print("ok:", len(shots["S"]), "eggs,", len(draws["S"]), "draws")
PY
}

args=(_1fba92f5 --count 16 --players 2 --planet 12 --hit 1:100:2 --kill 16 --seconds 20)
run server "${args[@]}"
check "$work/server.trace" 2 1200 66 || fail "built by the server"
run lockstep "${args[@]}" --lockstep
check "$work/lockstep.trace" 2 1200 66 || fail "built in lockstep"

# Four players at difficulty 2: a hit of 100 deals 13.
run four _1fba92f5 --count 4 --players 4 --planet 12 --difficulty 2 --hit 1:100:2 --seconds 2
grep -E "^(S|C[1-4]) 1\.0[0-9]{2} hit [0-9]+ 13 1187$" "$work/four.trace" | wc -l | grep -qx 20 || fail "four players deal 13"

# Variants ram the ships of three players: the later joiners received the
# earlier ships as copies, and every machine still makes the same objects
# under the same ids (each kill is seen alike everywhere).
run rams _1549cdc2 --count 16 --players 3 --planet 12 --seconds 12
for r in S C1 C2 C3; do
  grep -c "^$r [0-9.]* destroyed " "$work/rams.trace"
done | sort -u | wc -l | grep -qx 1 || fail "a ram's kill missing on some machine"
grep -q "^C3 [0-9.]* destroyed " "$work/rams.trace" || fail "no ram in the variants' run"

# Pictures of client 1's view.
lab_pictures zorblets 3 0002 _1fba92f5 EnemyGroup WaveEnemyC --count 16 --players 2 --planet 3 --seconds 3

# A kind that is not built, and a wrong option, are refused.
"$LAB" _a276be48 >/dev/null 2>&1
[ $? -eq 2 ] || fail "an unbuilt kind accepted"
"$LAB" --players 5 Zorblet >/dev/null 2>&1
[ $? -eq 2 ] || fail "five players accepted"
echo "PASS"
