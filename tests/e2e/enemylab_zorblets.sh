#!/usr/bin/env bash
# enemylab, the zorblet bosses. The giant zorblet of the opening stage for
# four players: 50000 hit points, 49950 after a hit of 100 of kind 2 and
# 49916 after one of kind 8 on every role, its first egg 6 s after it came,
# its cry on each client and never on the server. The first clothed boss
# killed eight times: 1000, 3000 ... 15000 hit points, seven pieces lost with
# seven "loseClothing" on the client (none on the server), then its real
# death for 75000 points. The mother zorblet: rings of 1, 2, 3, 4, 5 purple
# bolts as it cracks, eight cracks with 500 ... 8500 hit points and
# "eggShellCrack", the ninth kill its death for 50000. The other variants
# for one and four players: ids, hit points and shared draws alike on every
# role. Pictures: the giant zorblet entering, flapping and hurt; the clothed
# boss dressed and at stages 5 and 9; the mother cracked, and its splat.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/enemylab.bash"
kills() { for t in "$@"; do echo --kill "$t"; done; }

# The giant zorblet of the opening stage, four players.
run giant _ada3914d --players 4 --hit 1:100:2 --hit 2:100:8 --seconds 12
python3 - "$work/giant.trace" <<'PY' || fail "giant zorblet"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1", "C2", "C3", "C4"):
    ev = [l for l in lines if l[0] == r]
    spawn = [float(l[1]) for l in ev if l[2] == "spawn" and l[4] == "_ada3914d"]
    assert len(spawn) == 1, (r, spawn)
    pos = [int(l[8]) for l in ev if l[2] == "pos"]
    assert pos and pos[0] == 50000, (r, pos[:1])
    hits = [(l[4], l[5]) for l in ev if l[2] == "hit"]
    assert hits == [("50", "49950"), ("34", "49916")], (r, hits)
    fires = [float(l[1]) for l in ev if l[2] == "fire"]
    assert fires and 6.0 <= fires[0] - spawn[0] <= 6.1, (r, spawn, fires[:1])
    shots = [l for l in ev if l[2] == "shot"]
    assert len(shots) == len(fires), (r, len(shots), len(fires))
    cries = sum(1 for l in ev if l[2] == "sound" and l[3] == "zorbBossCry")
    assert cries == (0 if r == "S" else 1), (r, cries)
PY

# The first clothed boss, killed at 1 ... 8 s.
run clothed _f0bd742a $(kills 1 2 3 4 5 6 7 8) --seconds 9
python3 - "$work/clothed.trace" <<'PY' || fail "clothed boss"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    ev = [l for l in lines if l[0] == r]
    boss = [l[3] for l in ev if l[2] == "spawn" and l[4] == "_f0bd742a"][0]
    stages = [(float(l[1]), int(l[4])) for l in ev if l[2] == "stage" and l[3] == boss]
    assert [s for t, s in stages] == list(range(8)), (r, stages)
    for t, s in stages[1:]:
        assert abs(t - s) < 0.05, (r, stages)
    # The hit points of each stage, traced with the places.
    hp = []
    for l in ev:
        if l[2] == "pos" and l[3] == boss and int(l[8]) > 0 and (not hp or hp[-1] != int(l[8])): hp.append(int(l[8]))
    assert hp == [1000 + 2000 * s for s in range(8)], (r, hp)
    kills = [float(l[1]) for l in ev if l[2] == "destroyed" and l[3] == boss]
    assert len(kills) == 8, (r, kills)
    gone = [float(l[1]) for l in ev if l[2] == "remove" and l[3] == boss]
    assert gone and gone[0] >= kills[-1], (r, gone)
    sounds = sum(1 for l in ev if l[2] == "sound" and l[3] == "loseClothing")
    assert sounds == (0 if r == "S" else 7), (r, sounds)
    score = [(float(l[1]), int(l[4])) for l in ev if l[2] == "score" and l[3] == "0"]
    at_death = [v for t, v in score if abs(t - kills[-1]) < 0.001]
    before = [v for t, v in score if t < kills[-1]]
    assert at_death and at_death[0] - (before[-1] if before else 0) == 75000, (r, score)
    # Rings of ten eggs, one sound each on the client.
    fires = [float(l[1]) for l in ev if l[2] == "fire" and l[3] == boss]
    shots = [l for l in ev if l[2] == "shot"]
    assert fires and len(shots) == 10 * len(fires), (r, len(fires), len(shots))
PY

# The mother zorblet: kills at 3, 7, 11 and 15 s, then five more.
run mother _bec34fe1 $(kills 3 7 11 15 17 18 19 20 21) --seconds 22
python3 - "$work/mother.trace" <<'PY' || fail "mother zorblet"
import sys
lines = [l.split() for l in open(sys.argv[1])]
for r in ("S", "C1"):
    ev = [l for l in lines if l[0] == r]
    boss = [l[3] for l in ev if l[2] == "spawn" and l[4] == "_bec34fe1"][0]
    fires = [float(l[1]) for l in ev if l[2] == "fire" and l[3] == boss]
    rings = [sum(1 for l in ev if l[2] == "shot" and l[4] == "_64be7f11" and abs(float(l[1]) - t) < 0.001) for t in fires]
    # A ring every 2 s from 2 s on; each kill adds a bolt to the next ring.
    assert rings[:8] == [1, 2, 2, 3, 3, 4, 4, 5], (r, list(zip(fires, rings)))
    stages = [int(l[4]) for l in ev if l[2] == "stage" and l[3] == boss]
    assert stages == list(range(9)), (r, stages)
    hp = []
    for l in ev:
        if l[2] == "pos" and l[3] == boss and int(l[8]) > 0 and (not hp or hp[-1] != int(l[8])): hp.append(int(l[8]))
    assert hp == [500 + 1000 * s for s in range(9)], (r, hp)
    cracks = sum(1 for l in ev if l[2] == "sound" and l[3] == "eggShellCrack")
    assert cracks == (0 if r == "S" else 8), (r, cracks)
    kills = [float(l[1]) for l in ev if l[2] == "destroyed" and l[3] == boss]
    assert len(kills) == 9 and abs(kills[-1] - 21) < 0.05, (r, kills)
    assert [l for l in ev if l[2] == "remove" and l[3] == boss], (r, "the mother stays")
    score = [int(l[4]) for l in ev if l[2] == "score" and l[3] == "0" and abs(float(l[1]) - kills[-1]) < 0.001]
    assert score and score[0] == 50000, (r, score)
PY

# The other variants, one and four players: the lab compares ids, hit
# points, fire, shots and shared draws of every role; hits and eggs happen.
for kind in _ada3914e _ada3914f _f0bd742b _f0bd742c; do
  for players in 1 4; do
    run "$kind-$players" "$kind" --players "$players" --hit 1:100:2 --hit 4:100:16 --seconds 6
    python3 - "$work/$kind-$players.trace" "$kind" "$players" <<'PY' || fail "$kind for $players players"
import sys
lines = [l.split() for l in open(sys.argv[1])]
kind, players = sys.argv[2], int(sys.argv[3])
roles = ["S"] + ["C%d" % (i + 1) for i in range(players)]
first = {"_ada3914e": 60000, "_ada3914f": 40000, "_f0bd742b": 1000, "_f0bd742c": 1000}[kind]
div = (players - 1) * 0.5 + 1
# Kind 2 is a weak spot of the giant (x1.25) and a strong one of the clothed (x0.85).
k2 = 1.25 if kind.startswith("_ada") else 0.85
expect = [int(100 * k2 / div), int(100 * 1.25 / div)]
for r in roles:
    ev = [l for l in lines if l[0] == r]
    pos = [int(l[8]) for l in ev if l[2] == "pos" and l[4] == kind]
    assert pos and pos[0] == first, (r, pos[:1])
    hits = [int(l[4]) for l in ev if l[2] == "hit"]
    assert hits == expect, (r, hits, expect)
    draws = [l[3:] for l in ev if l[2] == "draw"]
    assert len(draws) >= 2, (r, draws)
    assert [l for l in ev if l[2] == "fire"], (r, "no fire")
PY
  done
done

# Pictures, only those looked at. The giant zorblet entering (1.3 s),
# flapping (3.5 s) and just hit (4.1 s, hit at 4.0).
"$LAB" _ada3914d --hit 4:100:2 --seconds 4.15 --shots "$work/giant" --shot-at 1.3 --shot-at 3.5 --shot-at 4.1 \
  >/dev/null 2>&1
# The third clothed boss dressed (3.5 s), after five kills (9.0 s) and
# after nine (13.0 s).
"$LAB" _f0bd742c $(kills 4 5 6 7 8 10 11 12 12.5) --seconds 13.1 --shots "$work/clothed" \
  --shot-at 3.5 --shot-at 9 --shot-at 13 >/dev/null 2>&1
# The mother fresh (4.0 s), cracked eight times (8.0 s), its splat (9.5 s).
"$LAB" _bec34fe1 $(kills 5 5.25 5.5 5.75 6 6.25 6.5 6.75 9.25) --seconds 9.6 --shots "$work/mother" \
  --shot-at 4 --shot-at 8 --shot-at 9.5 >/dev/null 2>&1
python3 - "$work" <<'PY' || fail "pictures"
import sys
from bmp import load
work = sys.argv[1]
def count(path, test, top=40, bottom=560):
    w, h, px = load(path)
    return sum(1 for x in range(0, w, 2) for y in range(top, min(bottom, h), 2) if test(*px(x, y)))
white = lambda b, g, r: r > 200 and g > 200 and b > 200
bruise = lambda b, g, r: r > 120 and b > 150 and g < r - 25 and g < b - 25
red = lambda b, g, r: r > 180 and g < 90 and b < 90
crack = lambda b, g, r: 40 < r < 110 and g < r - 20 and b < r - 5 and g < 60
entering = count(f"{work}/giant/0000.bmp", white, top=0, bottom=150)
flapping = count(f"{work}/giant/0001.bmp", white, top=0, bottom=300)
assert entering > 300 and flapping > 2 * entering, (entering, flapping)
calm, hurt = count(f"{work}/giant/0001.bmp", bruise, bottom=300), count(f"{work}/giant/0002.bmp", bruise, bottom=300)
assert hurt > calm + 20, (calm, hurt)
# The gloves are the only red on the dressed boss; none after five kills
# (the lost pieces have fallen out of view by then).
dressed, undressed = count(f"{work}/clothed/0000.bmp", red), count(f"{work}/clothed/0001.bmp", red)
assert dressed > 100 and undressed < 10, (dressed, undressed)
fresh, cracked = count(f"{work}/mother/0000.bmp", crack), count(f"{work}/mother/0001.bmp", crack)
assert cracked > fresh + 40, (fresh, cracked)
# Its splat: the purple core over the white where it died (the bolts went
# with it).
splat = count(f"{work}/mother/0002.bmp", bruise)
assert splat > 20, splat
PY
for p in giant/0000 giant/0001 giant/0002 clothed/0000 clothed/0001 clothed/0002 mother/0000 mother/0001 mother/0002; do
  png="$work/$(dirname $p)_$(basename $p).png"
  convert "$work/$p.bmp" "$png" 2>/dev/null && cp "$png" "${QMX_PICTURES:-$work}/zorblets_$(basename "$png")" 2>/dev/null
done
echo "PASS"
