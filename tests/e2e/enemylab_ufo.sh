#!/usr/bin/env bash
# enemylab, the saucer bosses and their guns: planet 1's saucer for four
# players is one saucer and three turrets under the same ids on every role;
# a hit of 100 takes it from 20000 to 19960 and no turret is hit; its volleys
# 6, 7.5 and 9 s after the spawn fire two red beams and six thick lasers; the
# hum plays on every client and never on the server. Planet 4's saucer fires
# 16 eggs in its first cycle; planet 10's fires 2 red beams, 2 thick lasers
# and 8 eggs, its egg launchers taking turns. A lone gun fires once a second.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"

run one _5e0bd8a2 --players 4 --hit 1:100:2 --seconds 10
python3 - "$work/one.trace" <<'PY' || fail "planet 1's saucer"
import sys
lines = [l.split() for l in open(sys.argv[1])]
roles = ("S", "C1", "C2", "C3", "C4")
spawns = {r: sorted((l[3], l[4]) for l in lines if l[0] == r and l[2] == "spawn") for r in roles}
classes = sorted(c for i, c in spawns["S"])
assert classes == ["_5e0bd8a2", "_97fe0011", "_97fe0011", "_97fe0012"], spawns["S"]
for r in roles: assert spawns[r] == spawns["S"], (r, spawns[r])
saucer = [i for i, c in spawns["S"] if c == "_5e0bd8a2"][0]
for r in roles:
    first = [l for l in lines if l[0] == r and l[2] == "pos" and l[3] == saucer][0]
    assert first[8] == "20000", first
    hits = [l for l in lines if l[0] == r and l[2] == "hit"]
    assert len(hits) == 1 and hits[0][3] == saucer and hits[0][5] == "19960", (r, hits)
    shots = [(float(l[1]), l[4]) for l in lines if l[0] == r and l[2] == "shot"]
    assert sorted(c for t, c in shots) == ["_4f88f772"] * 6 + ["_9464c3ff"] * 2, (r, shots)
    times = sorted(set(round(t, 1) for t, c in shots))
    assert len(times) == 3 and all(abs(a - b) < 0.1 for a, b in zip(times, (6.0, 7.5, 9.0))), (r, times)
hums = {r: sum(1 for l in lines if l[0] == r and l[2] == "sound" and l[3] == "ufoEngine") for r in roles}
assert hums == {"S": 0, "C1": 1, "C2": 1, "C3": 1, "C4": 1}, hums
PY

run four _5e0bd8a3 --seconds 9
python3 - "$work/four.trace" <<'PY' || fail "planet 4's saucer"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    eggs = [float(l[1]) for l in lines if l[0] == r and l[2] == "shot" and l[4] == "_00013333"]
    assert len(eggs) == 16, (r, eggs)
    assert all(5.2 < t < 7.0 for t in eggs), eggs
PY

run ten _5e0bd8a5 --seconds 7
python3 - "$work/ten.trace" <<'PY' || fail "planet 10's saucer"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    mine = [l for l in lines if l[0] == r and l[2] in ("gun", "shot")]
    # Each gun line is followed by its shot.
    pairs = [(g[3], s[4]) for g, s in zip(mine[::2], mine[1::2])]
    assert all(g[2] == "gun" for g in mine[::2]), mine
    kinds = sorted(c for g, c in pairs)
    assert kinds == ["_00013333"] * 8 + ["_4f88f772"] * 2 + ["_9464c3ff"] * 2, (r, kinds)
    layers = [int(g) for g, c in pairs if c == "_00013333"]
    c, d = min(layers), max(layers)
    assert layers == [c, d] * 4, layers
PY

run gun _97fe0011:0,100,4.712,1 --count 1 --seconds 3.5
python3 - "$work/gun.trace" <<'PY' || fail "a lone gun"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    t = [float(l[1]) for l in lines if l[0] == r and l[2] == "shot" and l[4] == "_4f88f772"]
    assert len(t) == 3 and all(abs(a - b) < 0.05 for a, b in zip(t, (1.0, 2.0, 3.0))), (r, t)
zaps = {r: sum(1 for l in lines if l[0] == r and l[2] == "sound" and l[3] == "zap2") for r in ("S", "C1")}
assert zaps == {"S": 0, "C1": 3}, zaps
PY
echo "PASS"
