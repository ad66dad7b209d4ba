#!/usr/bin/env bash
# enemylab with the drifting and diving enemies: a balloon zorblet on planet 1
# hit six times (five pops with refills, the sounds on the client only, the
# sixth hit for 5000); a big asteroid on planet 5 (600 hit points, falling
# 100 a second, removed below the field on every role); shot comets and
# presents and their coins; homing rockets that end their paths without
# points; shot rockets and scooters. Every run: the server and the clients
# agree. Pictures of each kind.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"

hits=()
for t in 1 2 3 4 5 6; do hits+=(--hit "$t:100:2"); done
run balloon _538a925c:0 --planet 1 --count 1 --seconds 7 "${hits[@]}"
python3 - "$work/balloon.trace" <<'PY' || fail "balloon"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for role in ("S", "C1"):
    ev = [l for l in lines if l[0] == role]
    stages = [int(l[4]) for l in ev if l[2] == "stage"]
    assert stages == [0, 1, 2, 3, 4, 5], (role, stages)
    refills = [l for l in ev if l[2] == "hit"]
    assert len(refills) == 6 and all(l[4] == "100" and l[5] == "0" for l in refills), (role, refills)
    assert len([l for l in ev if l[2] == "destroyed"]) == 6, role
    scores = [int(l[4]) for l in ev if l[2] == "score" and l[3] == "0"]
    assert scores[-1] == 5000, (role, scores)
    assert any(l[2] == "remove" for l in ev), role
sounds = lambda role, name: len([l for l in lines if l[0] == role and l[2] == "sound" and l[3] == name])
assert sounds("C1", "balloonPop") == 4 and sounds("C1", "balloonDeflate") == 1, "client sounds"
assert not [l for l in lines if l[0] == "S" and l[2] == "sound"], "sounds on the server"
# The points come with the sixth hit, not before.
first = min(float(l[1]) for l in lines if l[0] == "S" and l[2] == "score" and l[4] == "5000")
assert 5.9 < first < 6.2, first
print("balloon ok")
PY

run rock _a71ad4fb:0,0,300,100,-1.5707964,2 --planet 5 --count 1 --players 2 --seconds 8 --trace-every 1
python3 - "$work/rock.trace" <<'PY' || fail "asteroid"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for role in ("S", "C1", "C2"):
    pos = [l for l in lines if l[0] == role and l[2] == "pos"]
    assert pos and all(int(l[8]) == 600 for l in pos), (role, pos[:2])
    ys = [(float(l[1]), float(l[6])) for l in pos if float(l[1]) >= 1.0]
    for (t0, y0), (t1, y1) in zip(ys, ys[1:]):
        assert abs((y0 - y1) / (t1 - t0) - 100) < 2, (role, ys)
    gone = [float(l[1]) for l in lines if l[0] == role and l[2] == "remove"]
    assert len(gone) == 1 and 6.0 < gone[0] < 7.5, (role, gone)
print("asteroid ok")
PY

# Comets and presents shot down where they stand: one coin per comet, five
# per big present and one per small one.
run shot _04fb24f8:0,150,0,1.5707964,0.5 _1f838ac1:0,0,0,0,1 _1f838ac1:0,-150,0,0,0.25 --count 3 --players 2 \
  --seconds 2 --kill 1
python3 - "$work/shot.trace" <<'PY' || fail "comets and presents"
import sys
lines = [l.split() for l in open(sys.argv[1])]
spawned = {l[3]: l[4] for l in lines if l[0] == "S" and l[2] == "spawn"}
coins = [l for l in lines if l[0] == "S" and l[2] == "loot" and l[4] == "_e75df90b"]
assert len([l for l in lines if l[0] == "S" and l[2] == "destroyed"]) == 9
assert len(coins) == 3 * 1 + 3 * 5 + 3 * 1, len(coins)
for role in ("C1", "C2"):
    assert len([l for l in lines if l[0] == role and l[2] == "loot" and l[4] == "_e75df90b"]) == len(coins), role
print("comets and presents ok")
PY

# Homing rockets at one player: those that miss the ship end their paths and
# go without a kill; a ship they hit counts the kill.
run homing _86bb21da:300 --count 3 --players 1 --seconds 8
python3 - "$work/homing.trace" <<'PY' || fail "homing rockets"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for role in ("S", "C1"):
    ids = [l[3] for l in lines if l[0] == role and l[2] == "spawn"]
    gone = [l[3] for l in lines if l[0] == role and l[2] == "remove"]
    killed = [l[3] for l in lines if l[0] == role and l[2] == "destroyed"]
    assert sorted(ids) == sorted(gone), (role, ids, gone)
    assert [i for i in ids if i not in killed], (role, "every rocket was killed", killed)
print("homing ok")
PY

# Plain rockets and scooters on planet 4, shot: 2500 and a coin, 1000 and nothing.
run kit _c757c1a8 --count 1 --planet 4 --seconds 2 --kill 1 --trace-every 0.5
run scoot _e427e1bf --count 1 --planet 4 --seconds 2 --kill 1 --trace-every 0.5
python3 - "$work/kit.trace" "$work/scoot.trace" <<'PY' || fail "rockets and scooters"
import sys
for path, hp, points, coins in ((sys.argv[1], 700, 2500, 1), (sys.argv[2], 100, 1000, 0)):
    lines = [l.split() for l in open(path)]
    first = [l for l in lines if l[0] == "S" and l[2] == "pos"][0]
    assert int(first[8]) == hp, (path, first)
    before = [int(l[4]) for l in lines if l[0] == "S" and l[2] == "score" and float(l[1]) < 1.0][-1]
    after = [int(l[4]) for l in lines if l[0] == "S" and l[2] == "score" and 1.0 <= float(l[1]) < 1.1]
    assert after and after[0] - before >= points, (path, before, after)
    assert len([l for l in lines if l[0] == "S" and l[2] == "loot"]) == coins, path
print("rockets and scooters ok")
PY

# Pictures of client 1's view: balloon stages, rocks, comets, presents,
# rockets and scooters.
lab_pictures drifters 2 0001 _538a925c:0 _538a925c:2 _538a925c:4 _a71ad4fb:1,0,150,20,-0.4,2 _04fb24f8:-200,-150,20,1.5707964,0.5 \
  _1f838ac1:-200,-40,10,0,0.6 _c757c1a8 _e427e1bf --count 2 --players 2 --seconds 2
echo "PASS"
