#!/usr/bin/env bash
# enemylab, the last boss fight: the egg boss for two players with kills at
# 1, 3, 5, 7 and 11 s. On every role the egg and its four ray guns under the
# same ids; 80000 hit points again after each crack; 2, 4, 6 and 8 hunting
# zorblets; 8 gifts and 12 power-ups; after the fifth break the Vesk with
# 200000, thirty coins and the egg's million points. The guns fire Vesk
# beams from about 8 s on, 120 units below each gun, straight down, with
# their charge sound on the clients only. A lone ray gun whose stretch is
# one point still charges and fires. The Vesk for four players: 200000, then
# 199960 after a hit of 100 on every role. Pictures of the egg, its guns and
# beams, a crack, and the Vesk.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"

# The egg's fight. The ships wait where the pickups fall and collect some;
# the roles' scores are checked apart from the fight's events (a collected
# power-up's bonus is not this script's matter), so the events are compared
# here kind by kind.
"$LAB" --trace "$work/egg.trace" _1fd43737 --players 2 --kill 1 --kill 3 --kill 5 --kill 7 --kill 11 --seconds 12.5 \
  >"$work/egg.txt" 2>&1
rc=$?
[ $rc -le 1 ] || { cat "$work/egg.txt"; fail "enemylab egg ended with $rc"; }
python3 - "$work/egg.trace" <<'PY' || fail "egg boss"
import sys
lines = [l.split() for l in open(sys.argv[1])]
roles = ("S", "C1", "C2")
ev = {r: [l for l in lines if l[0] == r] for r in roles}
def kinds(r, name): return [l[3:] for l in ev[r] if l[2] == name]
for name in ("spawn", "stage", "destroyed", "fire", "shot", "hit"):
    for r in roles[1:]:
        assert kinds(r, name) == kinds("S", name), (name, r)
loot = {r: [l[4] for l in ev[r] if l[2] == "loot"] for r in roles}
for r in roles[1:]: assert sorted(loot[r]) == sorted(loot["S"]), r
for r in roles:
    spawns = [(float(l[1]), l[3], l[4]) for l in ev[r] if l[2] == "spawn"]
    eggs = [s for s in spawns if s[2] == "_1fd43737"]
    guns = [s for s in spawns if s[2] == "_88651375"]
    assert len(eggs) == 1 and len(guns) == 4, (r, eggs, guns)
    egg = eggs[0][1]
    stages = [(float(l[1]), int(l[4])) for l in ev[r] if l[2] == "stage" and l[3] == egg]
    assert [s[1] for s in stages] == [0, 1, 2, 3, 4], (r, stages)
    for t, n in zip((1, 3, 5, 7), (1, 2, 3, 4)):
        assert abs(stages[n][0] - t) < 0.1, (r, stages)
        # 80000 again on the next place after the crack.
        after = [int(l[8]) for l in ev[r] if l[2] == "pos" and l[3] == egg and float(l[1]) > t + 0.01]
        assert after and after[0] == 80000, (r, t, after[:1])
        # 2n hunting zorblets, sent with the crack.
        sent = [s for s in spawns if s[2] == "_1549cdc2" and t - 0.01 <= s[0] < t + 0.1]
        assert len(sent) == 2 * n, (r, t, len(sent))
    kinds_ = [l[4] for l in ev[r] if l[2] == "loot"]
    assert kinds_.count("_e76010ac") == 8 and kinds_.count("_f87cd314") == 12, (r, kinds_.count("_e76010ac"), kinds_.count("_f87cd314"))
    assert kinds_.count("_e75df90b") == 30, (r, kinds_.count("_e75df90b"))
    vesk = [s for s in spawns if s[2] == "_1fd43738"]
    assert len(vesk) == 1 and abs(vesk[0][0] - 11) < 0.1, (r, vesk)
    hp = [int(l[8]) for l in ev[r] if l[2] == "pos" and l[3] == vesk[0][1]]
    assert hp and hp[0] == 200000 and hp[-1] == 200000, (r, hp[:1])
    gone = [l for l in ev[r] if l[2] == "remove" and l[3] == egg]
    assert gone, (r, "the egg stays")
    # The beams: one per fire, from about 8 s on, 120 below the gun, straight down.
    fires = [(float(l[1]), l[3], float(l[4]), float(l[5])) for l in ev[r] if l[2] == "fire"]
    shots = [(float(l[1]), l[4], float(l[5]), float(l[6]), l[7]) for l in ev[r] if l[2] == "shot"]
    assert len(fires) >= 4 and len(shots) == len(fires), (r, len(fires), len(shots))
    assert {f[1] for f in fires} <= {g[1] for g in guns}, r
    assert 7.9 <= fires[0][0] <= 9.5, (r, fires[0])
    for f, s in zip(fires, shots):
        assert s[1] == "_21014683" and s[4] == "4.7124", s
        assert abs(s[2] - f[2]) < 0.01 and abs(s[3] - (f[3] - 120)) < 0.01, (f, s)
# The million: the shooter's score jumps by at least the egg's points at the fifth break.
sc = [(float(l[1]), int(l[4])) for l in ev["S"] if l[2] == "score" and l[3] == "0"]
before = [v for t, v in sc if t < 10.99]
after = [v for t, v in sc if 11.0 <= t < 11.1]
assert after and after[-1] - (before[-1] if before else 0) >= 1000000, (before[-1:], after)
for r in roles:
    charges = sum(1 for l in ev[r] if l[2] == "sound" and l[3] == "veskBeamCharge")
    cracks = sum(1 for l in ev[r] if l[2] == "sound" and l[3] == "eggShellCrack")
    if r == "S": assert charges == 0 and cracks == 0, (charges, cracks)
    else: assert charges >= 4 and cracks == 4, (r, charges, cracks)
PY

# A lone gun on one point: the first charge 7-8 s after it came, its beam a
# second later, the roles alike.
run gun _88651375:60,60 --seconds 12
python3 - "$work/gun.trace" <<'PY' || fail "ray gun"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    fires = [(float(l[1]), float(l[4])) for l in lines if l[0] == r and l[2] == "fire"]
    assert len(fires) >= 2 and 7.9 < fires[0][0] < 9.2 and all(abs(x - 60) < 0.01 for t, x in fires), (r, fires)
    # Charge 1 s and rest 1.5 s: 2.5 s from one beam to the next.
    assert abs(fires[1][0] - fires[0][0] - 2.5) < 0.1, (r, fires)
PY

# The Vesk for four players: 200000, 199960 after a hit of 100 of kind 2.
run vesk _1fd43738 --players 4 --hit 1:100:2 --seconds 3
python3 - "$work/vesk.trace" <<'PY' || fail "Vesk"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1", "C2", "C3", "C4"):
    pos = [l for l in lines if l[0] == r and l[2] == "pos"]
    assert pos and int(pos[0][8]) == 200000, (r, pos[:1])
    hits = [l for l in lines if l[0] == r and l[2] == "hit"]
    assert len(hits) == 1 and hits[0][4] == "40" and hits[0][5] == "199960", (r, hits)
PY

# Pictures: the egg with its guns and beams at rest on the top edge (8.5 s),
# a crack (9.0 s), and the Vesk falling in.
"$LAB" _1fd43737 --kill 9 --seconds 10.5 --shots "$work/shots" --shot-at 8.5 --shot-at 9 >/dev/null 2>&1
"$LAB" _1fd43738 --seconds 6 --shots "$work/vshots" --shot-every 3 >/dev/null 2>&1
python3 - "$work/shots/0000.bmp" "$work/vshots/0001.bmp" <<'PY' || fail "pictures"
import sys
from bmp import load
w, h, px = load(sys.argv[1])
# The egg's shell fills the top band across the middle of the field.
shell = sum(1 for x in range(100, 700, 10) for y in range(0, 60, 6) if sum(px(x, y)) > 300)
assert shell > 60, shell
w, h, px = load(sys.argv[2])
lit = sum(1 for x in range(0, w, 8) for y in range(0, h, 8) if sum(px(x, y)) > 300)
assert lit > 50, lit
PY
for p in shots/0000 shots/0001 vshots/0001; do
  convert "$work/$p.bmp" "$work/$(basename $p).png" 2>/dev/null && cp "$work/$(basename $p).png" "${QMX_PICTURES:-$work}/egg_$(basename $p).png" 2>/dev/null
done
echo "PASS"
