#!/usr/bin/env bash
# weaponlab with the laser, lightning and plasma weapons: at every level from
# -1 to 21 the beams or arcs alive at each stint's first shot match the
# tables on the server and the client under the same ids; every laser shot
# pulses each beam once with a full-length flash on the client; the laser
# sound and the arcs' loops are pitched by level and intensity; the loops
# playing never outnumber the arcs switched on and are none at the end.
# Against 12 targets laser hits lie on their beam's line with the tier's
# damage, arcs hit with their level's damage, nothing standing is removed
# during its stint, and a recording plays the arcs' targets and hits back.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/weaponlab.bash"

# 1. Every level of the three weapons, held.
lab_run "$work/levels" --weapon 2,4,5 --level -1..21 --seconds 0.8 --screenshots 1
python3 - "$work/levels" <<'PY' || fail "levels"
import json, math, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
PI = math.pi
H = PI / 2
L0, L1, L2, L3 = "_7de758ff", "_3ad27911", "_3ad27912", "_3ad27913"
LIGHTNING, PLASMA = "_318f584c", "_44e48566"

def laser(L):
    C = lambda k: [(k, 0, 12, H)]
    I = lambda k: [(k, 10, 5, 63 * PI / 128), (k, -10, 5, 65 * PI / 128)]
    O = lambda k: [(k, 20, -10, 31 * PI / 64), (k, -20, -10, 33 * PI / 64)]
    if L < 0: return []
    if L >= 20: return O(L3) + I(L3) + C(L3)
    if L >= 10: return O(L2) + I(L3) + C(L3)
    if L >= 8: return O([L0, L1][L - 8]) + I(L3) + C(L3)
    if L >= 4: return I([L0, L1, L2, L3][L - 4]) + C(L3)
    return C([L0, L1, L2, L3][L])

def lightning(L):
    if L < 0: return []
    dmg, it = ([(40, .5), (90, .6), (150, .7), (220, .8), (300, .9), (390, 1), (245, .6), (300, .7), (360, .8),
                (425, .9)] + [(495, 1)] * 10)[L] if L < 20 else (500, 1)
    s = PI / 16
    C = [(LIGHTNING, 0, 20, H, s, dmg, it)]
    P = [(LIGHTNING, 10, 10, 15 * PI / 32, s, dmg, it), (LIGHTNING, -10, 10, 17 * PI / 32, s, dmg, it)]
    W = [(LIGHTNING, 18, -15, 15 * PI / 32, s, dmg, it), (LIGHTNING, -18, -15, 17 * PI / 32, s, dmg, it)]
    return C + W if L >= 20 else P if L >= 6 else C

def plasma(L):
    if L < 0: return []
    dmg, it = ([(200, .3), (400, .4), (550, .5), (700, .6), (800, .7), (900, .75), (1000, .8), (1100, .85),
                (1200, .9), (1300, .95)] + [(1400, 1)] * 10)[L] if L < 20 else (1600, 1.25)
    return [(PLASMA, 0, 20, H, PI / 8, dmg, it)]

tables = {2: laser, 4: lightning, 5: plasma}
stints = []
alive = {"S": {}, "C": {}}
# The last count of voices is the run's end, after the stints.
end_voices = max(i for i, e in enumerate(ev) if e["event"] == "voices")
for i, e in enumerate(ev):
    r = e["role"]
    if e["event"] == "stint":
        stints.append({"type": e["type"], "level": e["level"], "first": None, "fires": [], "pulses": [],
                       "sounds": [], "loops": [], "voices": [], "end": None})
    if not stints: continue
    st = stints[-1]
    if e["event"] == "spawn":
        alive[r][e["id"]] = e
    elif e["event"] == "remove":
        alive[r].pop(e["id"], None)
    elif e["event"] in ("fire", "strike") and r == "S" and st["first"] is None:
        st["first"] = {k: dict(v) for k, v in alive.items()}
    if e["event"] == "fire" and r == "S":
        st["fires"].append([])
    elif e["event"] == "pulse":
        assert st["fires"], e
        st["fires"][-1].append(e)
    elif e["event"] == "sound":
        st["sounds"].append((e["name"], e["pitch"]))
    elif e["event"] == "loop":
        st["loops"].append((e["name"], e["pitch"]))
    elif e["event"] == "voices" and i != end_voices:
        st["voices"].append((e["count"], e["arcs"]))
    st["end"] = {k: dict(v) for k, v in alive.items()}
assert len(stints) == 3 * 23, len(stints)
for st in stints:
    t, L = st["type"], st["level"]
    where = "type %d level %d" % (t, L)
    want = tables[t](L)
    first = st["first"] or st["end"]
    s = sorted(first["S"].values(), key=lambda e: e["id"])
    c = sorted(st["end"]["C"].values(), key=lambda e: e["id"])
    assert [e["id"] for e in s] == [e["id"] for e in c], (where, s, c)
    for role, got in (("S", s), ("C", c)):
        assert len(got) == len(want), (where, role, got, want)
        for g, w in zip(got, want):
            assert g["class"] == w[0], (where, role, g, w)
            assert abs(g["offset"][0] - w[1]) < 0.01 and abs(g["offset"][1] - w[2]) < 0.01, (where, role, g, w)
            assert abs(g["heading"] - w[3]) < 2e-3, (where, role, g, w)
            if t != 2:
                assert abs(g["spread"] - w[4]) < 2e-3 and g["damage"] == w[5] and abs(g["intensity"] - w[6]) < 2e-3, (where, role, g, w)
    # Nothing standing went during the stint.
    assert sorted(st["end"]["S"]) == [e["id"] for e in s], (where, st["end"]["S"].keys())
    if t == 2:
        assert len(st["fires"]) >= 2, (where, len(st["fires"]))
        ids = sorted(e["id"] for e in s)
        for shot in st["fires"]:
            assert sorted(p["id"] for p in shot) == ids, (where, shot, ids)
            assert all(not p["hit"] and p["length"] == 600 for p in shot), (where, shot)
        p = [x for n, x in st["sounds"] if n == "laserWeaponSound"]
        assert p and all(abs(x - (-0.25 + 0.5 * min(max(L / 10, 0), 1))) < 1e-4 for x in p), (where, p)
    else:
        if want:
            pitch = want[0][6] * 0.3 - 0.15
            names = ("lightningMiss", "lightningHit") if t == 4 else ("plasmaMiss", "plasmaHit")
            assert st["loops"], where
            assert all(n in names and abs(x - pitch) < 2e-3 for n, x in st["loops"]), (where, st["loops"], pitch)
            assert st["voices"] and all(0 < n <= a for n, a in st["voices"]), (where, st["voices"])
        else:
            assert all(n == 0 for n, a in st["voices"]), (where, st["voices"])
# Every pulse flashed once, full length, on the client.
pulses, flashes = {}, {}
for e in ev:
    if e["event"] == "pulse":
        pulses[e["id"]] = pulses.get(e["id"], 0) + 1
    elif e["event"] == "flash":
        assert e["role"] == "C" and e["length"] == 600, e
        flashes[e["id"]] = flashes.get(e["id"], 0) + 1
assert pulses and pulses == flashes, (pulses, flashes)
last = ev[end_voices]
assert last["count"] == 0 and last["arcs"] == 0, last
print("levels ok:", sum(pulses.values()), "pulses")
PY
# The pictures show the beams (the laser's flash or the arc) ahead of the ship.
python3 - "$work/levels" <<'PY' || fail "pictures"
import glob, struct, sys
shots = sorted(glob.glob(sys.argv[1] + "/w*-l*-1.bmp"))
assert len(shots) == 3 * 23, len(shots)
def lit_rows(path):
    data = open(path, "rb").read()
    off, w, h, bpp = struct.unpack_from("<I", data, 10)[0], *struct.unpack_from("<iiHH", data, 18)[:2], struct.unpack_from("<H", data, 28)[0]
    bpp //= 8
    stride = (w * bpp + 3) & ~3
    rows = 0
    # The band from the ship's place (the middle of the bottom half) up.
    for y in range(h // 8, h * 5 // 8, 4):
        row = off + (h - 1 - y if h > 0 else y) * stride
        if any(sum(data[row + x * bpp: row + x * bpp + 3]) > 300 for x in range(w // 2 - 40, w // 2 + 40, 2)):
            rows += 1
    return rows
for p in shots:
    if p.endswith("-l-1-1.bmp"): continue  # level -1 has nothing to show
    assert lit_rows(p) > 20, (p, lit_rows(p))
print("pictures ok:", len(shots))
PY

# 2. Against 12 targets, recorded and played back.
lab_run "$work/targets" --weapon 2,4,5 --level 3,20 --seconds 2 --targets 12 --record "$work/game.rec"
python3 - "$work/targets" <<'PY' || fail "targets"
import json, math, sys
ev = [json.loads(l) for l in open(sys.argv[1] + "/trace.jsonl")]
S = [e for e in ev if e["role"] == "S"]
spawn = {e["id"]: e for e in S if e["event"] == "spawn"}
removed = {e["id"]: e["frame"] for e in S if e["event"] == "remove"}
stintFrames = [e["frame"] for e in S if e["event"] == "stint"] + [10 ** 9]
pulse = {}
laserHits, arcHits = 0, 0
for e in S:
    if e["event"] == "pulse":
        pulse[e["id"]] = e
    elif e["event"] == "hit":
        sp = spawn[e["id"]]
        if e["class"] in ("_7de758ff", "_3ad27911", "_3ad27912", "_3ad27913"):
            p = pulse[e["id"]]
            assert p["hit"], (e, p)
            a = sp["heading"]
            # Back from the hit along the beam by the pulse's length: the
            # beam's origin (the ship does not move sideways).
            x = e["x"] - math.cos(a) * p["length"]
            assert abs(x - sp["x"]) < 0.6, (e, p, sp, x)
            tier = ["_7de758ff", "_3ad27911", "_3ad27912", "_3ad27913"].index(e["class"])
            assert e["damage"] == 100 * (tier + 1) and e["kind"] == 2, e
            laserHits += 1
        else:
            assert e["damage"] == sp["damage"] and e["kind"] == (4 if e["class"] == "_318f584c" else 8), (e, sp)
            arcHits += 1
        # Standing beams and arcs stay through their stint.
        start = max(f for f in stintFrames if f <= e["frame"])
        end = min(f for f in stintFrames if f > e["frame"])
        assert not (e["id"] in removed and start < removed[e["id"]] < end), (e, removed[e["id"]])
assert laserHits > 10 and arcHits > 10, (laserHits, arcHits)
print("targets ok:", laserHits, "laser hits,", arcHits, "arc hits")
PY
"$LAB" --playback "$work/game.rec" --out "$work/play" >"$work/play.txt" 2>&1 || { cat "$work/play.txt"; fail "playback"; }
python3 - "$work/targets" "$work/play" <<'PY' || fail "playback differs"
import json, sys
def events(d, kinds):
    ev = [json.loads(l) for l in open(d + "/trace.jsonl")]
    return [(e["event"], e.get("id"), e.get("class"), e.get("shape")) for e in ev if e["role"] == "C" and e["event"] in kinds]
kinds = ("spawn", "hit", "target", "remove")
a, b = events(sys.argv[1], kinds), events(sys.argv[2], kinds)
assert a and a == b, (len(a), len(b), next((x for x in zip(a, b) if x[0] != x[1]), None))
# The arcs' setTarget and their own hitAt are in the recording.
assert any(e[0] == "target" and e[3] for e in b), "no arc target played back"
assert any(e[0] == "hit" and e[2] in ("_318f584c", "_44e48566") for e in b), "no arc hit played back"
print("playback ok:", len(a), "events")
PY
echo "PASS"
