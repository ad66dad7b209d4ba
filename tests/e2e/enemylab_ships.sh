#!/usr/bin/env bash
# enemylab, the egg ship, the bugle, the saucer and the frying pan: an egg ship on planet 3 has 1400 hit
# points and fires bursts of four server-made eggs, which client 1 receives
# under the same ids, with the pop on client 1 only; a bugle on planet 1 has
# 500 hit points, fires at 1.5, 4.0 and 6.5 s with its beep and zap on the
# client only, and facing left hits player 1's ship; a frying pan circles
# player 1's ship; the sphere ship's hit points and legs; with four players
# the roles stay alike.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"

run eggship _b72ce087 --planet 3 --count 1 --seconds 10
python3 - "$work/eggship.trace" <<'PY' || fail "egg ship"
import sys
lines = [l.split() for l in open(sys.argv[1])]
pos = [l for l in lines if l[0] == "S" and l[2] == "pos"]
assert pos and int(pos[0][8]) == 1400, pos[:1]
shots = {r: [(float(l[1]), l[3]) for l in lines if l[0] == r and l[2] == "shot"] for r in ("S", "C1")}
t = [s[0] for s in shots["S"]]
want = [3.0, 3.25, 3.5, 3.75, 6.75, 7.0, 7.25, 7.5]
assert len(t) == 8, t
for a, b in zip(t, want): assert abs(a - b) < 0.1, t
assert [s[1] for s in shots["C1"]] == [s[1] for s in shots["S"]], shots
pops = {r: sum(1 for l in lines if l[0] == r and l[2] == "sound" and l[3] == "tubePop") for r in ("S", "C1")}
assert pops == {"S": 0, "C1": 8}, pops
# No shared draw is spent on the eggs.
assert not [l for l in lines if l[2] == "draw"], "draws"
PY

run bugle _04ec3e0f:1,2,1 --planet 1 --count 1 --seconds 7
run bugleleft _04ec3e0f:1,2,-1 --planet 1 --count 1 --seconds 7
python3 - "$work/bugle.trace" "$work/bugleleft.trace" <<'PY' || fail "bugle"
import sys
for path, left in zip(sys.argv[1:], (False, True)):
    lines = [l.split() for l in open(path)]
    pos = [l for l in lines if l[0] == "S" and l[2] == "pos"]
    assert pos and int(pos[0][8]) == 500, pos[:1]
    for r in ("S", "C1"):
        t = [float(l[1]) for l in lines if l[0] == r and l[2] == "fire"]
        assert len(t) == 3 and all(abs(a - b) < 0.1 for a, b in zip(t, (1.5, 4.0, 6.5))), (r, t)
    for name in ("bugleBeep", "bugleZap"):
        n = {r: sum(1 for l in lines if l[0] == r and l[2] == "sound" and l[3] == name) for r in ("S", "C1")}
        assert n == {"S": 0, "C1": 3}, (name, n)
    hits = [l for l in lines if l[0] == "S" and l[2] == "laser"]
    if left:
        assert hits and hits[0][6] == "0" and abs(float(hits[0][1]) - 1.5) < 0.1, hits
    else:
        assert not hits, hits
PY

# A saucer of size 3 on planet 12: 1500 hit points, bursts of three 0.25 s
# apart, a second between bursts, each a zig-zag bolt under the same id on
# client 1; the hum once, on client 1 only.
run saucer _9b622c4c:3 --planet 12 --count 1 --seconds 5
python3 - "$work/saucer.trace" <<'PY' || fail "flying saucer"
import sys
lines = [l.split() for l in open(sys.argv[1])]
pos = [l for l in lines if l[0] == "S" and l[2] == "pos"]
assert pos and int(pos[0][8]) == 1500, pos[:1]
t = [float(l[1]) for l in lines if l[0] == "S" and l[2] == "fire"]
assert len(t) >= 6, t
gaps = [round(b - a, 2) for a, b in zip(t, t[1:])]
for i, g in enumerate(gaps[:5]): assert abs(g - (1.0 if i % 3 == 2 else 0.25)) < 0.03, gaps
shots = {r: [(l[3], l[4]) for l in lines if l[0] == r and l[2] == "shot"] for r in ("S", "C1")}
assert len(shots["S"]) == len(t) and shots["C1"] == shots["S"], shots
assert all(c == "_5c04b094" for i, c in shots["S"]), shots
hums = {r: sum(1 for l in lines if l[0] == r and l[2] == "sound" and l[3] == "saucerEngine") for r in ("S", "C1")}
assert hums == {"S": 0, "C1": 1}, hums
PY

# One pan at radius 60, pi radians a second: on the server it keeps 60 units
# from player 1's waiting ship and comes round once every 2 s.
run pan _83c84a5e:60,3.1416,0 --count 1 --seconds 6
python3 - "$work/pan.trace" <<'PY' || fail "frying pan"
import math, sys
lines = [l.split() for l in open(sys.argv[1])]
pos = [(float(l[1]), float(l[5]), float(l[6]), float(l[7])) for l in lines if l[0] == "S" and l[2] == "pos" and float(l[1]) > 1.0]
assert len(pos) > 10, pos
cx = (max(p[1] for p in pos) + min(p[1] for p in pos)) / 2
cy = (max(p[2] for p in pos) + min(p[2] for p in pos)) / 2
assert abs(cx + 300) < 5, cx
for t, x, y, a in pos: assert abs(math.hypot(x - cx, y - cy) - 60) < 3, (t, x, y, cx, cy)
first = pos[0]
for t, x, y, a in pos:
    turns = (t - first[0]) / 2.0
    d = math.remainder(a - first[3] - turns * 2 * math.pi, 2 * math.pi)
    assert abs(d) < 0.1, (t, a, first)
PY

# The sphere ship for two players: 100000 hit points, 99917 after a hit of
# 100 of the lightning kind on every role; its first cross 4 s after it
# spawned (four green beams at right angles), then one per leg.
run sphere _4763e572 --players 2 --hit 1:100:4 --seconds 13
python3 - "$work/sphere.trace" <<'PY' || fail "sphere ship"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1", "C2"):
    hits = [l for l in lines if l[0] == r and l[2] == "hit"]
    assert len(hits) == 1 and hits[0][5] == "99917", (r, hits)
    t = [float(l[1]) for l in lines if l[0] == r and l[2] == "fire"]
    assert len(t) == 3 and abs(t[0] - 4.0) < 0.1 and all(abs(b - a - 4.0) < 0.1 for a, b in zip(t, t[1:])), (r, t)
    beams = [(l[1], l[3], l[4], l[7]) for l in lines if l[0] == r and l[2] == "shot"]
    assert len(beams) == 12 and all(b[2] == "_3fe5e4d5" for b in beams), (r, beams)
    assert [b[3] for b in beams[:4]] == ["0.0000", "1.5708", "3.1416", "4.7124"], beams[:4]
    assert abs(float(beams[0][0]) - 4.0) < 0.1, beams[0]
pos = [l for l in lines if l[0] == "S" and l[2] == "pos"]
assert int(pos[0][8]) == 100000, pos[0]
PY

run four _b72ce087 _04ec3e0f:0.5,1,1 _83c84a5e:80,-2,1 _9b622c4c:1 --players 4 --count 3 --planet 5 --seconds 6
grep -q "^C4 .* laser " "$work/four.trace" || fail "no laser hit seen on C4"
echo "PASS"
